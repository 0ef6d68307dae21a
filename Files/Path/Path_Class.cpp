/*
 * Keeps an array of control points, flattens it into samples and answers position queries from
 * those samples. An edit that may need room calls ReservePoints before it writes, and an edit that
 * changes points or settings ends in Recompute. Recompute fills the table through AddSample,
 * straight or smooth, and then runs ComputeLength, which must come last because samples are added
 * with length 0. GetPosition reads only the samples and m_length, never the control points.
 */
#include "Files/Path/Path_Class.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Platform/MemoryManager.h"

namespace {

// Has static storage because GetPoint returns it by reference; a local there would dangle.
const PathPoint kDefaultPoint = {0.0f, 0.0f, 1.0f};

// A leg longer than 4 pixels (squared distance above 16) is worth subdividing further.
bool LongLeg(const PathPoint& a, const PathPoint& b) {
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    // Comparing squares saves a square root. The test is strict: a leg of exactly 4 pixels gives
    // 16 and is not long.
    return dx * dx + dy * dy > 16.0f;
}

// Speed is averaged along with the place, so a smooth path also blends speed through its curves.
PathPoint Midpoint(const PathPoint& a, const PathPoint& b) {
    return {(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f, (a.speed + b.speed) * 0.5f};
}

}  // namespace

CPath::~CPath() { Clear(); }

// The count is the total wanted, not the number to add. Five spare slots are allocated, so a first
// point gives capacity 6 and the next five points need no reallocation. Growing may move the
// array, so pointers and references into m_points taken earlier no longer hold.
void CPath::ReservePoints(int32_t count) {
    if (count <= m_pointCapacity) return;
    m_pointCapacity = count + 5;
    m_points = static_cast<PathPoint*>(Mem_ReAlloc(m_points, sizeof(PathPoint) * static_cast<size_t>(m_pointCapacity)));
}

int32_t CPath::AddPoint(float x, float y, float speed) {
    // Read before the insert, which raises m_pointCount; the old count is the new point's index.
    const int32_t n = m_pointCount;
    InsertPoint(n, x, y, speed);
    return n;
}

void CPath::InsertPoint(int32_t n, float x, float y, float speed) {
    if (n < 0 || n > m_pointCount) return;
    ReservePoints(m_pointCount + 1);
    // The ranges overlap, so this has to be memmove. Inserting at 1 among 3 points moves two
    // points from index 1 to index 2; inserting at the end moves nothing.
    std::memmove(m_points + n + 1, m_points + n, sizeof(PathPoint) * static_cast<size_t>(m_pointCount - n));
    m_points[n] = {x, y, speed};
    ++m_pointCount;
    Recompute();
}

void CPath::ChangePoint(int32_t n, float x, float y, float speed) {
    if (n < 0 || n >= m_pointCount) return;
    m_points[n] = {x, y, speed};
    Recompute();
}

void CPath::DeletePoint(int32_t n) {
    if (n < 0 || n >= m_pointCount) return;
    // Closes the gap by moving the later points down one; for the last point the size is 0. The
    // capacity stays as it was.
    std::memmove(m_points + n, m_points + n + 1, sizeof(PathPoint) * static_cast<size_t>(m_pointCount - n - 1));
    --m_pointCount;
    Recompute();
}

// Kind, closed flag and precision survive. The capacities must drop to 0 together with the
// pointers, or the next ReservePoints or AddSample would skip allocating and the write would go
// through null.
void CPath::Clear() {
    Mem_Free(m_points);
    Mem_Free(m_samples);
    m_points = nullptr;
    m_samples = nullptr;
    m_pointCount = m_sampleCount = 0;
    m_pointCapacity = m_sampleCapacity = 0;
    m_length = m_time = 0;
}

// Kind and precision are copied without the checks of SetKind and SetPrecision, so unclamped
// values from a data record carry over. The samples are not copied but rebuilt from the points.
void CPath::Assign(const CPath& other) {
    if (&other == this) return;
    m_kind = other.m_kind;
    m_closed = other.m_closed;
    m_precision = other.m_precision;
    ReservePoints(other.m_pointCount);
    if (other.m_pointCount > 0) {
        std::memcpy(m_points, other.m_points, sizeof(PathPoint) * static_cast<size_t>(other.m_pointCount));
    }
    m_pointCount = other.m_pointCount;
    Recompute();
}

void CPath::Append(const CPath* other) {
    if (!other || other->m_pointCount == 0) return;
    // Taken before growing: appending a path to itself reads the points it is writing after.
    const int32_t added = other->m_pointCount;
    ReservePoints(m_pointCount + added);
    // When other is this path, its m_points is read after ReservePoints and so is the current
    // address. Source and destination then lie side by side without overlapping, which memcpy
    // requires.
    std::memcpy(m_points + m_pointCount, other->m_points, sizeof(PathPoint) * static_cast<size_t>(added));
    m_pointCount += added;
    Recompute();
}

// The points are copied, so the record's array is not needed afterwards. Kind and precision are
// stored as they come, and a negative point count is treated as 0.
void CPath::LoadFromData(const PathRecord& record) {
    m_kind = record.kind;
    m_closed = record.closed != 0;
    m_precision = record.precision;
    const int32_t count = std::max(record.pointCount, 0);
    ReservePoints(count);
    if (count > 0) std::memcpy(m_points, record.points, sizeof(PathPoint) * static_cast<size_t>(count));
    m_pointCount = count;
    Recompute();
}

void CPath::SetClosed(bool closed) {
    m_closed = closed;
    Recompute();
}

void CPath::SetKind(int32_t kind) {
    m_kind = kind == PATH_KIND_SMOOTH ? PATH_KIND_SMOOTH : PATH_KIND_STRAIGHT;
    Recompute();
}

void CPath::SetPrecision(int32_t precision) {
    m_precision = std::clamp(precision, 0, 8);
    Recompute();
}

void CPath::Shift(float dx, float dy) {
    for (int32_t i = 0; i < m_pointCount; ++i) {
        m_points[i].x += dx;
        m_points[i].y += dy;
    }
    Recompute();
}

// Two passes, because the centre must be fixed before any point moves. Points (0, 0) and (10, 20)
// give the centre (5, 10), and the transform sees (-5, -10) and (5, 10). With no points neither
// loop runs and the seed values are harmless.
template <typename Transform>
void CPath::TransformAboutCentre(Transform transform) {
    float maxX = -100000000.0f, minX = 100000000.0f;
    float maxY = -100000000.0f, minY = 100000000.0f;
    for (int32_t i = 0; i < m_pointCount; ++i) {
        maxX = std::max(maxX, m_points[i].x);
        minX = std::min(minX, m_points[i].x);
        maxY = std::max(maxY, m_points[i].y);
        minY = std::min(minY, m_points[i].y);
    }
    const float cx = (maxX + minX) / 2.0f;
    const float cy = (maxY + minY) / 2.0f;
    for (int32_t i = 0; i < m_pointCount; ++i) {
        float x = m_points[i].x - cx;
        float y = m_points[i].y - cy;
        transform(x, y);
        m_points[i].x = x + cx;
        m_points[i].y = y + cy;
    }
    Recompute();
}

void CPath::Rescale(float sx, float sy) {
    TransformAboutCentre([sx, sy](float& x, float& y) {
        x *= sx;
        y *= sy;
    });
}

void CPath::Rotate(float degrees) {
    const double a = degrees * M_PI / 180.0;
    const double c = std::cos(a), s = std::sin(a);
    // Both results are computed before either is stored, as x and y are references and each
    // formula needs both old values. With y pointing down, positive degrees turn counterclockwise:
    // at 90 degrees the offset (-5, -10) becomes (-10, 5).
    TransformAboutCentre([c, s](float& x, float& y) {
        const double rx = c * x + s * y;
        const double ry = c * y - s * x;
        x = static_cast<float>(rx);
        y = static_cast<float>(ry);
    });
}

void CPath::Flip() {
    TransformAboutCentre([](float&, float& y) { y = -y; });
}

void CPath::Mirror() {
    TransformAboutCentre([](float& x, float&) { x = -x; });
}

void CPath::Reverse() {
    if (m_pointCount < 2) return;
    // With an odd count the middle point is swapped with itself: for 3 points, i runs over 0 and
    // 1.
    for (int32_t i = 0; i <= (m_pointCount - 1) / 2; ++i) std::swap(m_points[i], m_points[m_pointCount - 1 - i]);
    Recompute();
}

// The reference points into the array, so it must not be kept across an edit that can grow or
// clear the path.
const PathPoint& CPath::GetPoint(int32_t n) const { return (n < 0 || n >= m_pointCount) ? kDefaultPoint : m_points[n]; }

void CPath::GetPosition(float fraction, float* x, float* y, float* speed) const {
    if (m_sampleCount == 0) {
        *x = 0;
        *y = 0;
        *speed = 100;
        return;
    }
    const PathSample* at = &m_samples[0];
    // A single sample, or a path of no length, has nothing to interpolate, so the first sample
    // answers for every fraction.
    if (m_sampleCount > 1 && m_length != 0) {
        fraction = std::clamp(fraction, 0.0f, 1.0f);
        // The ends are returned as stored, free of rounding from the interpolation.
        if (fraction == 1.0f) {
            at = &m_samples[m_sampleCount - 1];
        } else if (fraction != 0.0f) {
            const float distance = m_length * fraction;
            // Finds the leg holding the distance; stopping at m_sampleCount - 2 keeps i + 1 inside
            // the table. For lengths 0, 100, 200 and fraction 0.25 the distance is 50, so i is 0
            // and t is 0.5. A distance equal to a sample's length moves on to the next leg, which
            // also steps over legs of no length.
            int32_t i = 0;
            while (i < m_sampleCount - 2 && distance >= m_samples[i + 1].length) ++i;
            const PathSample& a = m_samples[i];
            const PathSample& b = m_samples[i + 1];
            const float span = b.length - a.length;
            if (span != 0) {
                const float t = (distance - a.length) / span;
                *x = a.x + (b.x - a.x) * t;
                *y = a.y + (b.y - a.y) * t;
                *speed = a.speed + (b.speed - a.speed) * t;
                return;
            }
            at = &a;
        }
    }
    *x = at->x;
    *y = at->y;
    *speed = at->speed;
}

// Each of the three single-value getters runs the whole search, so a caller needing several values
// does less work with GetPosition.
float CPath::GetX(float fraction) const {
    float x, y, speed;
    GetPosition(fraction, &x, &y, &speed);
    return x;
}

float CPath::GetY(float fraction) const {
    float x, y, speed;
    GetPosition(fraction, &x, &y, &speed);
    return y;
}

float CPath::GetSpeed(float fraction) const {
    float x, y, speed;
    GetPosition(fraction, &x, &y, &speed);
    return speed;
}

void CPath::Recompute() {
    if (m_kind == PATH_KIND_SMOOTH)
        ComputeSmooth();
    else
        ComputeStraight();
    ComputeLength();
}

// The samplers reset only the count, so the capacity is reused from one rebuild to the next.
void CPath::AddSample(float x, float y, float speed) {
    if (m_sampleCount >= m_sampleCapacity) {
        m_sampleCapacity = m_sampleCount + 1 + 10;
        m_samples = static_cast<PathSample*>(
            Mem_ReAlloc(m_samples, sizeof(PathSample) * static_cast<size_t>(m_sampleCapacity)));
    }
    m_samples[m_sampleCount++] = {x, y, speed, 0.0f};
}

void CPath::ComputeStraight() {
    m_sampleCount = 0;
    for (int32_t i = 0; i < m_pointCount; ++i) AddSample(m_points[i].x, m_points[i].y, m_points[i].speed);
    // Repeating the first point gives the closing leg a length of its own, so 4 points make 5
    // samples.
    if (m_closed && m_pointCount > 0) AddSample(m_points[0].x, m_points[0].y, m_points[0].speed);
}

void CPath::ComputeSmooth() {
    m_sampleCount = 0;
    const int32_t n = m_pointCount;
    if (n < 1) return;
    if (!m_closed) AddSample(m_points[0].x, m_points[0].y, m_points[0].speed);
    // One quadratic piece around each interior point (every point of a closed path), from the
    // midpoint of its incoming leg to the midpoint of its outgoing leg.
    const int32_t last = m_closed ? n : n - 2;
    // The modulo wraps a closed path: with 3 points, i = 3 takes points 2, 0 and 1. An open path
    // of 3 points runs only i = 1, and one of 2 points runs none and keeps just its ends.
    for (int32_t i = 1; i <= last; ++i) {
        const PathPoint& previous = m_points[(i - 1) % n];
        const PathPoint& control = m_points[i % n];
        const PathPoint& next = m_points[(i + 1) % n];
        SubdivideCurve(m_precision, Midpoint(previous, control), control, Midpoint(control, next));
    }
    if (m_closed) {
        // With precision 0 a closed path has no samples to close; it stays empty.
        if (m_sampleCount > 0) {
            const PathSample first = m_samples[0];
            AddSample(first.x, first.y, first.speed);
        }
    } else {
        AddSample(m_points[n - 1].x, m_points[n - 1].y, m_points[n - 1].speed);
    }
}

void CPath::SubdivideCurve(int32_t depth, const PathPoint& start, const PathPoint& control, const PathPoint& end) {
    // A depth of 0 or less adds nothing: precision from the data file is not clamped, and a
    // negative one must not recurse without end.
    if (depth <= 0) return;
    // The curve's point at its middle. It splits the piece into two smaller quadratics whose
    // control points are the midpoints of the two legs. Recursing left, adding the middle, then
    // recursing right keeps samples in path order. The piece's own ends are not added, so depth 4
    // yields at most 15 samples.
    const PathPoint half = {(start.x + 2.0f * control.x + end.x) / 4.0f, (start.y + 2.0f * control.y + end.y) / 4.0f,
                            (start.speed + 2.0f * control.speed + end.speed) / 4.0f};
    if (LongLeg(start, control)) SubdivideCurve(depth - 1, start, Midpoint(start, control), half);
    AddSample(half.x, half.y, half.speed);
    if (LongLeg(control, end)) SubdivideCurve(depth - 1, half, Midpoint(control, end), end);
}

void CPath::ComputeLength() {
    m_length = 0;
    m_time = 0;
    if (m_sampleCount == 0) return;
    m_samples[0].length = 0;
    // Each sample stores the running total, so lengths never decrease along the table, which the
    // scan in GetPosition relies on. Time divides a leg by its average speed as a percentage: 10
    // pixels at speed 200 take 10 / 2 = 5.
    for (int32_t i = 1; i < m_sampleCount; ++i) {
        const PathSample& a = m_samples[i - 1];
        PathSample& b = m_samples[i];
        const double dx = static_cast<double>(b.x) - a.x;
        const double dy = static_cast<double>(b.y) - a.y;
        const float d = static_cast<float>(std::sqrt(dx * dx + dy * dy));
        m_length += d;
        b.length = m_length;
        // A leg of no length takes no time, even between points of speed 0 (0 / 0 would make the
        // whole time NaN). A moving leg at speed 0 takes forever.
        if (d != 0) m_time += d / (((a.speed + b.speed) * 0.5f) / 100.0f);
    }
}
