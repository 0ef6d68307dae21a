#pragma once
// The plain GL loop that benchmarks hold the runner's drawing against: one program that draws
// textured, coloured triangles from one vertex buffer, rewritten whole and drawn with one call.
// It uses the host layer's GPU device directly, none of the runner's drawing.

#include <cstddef>
#include <cstdint>
#include <string>

namespace host::gpu {
struct Buffer;
struct Program;
struct InputLayout;
}  // namespace host::gpu

// The vertex batch's 24-byte vertex: texture coordinates, colour, position.
struct PlainVertex {
    float u, v;
    uint32_t colour;
    float x, y, z;
};

class PlainGL {
public:
    // `positionFirst`: 24-byte vertices laid out as position, colour, texture coordinates (a script
    // vertex buffer's order) instead of PlainVertex's.
    bool Create(std::string* error, bool positionFirst = false);
    // The matrix applied to positions, as GL reads it (column-major).
    void SetMatrix(const float matrix[16]);
    // Positions in pixels of a target of this size, top-left origin.
    void SetPixelProjection(int width, int height);
    // Writes the vertices into the buffer (grown when they do not fit) and draws them as triangles.
    void Draw(const void* vertices, size_t count);
    // Draws the first `count` vertices of a buffer of the caller's.
    void DrawBuffer(host::gpu::Buffer* buffer, int count);
    void Release();

private:
    host::gpu::Program* program_ = nullptr;
    host::gpu::InputLayout* layout_ = nullptr;
    host::gpu::Buffer* buffer_ = nullptr;
    size_t bufferBytes_ = 0;
};
