// Textures, buffers, shader programs and input layouts on GL.

#include <cstring>

#include "host/gpu/GLInternal.h"

namespace host::gpu {

namespace {

// Makes and frees the GL objects behind the opaque texture, buffer, program and input layout
// pointers, and moves data into and out of them. Pixel formats pass through one translation table,
// so storage, uploads and multisampled twins agree on the GL format. Multisampled drawing reaches
// a texture through ResolveTexture, which has to run before ReadTexture can see it. Program
// creation wraps the vertex text, compiles, links and lists the uniforms whose locations the
// setters then take. The shared Device() state holds the ready flag, the first error, the helper
// framebuffers and the cached bindings that the release functions must clear.
struct FormatGL {
    GLenum internal, format, type;
};

// The internal format also sizes the multisampled renderbuffer in CreateTexture. The two must
// match, because GL refuses a multisample resolve between differing colour formats. Unknown would
// fall to the default, but CreateTexture turns it away first.
FormatGL ToGL(PixelFormat format) {
    switch (format) {
        case PixelFormat::R16F: return {GL_R16F, GL_RED, GL_HALF_FLOAT};
        case PixelFormat::R32F: return {GL_R32F, GL_RED, GL_FLOAT};
        // The 16-bit colour format keeps blue in the low bits, which is GL's 5-6-5 order.
        case PixelFormat::RGB565: return {GL_RGB565, GL_RGB, GL_UNSIGNED_SHORT_5_6_5};
        // Block-compressed textures are never made with pixel data here; they are plain RGBA8.
        default: return {GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE};
    }
}

// Halves the size once per level and stops at 1, as GL requires of a mip chain. A 256×64 texture
// at level 7 gives 2 and 64 >> 7 = 0, raised to 1.
int LevelSize(int size, int level) {
    int s = size >> level;
    return s < 1 ? 1 : s;
}

// Texture creation and uploads bind the texture on a unit of their own, past the stages, so that
// the textures bound on the stages stay bound.
class ScratchTextureUnit {
public:
    explicit ScratchTextureUnit(GLuint texture) {
        // Stages use units 0 to kTextureStages - 1, so this is the first unit that no stage owns.
        glActiveTexture(GL_TEXTURE0 + kTextureStages);
        glBindTexture(GL_TEXTURE_2D, texture);
    }
    ~ScratchTextureUnit() {
        glBindTexture(GL_TEXTURE_2D, 0);
        // Unit 0 becomes active whatever was active before, so code that binds to another stage
        // has to select its unit itself.
        glActiveTexture(GL_TEXTURE0);
    }
    ScratchTextureUnit(const ScratchTextureUnit&) = delete;
    ScratchTextureUnit& operator=(const ScratchTextureUnit&) = delete;
};

}  // namespace

int BytesPerPixel(PixelFormat format) {
    switch (format) {
        case PixelFormat::R16F:
        case PixelFormat::RGB565: return 2;
        case PixelFormat::BC1:
        case PixelFormat::BC2:
        case PixelFormat::BC3: return 1;
        // RGBA8 and R32F both take four bytes: four channels of one byte, or one 32-bit float.
        default: return 4;
    }
}

namespace {

// A new depth-stencil buffer holds whatever GL gives it; it starts at the far plane with stencil 0,
// so that a depth test before any clear passes as on a cleared buffer.
void ClearNewDepthStencil(GLuint renderbuffer) {
    // A clear obeys the write masks and the scissor test, so the current values are read back from
    // GL here and restored after the clear.
    GLint drawFramebuffer = 0, stencilMask = 0;
    GLboolean depthMask = GL_TRUE;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawFramebuffer);
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
    glGetIntegerv(GL_STENCIL_WRITEMASK, &stencilMask);
    const GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer);
    glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, renderbuffer);
    // The framebuffer has no colour attachment, so its draw buffer is turned off rather than left
    // pointing at an empty one.
    glDrawBuffer(GL_NONE);
    // With the scissor test on, only the pixels inside the current rectangle would be cleared.
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glStencilMask(0xFF);
    // Writes depth 1.0 and stencil 0 in a single call, which suits the packed depth-stencil
    // format.
    glClearBufferfi(GL_DEPTH_STENCIL, 0, 1.0f, 0);
    glDepthMask(depthMask);
    glStencilMask(static_cast<GLuint>(stencilMask));
    if (scissor) glEnable(GL_SCISSOR_TEST);
    // The caller's draw framebuffer comes back before the temporary one is deleted; deleting a
    // bound framebuffer would make GL fall back to the default one.
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(drawFramebuffer));
    glDeleteFramebuffers(1, &framebuffer);
}

// Reads GL's errors since the last look: true when one was GL_OUT_OF_MEMORY; any other is kept as
// the device's first error.
bool TakeOutOfMemory() {
    DeviceState& d = Device();
    bool outOfMemory = false;
    // GL may hold several error flags and each glGetError call clears one, so the loop runs until
    // none is left. Stopping at the first could leave an out-of-memory flag unseen.
    for (GLenum e = glGetError(); e != GL_NO_ERROR; e = glGetError()) {
        if (e == GL_OUT_OF_MEMORY) {
            outOfMemory = true;
        } else if (d.firstError == GL_NO_ERROR) {
            d.firstError = e;
        }
    }
    return outOfMemory;
}

}  // namespace

Texture* CreateTexture(const TextureDesc& desc) {
    DeviceState& d = Device();
    // A bad description is recorded as GL_INVALID_VALUE unless an earlier error is already held.
    // Without a ready device the result is null and nothing is recorded.
    if (!d.ready || desc.width < 1 || desc.height < 1 || desc.format == PixelFormat::Unknown) {
        if (d.ready && d.firstError == GL_NO_ERROR) d.firstError = GL_INVALID_VALUE;
        return nullptr;
    }
    // Earlier errors are kept apart from this texture's.
    NoteGLErrors();
    auto* t = new Texture;
    // The stored description is a copy that is then adjusted to what was really made, so Describe
    // may differ from the caller's request, for example 1 level where 0 was asked.
    t->desc = desc;
    t->desc.levels = desc.levels < 1 ? 1 : desc.levels;
    FormatGL f = ToGL(desc.format);
    glGenTextures(1, &t->texture);
    {
        ScratchTextureUnit unit(t->texture);
        for (int level = 0; level < t->desc.levels; ++level) {
            // The null data pointer reserves storage without filling it; the contents stay
            // undefined until an upload or a draw.
            glTexImage2D(GL_TEXTURE_2D, level, f.internal, LevelSize(desc.width, level), LevelSize(desc.height, level),
                         0, f.format, f.type, nullptr);
        }
        // Only the levels that exist are used, so a single-level texture is complete under any filter.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, t->desc.levels - 1);
    }
    if (desc.renderTarget) {
        // A count of 0 or 1 becomes 0, which means no twin and, for the depth-stencil storage
        // below, an ordinary single-sampled buffer.
        int samples = desc.samples > 1 ? desc.samples : 0;
        if (samples) {
            glGenRenderbuffers(1, &t->msaaColour);
            glBindRenderbuffer(GL_RENDERBUFFER, t->msaaColour);
            glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, f.internal, desc.width, desc.height);
        }
        // Uses the same sample count as the colour side, since a framebuffer is complete only when
        // its attachments agree: 4 beside a 4-sample twin, 0 beside the plain texture.
        if (desc.depthStencil) {
            glGenRenderbuffers(1, &t->depthStencil);
            glBindRenderbuffer(GL_RENDERBUFFER, t->depthStencil);
            glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH24_STENCIL8, desc.width, desc.height);
        }
        glBindRenderbuffer(GL_RENDERBUFFER, 0);
    } else {
        // Samples and depth-stencil apply only to render targets, so the stored description drops
        // them for a plain texture.
        t->desc.samples = 0;
        t->desc.depthStencil = false;
    }
    // A texture without its storage would draw nothing and read back nothing, silently.
    if (TakeOutOfMemory()) {
        // ReleaseTexture copes with a partly built texture: it skips a twin or depth-stencil
        // buffer whose name is zero.
        ReleaseTexture(t);
        return nullptr;
    }
    // Runs only after the memory check, because the clear needs storage behind the renderbuffer.
    if (t->depthStencil) ClearNewDepthStencil(t->depthStencil);
    NoteGLErrors();
    return t;
}

// Accepts null. The object is freed even when the device is no longer ready; only the GL deletions
// are skipped then, as they need a context.
void ReleaseTexture(Texture* texture) {
    if (!texture) return;
    if (Device().borrowedBackBuffer == texture) Device().borrowedBackBuffer = nullptr;
    if (Device().ready) {
        glDeleteTextures(1, &texture->texture);
        if (texture->msaaColour) glDeleteRenderbuffers(1, &texture->msaaColour);
        if (texture->depthStencil) glDeleteRenderbuffers(1, &texture->depthStencil);
    }
    delete texture;
}

// The reference points into the texture, so it is valid only until ReleaseTexture. The pointer
// must not be null.
const TextureDesc& Describe(const Texture* texture) { return texture->desc; }

// Null arguments and empty rectangles are ignored. The rectangle is not checked against the level
// here; GL rejects one that does not fit, and NoteGLErrors follows the call.
void UploadTexture(Texture* texture, int level, int x, int y, int width, int height, const void* data, int rowPitch) {
    if (!texture || !data || width < 1 || height < 1) return;
    FormatGL f = ToGL(texture->desc.format);
    int bpp = BytesPerPixel(texture->desc.format);
    ScratchTextureUnit unit(texture->texture);
    // Rows are taken at their exact length. With GL's default alignment of 4, a row of three
    // RGB565 pixels would be stepped as 8 bytes instead of 6.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // GL wants the row length in pixels, so the byte pitch is divided: 512 bytes of RGB565 make
    // 256 pixels. A result of 0 tells GL that rows are exactly width pixels long.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, rowPitch / bpp);
    glTexSubImage2D(GL_TEXTURE_2D, level, x, y, width, height, f.format, f.type, data);
    // Unpack settings are global to the context, so GL's defaults are put back for other uploads.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    NoteGLErrors();
}

// Does nothing for a texture without a multisampled twin, so it can be called on any texture.
// Level 0 is the only level written.
void ResolveTexture(Texture* texture) {
    DeviceState& d = Device();
    if (!texture || !texture->msaaColour) return;
    int w = texture->desc.width, h = texture->desc.height;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, d.readFbo);
    glFramebufferRenderbuffer(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, texture->msaaColour);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, d.resolveFbo);
    glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture->texture, 0);
    // The scissor rectangle also clips a blit, so leaving it on would resolve only part of the
    // texture.
    glDisable(GL_SCISSOR_TEST);
    // Source and destination rectangles are the same size because GL cannot scale while resolving
    // samples.
    glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    // The test is restored from the recorded rasterizer state instead of a GL query, so that
    // record must stay in step with GL.
    if (d.rasterizer.scissor) glEnable(GL_SCISSOR_TEST);
    // Both attachments are detached because GL detaches a deleted object only from the
    // framebuffers bound at that moment; elsewhere it would keep the storage alive.
    glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
    glFramebufferRenderbuffer(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, 0);
    // Drawing goes on to the device's draw framebuffer. The read binding stays on readFbo.
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, d.drawFbo);
    NoteGLErrors();
}

// Leaves the texture attached to readFbo and that framebuffer bound for reading; the caller
// detaches it when done, as ReadTexture does. The pointer is used unchecked.
void BindForReading(Texture* texture) {
    DeviceState& d = Device();
    glBindFramebuffer(GL_READ_FRAMEBUFFER, d.readFbo);
    glFramebufferRenderbuffer(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, 0);
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture->texture, 0);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
}

// Reads the single-sampled texture, never the twin, so a multisampled target shows its content as
// of the last ResolveTexture. A rectangle reaching outside level 0 is refused whole, not clipped,
// and out is left untouched.
bool ReadTexture(Texture* texture, int x, int y, int width, int height, void* out, int outRowPitch) {
    if (!texture || !out || width < 1 || height < 1) return false;
    if (x < 0 || y < 0 || x + width > texture->desc.width || y + height > texture->desc.height) return false;
    NoteRead();
    BindForReading(texture);
    // Off-screen rows are stored top row first, so GL's row y is the caller's row y.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // The output is four bytes per pixel whatever the texture's format, so a pitch of 1280 bytes
    // is 320 pixels. A pitch of 0 packs the rows tightly.
    glPixelStorei(GL_PACK_ROW_LENGTH, outRowPitch / 4);
    glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, out);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
    NoteGLErrors();
    return true;
}

// ---- buffers ----------------------------------------------------------------------------------

Buffer* CreateBuffer(size_t bytes, bool dynamic, const void* initial) {
    if (!Device().ready || bytes == 0) return nullptr;
    auto* b = new Buffer;
    b->size = bytes;
    glGenBuffers(1, &b->name);
    // The array binding point serves for any buffer contents. The element array binding belongs to
    // the vertex array object, so using it here could disturb an index buffer bound there.
    glBindBuffer(GL_ARRAY_BUFFER, b->name);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes), initial, dynamic ? GL_STREAM_DRAW : GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    NoteGLErrors();
    return b;
}

void UpdateBuffer(Buffer* buffer, size_t offset, size_t bytes, const void* data) {
    if (!buffer || !data || offset >= buffer->size) return;
    // Writes past the end are cut short: size 100, offset 90 and 20 bytes write 10. Subtracting
    // from the size, after the offset was checked above, avoids the overflow that offset + bytes
    // could cause.
    if (bytes > buffer->size - offset) bytes = buffer->size - offset;
    glBindBuffer(GL_ARRAY_BUFFER, buffer->name);
    glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(offset), static_cast<GLsizeiptr>(bytes), data);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    NoteGLErrors();
}

void ReleaseBuffer(Buffer* buffer) {
    if (!buffer) return;
    DeviceState& d = Device();
    // A later buffer may get the same name: its attribute pointers must be set anew.
    if (d.boundBuffer == buffer->name) {
        d.boundBuffer = 0;
        d.boundLayout = nullptr;
    }
    if (d.ready) glDeleteBuffers(1, &buffer->name);
    delete buffer;
}

// A null buffer counts as empty.
size_t BufferSize(const Buffer* buffer) { return buffer ? buffer->size : 0; }

// ---- programs ---------------------------------------------------------------------------------

namespace {

// Every vertex shader ends with the same epilogue: off-screen targets are drawn with y mirrored
// so that their top row is GL's row 0, and depth 0..1 becomes GL's -1..1.
const char* kVertexEpilogue =
    "\n#undef main\n"
    "uniform float hg_FlipY;\n"
    "void main() {\n"
    "    hg_user_main();\n"
    "    gl_Position.y *= hg_FlipY;\n"
    "    gl_Position.z = 2.0 * gl_Position.z - gl_Position.w;\n"
    "}\n";

std::string WithEpilogue(const char* source) {
    std::string text = source;
    size_t insertAt = 0;
    int line = 1;
    size_t version = text.find("#version");
    if (version != std::string::npos) {
        size_t end = text.find('\n', version);
        // The macro goes on the line after #version, because GLSL allows only comments and white
        // space before that directive.
        insertAt = end == std::string::npos ? text.size() : end + 1;
        // Counts the newlines ahead of the insertion so that #line keeps compile errors on the
        // caller's own line numbers. With #version on the first line, the count is 2.
        for (size_t i = 0; i < insertAt; ++i) line += text[i] == '\n';
    }
    text.insert(insertAt, "#define main hg_user_main\n#line " + std::to_string(line) + "\n");
    return text + kVertexEpilogue;
}

// Returns 0 on failure, with the shader already deleted and its message appended to log; earlier
// log text is kept. On success the caller owns the shader.
GLuint Compile(GLenum stage, const std::string& source, std::string* log) {
    GLuint shader = glCreateShader(stage);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        GLint length = 0;
        glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
        std::string text(length > 0 ? length : 0, '\0');
        if (length > 0) glGetShaderInfoLog(shader, length, nullptr, text.data());
        // GL's length includes the closing zero byte; going through c_str keeps it out of the log.
        if (log) *log += text.c_str();
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

// GL names a matrix columns first, so GL_FLOAT_MAT2x3 arrives as columns 2, rows 3, and components
// follows the column count.
void DescribeMatrix(int columns, int rows, UniformInfo* info) {
    info->components = info->matrixSide = columns;
    info->matrixRows = rows;
}

// Components, matrix shape and integer kind of a uniform's GL type.
void DescribeType(GLenum type, UniformInfo* info) {
    switch (type) {
        case GL_FLOAT: info->components = 1; break;
        case GL_FLOAT_VEC2: info->components = 2; break;
        case GL_FLOAT_VEC3: info->components = 3; break;
        case GL_FLOAT_VEC4: info->components = 4; break;
        case GL_INT:
        case GL_BOOL:
        case GL_UNSIGNED_INT:
            info->components = 1;
            info->integer = true;
            break;
        case GL_INT_VEC2:
        case GL_BOOL_VEC2:
        case GL_UNSIGNED_INT_VEC2:
            info->components = 2;
            info->integer = true;
            break;
        case GL_INT_VEC3:
        case GL_BOOL_VEC3:
        case GL_UNSIGNED_INT_VEC3:
            info->components = 3;
            info->integer = true;
            break;
        case GL_INT_VEC4:
        case GL_BOOL_VEC4:
        case GL_UNSIGNED_INT_VEC4:
            info->components = 4;
            info->integer = true;
            break;
        case GL_FLOAT_MAT2: DescribeMatrix(2, 2, info); break;
        case GL_FLOAT_MAT3: DescribeMatrix(3, 3, info); break;
        case GL_FLOAT_MAT4: DescribeMatrix(4, 4, info); break;
        case GL_FLOAT_MAT2x3: DescribeMatrix(2, 3, info); break;
        case GL_FLOAT_MAT2x4: DescribeMatrix(2, 4, info); break;
        case GL_FLOAT_MAT3x2: DescribeMatrix(3, 2, info); break;
        case GL_FLOAT_MAT3x4: DescribeMatrix(3, 4, info); break;
        case GL_FLOAT_MAT4x2: DescribeMatrix(4, 2, info); break;
        case GL_FLOAT_MAT4x3: DescribeMatrix(4, 3, info); break;
        default:
            // Samplers end up here: their value is a single integer, the texture unit.
            info->components = 1;
            info->integer = true;
            break;
    }
    info->unsignedInteger = type == GL_UNSIGNED_INT || type == GL_UNSIGNED_INT_VEC2 || type == GL_UNSIGNED_INT_VEC3 ||
                            type == GL_UNSIGNED_INT_VEC4;
}

// A type missing from this list is treated as an ordinary uniform and gets no texture unit from
// CreateProgram, so a new sampler kind must be added here.
bool IsSamplerType(GLenum type) {
    switch (type) {
        case GL_SAMPLER_2D:
        case GL_SAMPLER_3D:
        case GL_SAMPLER_CUBE:
        case GL_SAMPLER_2D_SHADOW:
        case GL_INT_SAMPLER_2D:
        case GL_UNSIGNED_INT_SAMPLER_2D: return true;
        default: return false;
    }
}

}  // namespace

Program* CreateProgram(const char* vertexSource, const char* pixelSource, const std::vector<std::string>& attributes,
                       std::string* log, int* failedStage) {
    int stage = 0;
    if (!failedStage) failedStage = &stage;
    *failedStage = !vertexSource ? 0 : 1;
    if (!Device().ready || !vertexSource || !pixelSource) return nullptr;
    GLuint vs = Compile(GL_VERTEX_SHADER, WithEpilogue(vertexSource), log);
    *failedStage = 0;
    // The pixel shader is compiled only once the vertex shader has succeeded, so the log holds the
    // messages of one stage at most.
    GLuint ps = vs ? Compile(GL_FRAGMENT_SHADER, pixelSource, log) : 0;
    if (vs) *failedStage = 1;
    if (!vs || !ps) {
        if (vs) glDeleteShader(vs);
        return nullptr;
    }
    GLuint name = glCreateProgram();
    glAttachShader(name, vs);
    glAttachShader(name, ps);
    // Locations take effect at link time, so they have to be bound before glLinkProgram.
    for (size_t i = 0; i < attributes.size(); ++i)
        glBindAttribLocation(name, static_cast<GLuint>(i), attributes[i].c_str());
    glLinkProgram(name);
    // The shaders are attached, so GL only marks them here and frees them along with the program.
    glDeleteShader(vs);
    glDeleteShader(ps);
    GLint ok = 0;
    glGetProgramiv(name, GL_LINK_STATUS, &ok);
    *failedStage = 2;
    if (!ok) {
        GLint length = 0;
        glGetProgramiv(name, GL_INFO_LOG_LENGTH, &length);
        std::string text(length > 0 ? length : 0, '\0');
        if (length > 0) glGetProgramInfoLog(name, length, nullptr, text.data());
        if (log) *log += text.c_str();
        glDeleteProgram(name);
        return nullptr;
    }
    auto* p = new Program;
    p->name = name;
    p->flipLocation = glGetUniformLocation(name, "hg_FlipY");
    GLint count = 0;
    glGetProgramiv(name, GL_ACTIVE_UNIFORMS, &count);
    // glUniform1i writes to the current program, so it must be in use while the samplers get their
    // units.
    glUseProgram(name);
    int nextUnit = 0;
    for (GLint i = 0; i < count; ++i) {
        char buffer[256];
        GLsizei length = 0;
        GLint size = 0;
        GLenum type = 0;
        glGetActiveUniform(name, static_cast<GLuint>(i), sizeof buffer, &length, &size, &type, buffer);
        std::string uniformName(buffer, length);
        // The flip uniform belongs to the epilogue; callers never see it in the list and its
        // location is kept in flipLocation.
        if (uniformName == "hg_FlipY") continue;
        UniformInfo info;
        // An array reported as "bones[0]" is listed as "bones" with array set, while arraySize
        // holds GL's element count.
        if (uniformName.size() > 3 && uniformName.compare(uniformName.size() - 3, 3, "[0]") == 0) {
            uniformName.resize(uniformName.size() - 3);
            info.array = true;
        }
        info.name = uniformName;
        // The lookup uses GL's untrimmed name. Members of uniform blocks have no location and give
        // -1, which the setters ignore.
        info.location = glGetUniformLocation(name, buffer);
        info.type = type;
        info.arraySize = size;
        info.sampler = IsSamplerType(type);
        DescribeType(type, &info);
        // Samplers take texture stages in the order they are listed.
        if (info.sampler && info.location >= 0) glUniform1i(info.location, nextUnit++);
        p->uniforms.push_back(info);
    }
    glUseProgram(0);
    NoteGLErrors();
    return p;
}

void ReleaseProgram(Program* program) {
    if (!program) return;
    if (Device().ready) glDeleteProgram(program->name);
    delete program;
}

// The list lives inside the program, so the reference ends with ReleaseProgram.
const std::vector<UniformInfo>& Uniforms(const Program* program) { return program->uniforms; }

// Searches the list made at link time, so array names go without "[0]". An unknown or
// optimised-out name gives -1, and a setter called with that does nothing.
int UniformLocation(const Program* program, const char* name) {
    if (!program || !name) return -1;
    for (const UniformInfo& u : program->uniforms) {
        if (u.name == name) return u.location;
    }
    return -1;
}

// Count is in array elements, so values must hold components × count floats: 3 components and
// count 2 read six. Other component counts than 1 to 4 write nothing.
void SetUniformFloats(Program* program, int location, int components, int count, const float* values) {
    if (!program || location < 0 || count < 1 || !values) return;
    // The glUniform calls act on the program in use, so it is selected first, and it stays
    // selected afterwards.
    glUseProgram(program->name);
    switch (components) {
        case 1: glUniform1fv(location, count, values); break;
        case 2: glUniform2fv(location, count, values); break;
        case 3: glUniform3fv(location, count, values); break;
        case 4: glUniform4fv(location, count, values); break;
        default: break;
    }
    NoteGLErrors();
}

// Also the setter for bool and sampler uniforms, which GL accepts as signed integers; for a
// sampler the value is a texture unit.
void SetUniformInts(Program* program, int location, int components, int count, const int32_t* values) {
    if (!program || location < 0 || count < 1 || !values) return;
    glUseProgram(program->name);
    switch (components) {
        case 1: glUniform1iv(location, count, values); break;
        case 2: glUniform2iv(location, count, values); break;
        case 3: glUniform3iv(location, count, values); break;
        case 4: glUniform4iv(location, count, values); break;
        default: break;
    }
    NoteGLErrors();
}

// Separate from the signed setter because GL raises an error when a signed call meets an unsigned
// uniform.
void SetUniformUints(Program* program, int location, int components, int count, const uint32_t* values) {
    if (!program || location < 0 || count < 1 || !values) return;
    glUseProgram(program->name);
    switch (components) {
        case 1: glUniform1uiv(location, count, values); break;
        case 2: glUniform2uiv(location, count, values); break;
        case 3: glUniform3uiv(location, count, values); break;
        case 4: glUniform4uiv(location, count, values); break;
        default: break;
    }
    NoteGLErrors();
}

// Matrices are row-major with points as row vectors (p' = p × M). GL reads the array column-major,
// which transposes it, so GLSL's M * v computes the same product.
void SetUniformMatrices(Program* program, int location, int count, const float* rowMajor, int side, int rows) {
    if (!program || location < 0 || count < 1 || !rowMajor) return;
    // Zero rows means a square matrix, so side 3 alone selects case 33.
    if (rows == 0) rows = side;
    glUseProgram(program->name);
    // Packs the shape into two digits, columns then rows: 4 columns of 3 rows give 43 and read 12
    // floats per matrix. A shape not listed is sent as 4×4 and reads 16 floats each.
    switch (side * 10 + rows) {
        case 22: glUniformMatrix2fv(location, count, GL_FALSE, rowMajor); break;
        case 33: glUniformMatrix3fv(location, count, GL_FALSE, rowMajor); break;
        case 23: glUniformMatrix2x3fv(location, count, GL_FALSE, rowMajor); break;
        case 24: glUniformMatrix2x4fv(location, count, GL_FALSE, rowMajor); break;
        case 32: glUniformMatrix3x2fv(location, count, GL_FALSE, rowMajor); break;
        case 34: glUniformMatrix3x4fv(location, count, GL_FALSE, rowMajor); break;
        case 42: glUniformMatrix4x2fv(location, count, GL_FALSE, rowMajor); break;
        case 43: glUniformMatrix4x3fv(location, count, GL_FALSE, rowMajor); break;
        default: glUniformMatrix4fv(location, count, GL_FALSE, rowMajor); break;
    }
    NoteGLErrors();
}

// ---- input layouts ----------------------------------------------------------------------------

InputLayout* CreateInputLayout(const std::vector<VertexElement>& elements, int stride) {
    if (stride < 1) return nullptr;
    auto* layout = new InputLayout;
    layout->elements = elements;
    layout->stride = stride;
    return layout;
}

void ReleaseInputLayout(InputLayout* layout) {
    DeviceState& d = Device();
    // Forgets the cached pointer, since a later layout could be allocated at the same address and
    // pass for the one already bound.
    if (d.boundLayout == layout) d.boundLayout = nullptr;
    delete layout;
}

}  // namespace host::gpu
