#pragma once
// Builds vector sprite data word by word for tests: rectangles and triangles as solid-filled shape
// items, and frames of display objects placing them.

#include <cstdint>
#include <cstring>
#include <vector>

struct VectorWords {
    std::vector<uint32_t> words;

    VectorWords& W(uint32_t w) {
        words.push_back(w);
        return *this;
    }
    VectorWords& I(int32_t v) { return W(static_cast<uint32_t>(v)); }
    VectorWords& F(float f) {
        uint32_t bits;
        std::memcpy(&bits, &f, 4);
        return W(bits);
    }
    // Nine floats of which a matrix takes six: identity with a translation.
    VectorWords& Matrix(float tx = 0, float ty = 0) { return F(1).F(0).F(tx).F(0).F(1).F(ty).F(0).F(0).F(1); }

    // Header: version 4 written the short way (just the table length), others with bit 31.
    VectorWords& Header(int version) {
        if (version == 4) return W(0);
        return W(0x80000000u).I(version);
    }
    // Mesh header words for the version, with the fill arrays' counts.
    VectorWords& MeshHeader(int version, int fillStyle, int points, int triangles, int lineStyle = -1,
                            int linePoints = 0, int lineTriangles = 0) {
        I(0).I(fillStyle).I(lineStyle).I(points).I(0).I(triangles).I(linePoints).I(lineTriangles);
        if (version >= 5) I(0).I(0);
        if (version >= 6) I(0).I(0);
        return *this;
    }
    // A shape item holding one solid-filled polygon fan (points in twips) as triangles (0, i, i+1).
    VectorWords& SolidShape(int version, int id, uint32_t colour, const std::vector<float>& xy) {
        const int points = static_cast<int>(xy.size() / 2);
        I(1).I(id).I(0).I(0).I(0).I(0).I(1);  // kind, id, four kept words, one subshape
        I(1).I(0).I(1);                       // one fill, no lines, one mesh
        I(1).W(colour);
        MeshHeader(version, 0, points, points - 2);
        for (float v : xy) F(v);
        for (int i = 1; i + 1 < points; ++i) I(0).I(i).I(i + 1);
        return *this;
    }
    // An axis-aligned rectangle in pixels.
    VectorWords& RectShape(int version, int id, uint32_t colour, float x0, float y0, float x1, float y1) {
        return SolidShape(version, id, colour,
                          {x0 * 20, y0 * 20, x1 * 20, y0 * 20, x1 * 20, y1 * 20, x0 * 20, y1 * 20});
    }
    // Timeline header with no masks.
    VectorWords& Timeline(int frames, float right, float bottom) {
        return I(0).I(frames).F(0).F(right * 20).F(0).F(bottom * 20).I(0).I(0).I(0);
    }
    VectorWords& Frame(int objects) { return I(objects).F(0).F(0).F(0).F(0); }
    // A present display object with a neutral colour transform.
    VectorWords& Object(int item, int depth, int clipDepth = 0) {
        I(1).I(item).I(depth).I(clipDepth);
        for (int i = 0; i < 4; ++i) I(256);
        for (int i = 0; i < 4; ++i) I(0);
        for (int i = 0; i < 4; ++i) F(0);
        return Matrix();
    }

    const uint8_t* Bytes() const { return reinterpret_cast<const uint8_t*>(words.data()); }
    size_t Size() const { return words.size() * 4; }
};
