/*
 * Draws textured, tinted triangles through one program and one input layout made by Create, which
 * has to succeed before the other calls. A matrix setter then fills the projection uniform, and
 * both draw paths end in DrawBuffer. Draw keeps its own buffer between calls and replaces it only
 * when a batch outgrows it.
 */
#include "bench/support/PlainGL.h"

#include "host/gpu/Gpu.h"

namespace {

const char* const kVertexShader = R"(#version 330 core
uniform mat4 projection;
in vec3 in_Position;
in vec4 in_Colour;
in vec2 in_TexCoord;
out vec4 v_Colour;
out vec2 v_TexCoord;
void main() {
    gl_Position = projection * vec4(in_Position, 1.0);
    v_Colour = in_Colour;
    v_TexCoord = in_TexCoord;
}
)";

const char* const kPixelShader = R"(#version 330 core
uniform sampler2D page;
in vec4 v_Colour;
in vec2 v_TexCoord;
out vec4 o_Colour;
void main() { o_Colour = texture(page, v_TexCoord) * v_Colour; }
)";

constexpr int kVertexBytes = 24;

}  // namespace

bool PlainGL::Create(std::string* error, bool positionFirst) {
    program_ =
        host::gpu::CreateProgram(kVertexShader, kPixelShader, {"in_Position", "in_Colour", "in_TexCoord"}, error);
    // Byte offsets within the 24-byte vertex: 12 of position, 4 of colour and 8 of texture
    // coordinates, in either order.
    const int position = positionFirst ? 0 : 12, colour = positionFirst ? 12 : 8, texCoord = positionFirst ? 16 : 0;
    layout_ = host::gpu::CreateInputLayout({{0, 3, host::gpu::ElementType::Float, position},
                                            {1, 4, host::gpu::ElementType::UByteNormalised, colour},
                                            {2, 2, host::gpu::ElementType::Float, texCoord}},
                                           kVertexBytes);
    if (program_ && layout_) return true;
    // A message already in the string is kept; the general one only fills an empty string.
    if (error && error->empty()) *error = "the plain loop could not make its GPU objects";
    return false;
}

void PlainGL::SetMatrix(const float matrix[16]) {
    host::gpu::SetUniformMatrices(program_, host::gpu::UniformLocation(program_, "projection"), 1, matrix);
}

void PlainGL::SetPixelProjection(int width, int height) {
    // At 640 by 480, pixel (0, 0) maps to (-1, 1) and (640, 480) to (1, -1); the negative y scale
    // puts the origin at the top.
    const float m[16] = {2.0f / width, 0, 0, 0, 0, -2.0f / height, 0, 0, 0, 0, 1, 0, -1, 1, 0, 1};
    SetMatrix(m);
}

void PlainGL::Draw(const void* vertices, size_t count) {
    const size_t bytes = count * kVertexBytes;
    if (bytes > bufferBytes_) {
        host::gpu::ReleaseBuffer(buffer_);
        buffer_ = host::gpu::CreateBuffer(bytes, true, nullptr);
        // Recording 0 after a failed creation makes the next non-empty Draw try again.
        bufferBytes_ = buffer_ ? bytes : 0;
    }
    host::gpu::UpdateBuffer(buffer_, 0, bytes, vertices);
    DrawBuffer(buffer_, static_cast<int>(count));
}

void PlainGL::DrawBuffer(host::gpu::Buffer* buffer, int count) {
    host::gpu::Draw(program_, layout_, buffer, 0, host::gpu::Primitive::TriangleList, 0, count);
}

void PlainGL::Release() {
    host::gpu::ReleaseBuffer(buffer_);
    host::gpu::ReleaseInputLayout(layout_);
    host::gpu::ReleaseProgram(program_);
    buffer_ = nullptr;
    layout_ = nullptr;
    program_ = nullptr;
    bufferBytes_ = 0;
}
