#pragma once
// Finds the stand-in checker in a picture: square cells of two colours alternating along a row and
// down a column, as a texture page of plain checker cells shows where a sprite or tile has no
// picture of its own. Drawn at any scale (cells two or more pixels wide) and under a tint or a
// translucent layer, the cells stay blocks of one colour each, of equal widths, alternating with
// blocks of another colour; a picture, text or a gradient does not show that both ways over
// several cells.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace e2e {

struct StandInPatternAt {
    bool found = false;
    int x = 0, y = 0, cell = 0;  // the first cell's top left corner and width, in pixels
};

namespace stand_in_detail {

// A run of one colour holds pixels within kSame of its first on every channel; cells of the same
// colour, lit a little differently across the checker, lie within kAlike; the two cells' colours
// differ by more than kDistinct on some channel.
constexpr int kSame = 6, kAlike = 24, kDistinct = 10;

struct Run {
    int start, length;
    const uint8_t* colour;
};

inline bool Same(const uint8_t* a, const uint8_t* b, int tolerance) {
    for (int c = 0; c < 3; ++c) {
        if (std::abs(int(a[c]) - int(b[c])) > tolerance) return false;
    }
    return true;
}

// The runs of one colour along a line of `count` pixels `step` bytes apart.
inline void Runs(const uint8_t* first, int count, int step, std::vector<Run>* runs) {
    runs->clear();
    int start = 0;
    for (int i = 1; i <= count; ++i) {
        if (i == count || !Same(first + size_t(i) * step, first + size_t(start) * step, kSame)) {
            runs->push_back({start, i - start, first + size_t(start) * step});
            start = i;
        }
    }
}

// Whether runs[at …] hold `cells` runs of about one length (at least minCell; a scaled cell may be
// a quarter longer or shorter than the next), alternating between two distinct colours; the
// length goes to *length.
inline bool Alternating(const std::vector<Run>& runs, size_t at, size_t cells, int minCell, int* length) {
    if (at + cells > runs.size()) return false;
    const int l = runs[at].length;
    if (l < minCell) return false;
    for (size_t i = at; i < at + cells; ++i) {
        if (std::abs(runs[i].length - l) > std::max(1, l / 4)) return false;
        if (i + 1 < at + cells && Same(runs[i].colour, runs[i + 1].colour, kDistinct)) return false;
        if (i + 2 < at + cells && !Same(runs[i].colour, runs[i + 2].colour, kAlike)) return false;
    }
    *length = l;
    return true;
}

// Whether the cells x cells cells between the edges xs and ys (cells + 1 each) are a checker:
// each cell of about one colour (four in five of its pixels or more within kSame of its middle,
// what lies over it aside), alike the cells of its colour and distinct from its neighbours.
inline bool Checker(const uint8_t* rgba, size_t stride, const int* xs, const int* ys, int cells) {
    auto at = [&](int x, int y) { return rgba + stride * y + size_t(x) * 4; };
    auto middle = [&](int i, int j) { return at((xs[i] + xs[i + 1]) / 2, (ys[j] + ys[j + 1]) / 2); };
    for (int j = 0; j < cells; ++j) {
        for (int i = 0; i < cells; ++i) {
            const uint8_t* want = middle(i, j);
            if (!Same(want, middle((i + j) % 2, 0), kAlike)) return false;
            if (i > 0 && Same(want, middle(i - 1, j), kDistinct)) return false;
            if (j > 0 && Same(want, middle(i, j - 1), kDistinct)) return false;
            int off = 0, all = 0;
            for (int y = ys[j]; y < ys[j + 1]; ++y) {
                for (int x = xs[i]; x < xs[i + 1]; ++x, ++all) off += !Same(at(x, y), want, kSame);
            }
            if (off * 5 > all) return false;
        }
    }
    return true;
}

// The first block of `cells` x `cells` checker cells, each at least minCell pixels wide.
inline StandInPatternAt FindChecker(const uint8_t* rgba, int width, int height, int cells, int minCell) {
    std::vector<Run> row, column;
    const size_t stride = size_t(width) * 4, n = static_cast<size_t>(cells);
    for (int y = 0; y < height; ++y) {
        Runs(rgba + stride * y, width, 4, &row);
        for (size_t r = 0; r + n <= row.size(); ++r) {
            int cell = 0;
            if (!Alternating(row, r, n, minCell, &cell)) continue;
            // Down the column through the middle of the second cell: the same alternation, the
            // run that holds row y one of the cells, and then the block of cells a checker.
            const int x = row[r + 1].start + row[r + 1].length / 2;
            Runs(rgba + size_t(x) * 4, height, static_cast<int>(stride), &column);
            for (size_t c = 0; c < column.size(); ++c) {
                if (column[c].start > y || column[c].start + column[c].length <= y) continue;
                for (size_t from = c >= n - 1 ? c - (n - 1) : 0; from <= c; ++from) {
                    int down = 0;
                    if (!Alternating(column, from, n, minCell, &down) || std::abs(down - cell) > std::max(2, cell / 2))
                        continue;
                    std::vector<int> xs(n + 1), ys(n + 1);
                    for (size_t i = 0; i <= n; ++i) {
                        xs[i] = i < n ? row[r + i].start : row[r + i - 1].start + row[r + i - 1].length;
                        ys[i] =
                            i < n ? column[from + i].start : column[from + i - 1].start + column[from + i - 1].length;
                    }
                    if (Checker(rgba, stride, xs.data(), ys.data(), cells)) return {true, xs[0], ys[0], cell};
                }
                break;
            }
        }
    }
    return {};
}

}  // namespace stand_in_detail

// Where the picture (RGBA rows from the top) first shows the stand-in checker, if anywhere: four
// by four cells two pixels wide or more, or three by three cells six pixels wide or more (a checker
// whose outer cells are clear shows no more over a plain ground). A bitmap letter drawn large may
// hold three by three small cells of its own, as an "&" does.
inline StandInPatternAt FindStandInPattern(const uint8_t* rgba, int width, int height) {
    const StandInPatternAt four = stand_in_detail::FindChecker(rgba, width, height, 4, 2);
    return four.found ? four : stand_in_detail::FindChecker(rgba, width, height, 3, 6);
}

inline StandInPatternAt FindStandInPattern(const std::vector<uint8_t>& rgba, int width, int height) {
    return FindStandInPattern(rgba.data(), width, height);
}

inline std::string DescribeStandInPattern(const StandInPatternAt& at) {
    return "shows the stand-in checker (cells " + std::to_string(at.cell) + " pixels wide) at (" +
           std::to_string(at.x) + ", " + std::to_string(at.y) + ")";
}

}  // namespace e2e
