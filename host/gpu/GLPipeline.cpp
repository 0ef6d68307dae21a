// State descriptions, render targets, viewport and scissor, clears, draws, presentation and the
// back buffer on GL.

#include <cstring>
#include <vector>

#include "host/gpu/GLEnums.h"
#include "host/gpu/GLInternal.h"

#ifndef GL_TEXTURE_MAX_ANISOTROPY
// Fallback for GL headers that do not define the name.
#define GL_TEXTURE_MAX_ANISOTROPY 0x84FE
#endif

namespace host::gpu {

namespace {

// Found once per device by CreatePipelineObjects and read by SetSamplerState, because setting the
// anisotropy parameter without the extension raises GL_INVALID_ENUM.
bool g_anisotropy = false;

// The core profile has no single extension string to search, so the names are fetched one by one
// and compared whole; a longer name with the same beginning does not match.
bool HasExtension(const char* name) {
    GLint count = 0;
    glGetIntegerv(GL_NUM_EXTENSIONS, &count);
    for (GLint i = 0; i < count; ++i) {
        const char* e = reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, static_cast<GLuint>(i)));
        if (e && std::strcmp(e, name) == 0) return true;
    }
    return false;
}

// Makes the back buffer the draw target. A window is framebuffer 0, and its size is asked for on
// each bind since the window may have been resized. Headless, the texture goes through
// SetRenderTargets, which in turn calls this function when it is given no targets; the recursion
// ends because a non-null colour is passed. With no back buffer texture yet, the target size is
// recorded as 0 x 0.
void BindBackBuffer() {
    DeviceState& d = Device();
    if (d.window) {
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glDrawBuffer(GL_BACK);
        WindowDrawableSize(&d.targetWidth, &d.targetHeight);
        d.targetIsWindow = true;
        return;
    }
    Texture* colours[kMaxColourTargets] = {HeadlessBackBuffer(), nullptr, nullptr, nullptr};
    if (colours[0]) {
        SetRenderTargets(colours, nullptr);
    } else {
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, d.drawFbo);
        d.targetWidth = d.targetHeight = 0;
        d.targetIsWindow = false;
    }
}

// Winding depends on both the rasterizer description and the kind of target, so this runs whenever
// either one changes.
void ApplyFrontFace() {
    DeviceState& d = Device();
    glFrontFace(FrontFaceToGL(d.rasterizer.frontClockwise, d.targetIsWindow));
}

// Top-left rectangle → GL's bottom-left one on the window framebuffer; off-screen rows are
// already stored top row first.
void ToGLRect(const int in[4], int out[4]) {
    DeviceState& d = Device();
    out[0] = in[0];
    // In a window 600 high, a rectangle at y 100 with height 200 starts at 600 - 100 - 200 = 300
    // from the bottom.
    out[1] = d.targetIsWindow ? d.targetHeight - in[1] - in[3] : in[1];
    out[2] = in[2];
    out[3] = in[3];
}

}  // namespace

Texture* HeadlessBackBuffer() {
    DeviceState& d = Device();
    return d.borrowedBackBuffer ? d.borrowedBackBuffer : d.offscreenBackBuffer;
}

// Needs a current context and ready already set. The setters called here put GL and the recorded
// descriptions in step with the defaults, replacing whatever was set before the device existed.
void CreatePipelineObjects() {
    DeviceState& d = Device();
    glGenVertexArrays(1, &d.vao);
    // The core profile has no usable default vertex array, so this one stays bound and holds the
    // attribute state that PrepareDraw keeps track of.
    glBindVertexArray(d.vao);
    glGenFramebuffers(1, &d.drawFbo);
    glGenFramebuffers(1, &d.readFbo);
    glGenFramebuffers(1, &d.resolveFbo);
    glGenSamplers(kTextureStages, d.samplers);
    for (int stage = 0; stage < kTextureStages; ++stage) {
        glBindSampler(static_cast<GLuint>(stage), d.samplers[stage]);
        SetSamplerState(stage, SamplerDesc{});
    }
    g_anisotropy =
        HasExtension("GL_EXT_texture_filter_anisotropic") || HasExtension("GL_ARB_texture_filter_anisotropic");
    // The new vertex array has no attributes enabled and no pointers set, so the record must say
    // so, or PrepareDraw would skip work it has to do.
    d.enabledAttributes = 0;
    d.boundLayout = nullptr;
    d.boundBuffer = 0;
    SetBlendState(BlendDesc{});
    SetDepthStencilState(DepthStencilDesc{}, 0);
    SetRasterizerState(RasterizerDesc{});
    BindBackBuffer();
    NoteGLErrors();
}

void ReleasePipelineObjects() {
    DeviceState& d = Device();
    // Only the device's own back buffer is released. A borrowed one belongs to the caller and is
    // merely forgotten.
    ReleaseTexture(d.offscreenBackBuffer);
    d.offscreenBackBuffer = nullptr;
    d.borrowedBackBuffer = nullptr;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteSamplers(kTextureStages, d.samplers);
    glDeleteFramebuffers(1, &d.drawFbo);
    glDeleteFramebuffers(1, &d.readFbo);
    glDeleteFramebuffers(1, &d.resolveFbo);
    glDeleteVertexArrays(1, &d.vao);
}

// ---- back buffer ------------------------------------------------------------------------------

void ResizeBackBuffer(int width, int height) {
    DeviceState& d = Device();
    // A window's size is the window system's affair, so only the headless back buffer is resized
    // here.
    if (!d.ready || d.window) return;
    // A texture with no width or height cannot be a complete framebuffer attachment, so 0 x 0
    // becomes 1 x 1.
    if (width < 1) width = 1;
    if (height < 1) height = 1;
    if (Texture* b = d.borrowedBackBuffer; b && (b->desc.width != width || b->desc.height != height)) {
        d.borrowedBackBuffer = nullptr;
    }
    // Asking for the same size again keeps the texture and its contents.
    if (d.offscreenBackBuffer && d.offscreenBackBuffer->desc.width == width &&
        d.offscreenBackBuffer->desc.height == height) {
        return;
    }
    ReleaseTexture(d.offscreenBackBuffer);
    TextureDesc desc;
    desc.width = width;
    desc.height = height;
    desc.renderTarget = true;
    d.offscreenBackBuffer = CreateTexture(desc);
}

void GetBackBufferSize(int* width, int* height) {
    DeviceState& d = Device();
    *width = *height = 0;
    if (!d.ready) return;
    if (d.window) {
        WindowDrawableSize(width, height);
    } else if (Texture* b = HeadlessBackBuffer()) {
        *width = b->desc.width;
        *height = b->desc.height;
    }
}

bool UseAsBackBuffer(Texture* texture) {
    DeviceState& d = Device();
    if (!d.ready || d.window || !texture) return false;
    if (texture == d.borrowedBackBuffer) return true;
    const TextureDesc& desc = texture->desc;
    Texture* own = d.offscreenBackBuffer;
    if (!own || !desc.renderTarget || texture->msaaColour || desc.format != own->desc.format || desc.levels != 1 ||
        desc.width != own->desc.width || desc.height != own->desc.height) {
        return false;
    }
    d.borrowedBackBuffer = texture;
    return true;
}

bool IsBackBuffer(const Texture* texture) {
    DeviceState& d = Device();
    // With a window the answer is false for every texture, since the back buffer is then
    // framebuffer 0.
    return texture && !d.window && texture == HeadlessBackBuffer();
}

void Present(int syncInterval) {
    DeviceState& d = Device();
    if (!d.ready) return;
    if (d.window) {
        // Any positive interval becomes 1, so 3 waits for one refresh just as 1 does; zero and
        // below do not wait.
        SwapWindow(syncInterval > 0 ? 1 : 0);
    } else {
        // There is nothing to swap without a window, but the queued commands are still sent to the
        // driver.
        glFlush();
    }
    NoteGLErrors();
}

// Copies RGBA bytes, four to a pixel, into out with the top row first and no padding between rows;
// out must hold width * height * 4 bytes.
bool ReadBackBuffer(int x, int y, int width, int height, void* out) {
    DeviceState& d = Device();
    if (!d.ready || !out || width < 1 || height < 1) return false;
    if (!d.window) {
        Texture* b = HeadlessBackBuffer();
        return b && ReadTexture(b, x, y, width, height, out, width * 4);
    }
    int w = 0, h = 0;
    WindowDrawableSize(&w, &h);
    // A rectangle reaching outside the window is refused whole, not clipped.
    if (x < 0 || y < 0 || x + width > w || y + height > h) return false;
    NoteRead();
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // GL counts y from the bottom: in a window 600 high, 20 rows from y 10 are read starting at
    // 600 - 10 - 20 = 570.
    glReadPixels(x, h - y - height, width, height, GL_RGBA, GL_UNSIGNED_BYTE, out);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    // GL returns the bottom row first; the caller wants the top row first.
    auto* rows = static_cast<unsigned char*>(out);
    std::vector<unsigned char> swap(static_cast<size_t>(width) * 4);
    // Rows are exchanged in pairs from the outside in. With 3 rows, 0 and 2 change places and the
    // middle one stays put.
    for (int top = 0, bottom = height - 1; top < bottom; ++top, --bottom) {
        unsigned char* a = rows + static_cast<size_t>(top) * width * 4;
        unsigned char* b = rows + static_cast<size_t>(bottom) * width * 4;
        std::memcpy(swap.data(), a, swap.size());
        std::memcpy(a, b, swap.size());
        std::memcpy(b, swap.data(), swap.size());
    }
    NoteGLErrors();
    return true;
}

// ---- states -----------------------------------------------------------------------------------

void SetBlendState(const BlendDesc& desc) {
    DeviceState& d = Device();
    // Kept because Clear overrides the write mask and afterwards calls this function again with
    // the stored description.
    d.blend = desc;
    if (!d.ready) return;
    if (desc.enable) {
        glEnable(GL_BLEND);
    } else {
        glDisable(GL_BLEND);
    }
    glBlendFuncSeparate(BlendFactorToGL(desc.srcColour), BlendFactorToGL(desc.dstColour),
                        BlendFactorToGL(desc.srcAlpha), BlendFactorToGL(desc.dstAlpha));
    glBlendEquation(GL_FUNC_ADD);
    // The constant colour is zero throughout, so GL_CONSTANT_COLOR multiplies by 0 and
    // GL_ONE_MINUS_CONSTANT_COLOR by 1.
    glBlendColor(0, 0, 0, 0);
    // Bits 0 to 3 stand for red, green, blue and alpha: a mask of 7 writes the colour and leaves
    // alpha alone.
    glColorMask(desc.writeMask & 1, (desc.writeMask >> 1) & 1, (desc.writeMask >> 2) & 1, (desc.writeMask >> 3) & 1);
}

void SetDepthStencilState(const DepthStencilDesc& desc, int stencilRef) {
    DeviceState& d = Device();
    d.depthStencil = desc;
    d.stencilRef = stencilRef;
    if (!d.ready) return;
    if (desc.depthEnable) {
        glEnable(GL_DEPTH_TEST);
    } else {
        glDisable(GL_DEPTH_TEST);
    }
    // GL writes no depth while the depth test is off, so this mask matters only when depthEnable
    // is set.
    glDepthMask(desc.depthWrite ? GL_TRUE : GL_FALSE);
    glDepthFunc(ComparisonToGL(desc.depthFunc));
    if (desc.stencilEnable) {
        glEnable(GL_STENCIL_TEST);
    } else {
        glDisable(GL_STENCIL_TEST);
    }
    glStencilFunc(ComparisonToGL(desc.stencilFunc), stencilRef, desc.readMask);
    glStencilMask(desc.writeMask);
    glStencilOp(StencilOpToGL(desc.failOp), StencilOpToGL(desc.depthFailOp), StencilOpToGL(desc.passOp));
}

void SetRasterizerState(const RasterizerDesc& desc) {
    DeviceState& d = Device();
    d.rasterizer = desc;
    if (!d.ready) return;
    glPolygonMode(GL_FRONT_AND_BACK, desc.wireframe ? GL_LINE : GL_FILL);
    // 0 means that no face is culled; it must not reach glCullFace, which would raise an error.
    unsigned cull = CullFaceToGL(desc.cull);
    if (cull) {
        glEnable(GL_CULL_FACE);
        glCullFace(cull);
    } else {
        glDisable(GL_CULL_FACE);
    }
    ApplyFrontFace();
    if (desc.scissor) {
        glEnable(GL_SCISSOR_TEST);
    } else {
        glDisable(GL_SCISSOR_TEST);
    }
}

void SetSamplerState(int stage, const SamplerDesc& desc) {
    DeviceState& d = Device();
    // A stage out of range is ignored without recording an error.
    if (!d.ready || stage < 0 || stage >= kTextureStages) return;
    GLuint s = d.samplers[stage];
    glSamplerParameteri(s, GL_TEXTURE_MIN_FILTER, MinFilterToGL(desc.filter));
    glSamplerParameteri(s, GL_TEXTURE_MAG_FILTER, MagFilterToGL(desc.filter));
    glSamplerParameteri(s, GL_TEXTURE_WRAP_S, AddressToGL(desc.addressU));
    glSamplerParameteri(s, GL_TEXTURE_WRAP_T, AddressToGL(desc.addressV));
    glSamplerParameteri(s, GL_TEXTURE_WRAP_R, AddressToGL(desc.addressW));
    glSamplerParameterf(s, GL_TEXTURE_LOD_BIAS, desc.mipLodBias);
    glSamplerParameterf(s, GL_TEXTURE_MIN_LOD, desc.minLod);
    glSamplerParameterf(s, GL_TEXTURE_MAX_LOD, desc.maxLod);
    if (g_anisotropy) {
        // Written even when the filter is not anisotropic, because the sampler object keeps its
        // old value: going from 8 to a plain filter has to put 1.0 back.
        float anisotropy =
            FilterIsAnisotropic(desc.filter) && desc.maxAnisotropy > 1 ? static_cast<float>(desc.maxAnisotropy) : 1.0f;
        glSamplerParameterf(s, GL_TEXTURE_MAX_ANISOTROPY, anisotropy);
    }
    NoteGLErrors();
}

void SetTexture(int stage, Texture* texture) {
    if (!Device().ready || stage < 0 || stage >= kTextureStages) return;
    glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(stage));
    // A null texture unbinds the stage.
    glBindTexture(GL_TEXTURE_2D, texture ? texture->texture : 0);
    // Unit 0 is left active, so the choice of stage does not leak into later texture calls.
    glActiveTexture(GL_TEXTURE0);
}

// ---- targets ----------------------------------------------------------------------------------

void SetRenderTargets(Texture* const colours[kMaxColourTargets], Texture* depthSource) {
    DeviceState& d = Device();
    if (!d.ready) return;
    // A depth source counts as a target only if it has a depth-stencil renderbuffer. With neither
    // that nor any colour, the back buffer is bound instead.
    bool any = depthSource && depthSource->depthStencil;
    for (int i = 0; i < kMaxColourTargets; ++i) any = any || colours[i];
    if (!any) {
        BindBackBuffer();
        ApplyViewportAndScissor();
        ApplyFrontFace();
        return;
    }
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, d.drawFbo);
    GLenum buffers[kMaxColourTargets];
    d.targetWidth = d.targetHeight = 0;
    for (int i = 0; i < kMaxColourTargets; ++i) {
        GLenum attachment = GL_COLOR_ATTACHMENT0 + static_cast<GLenum>(i);
        Texture* t = colours[i];
        // A multisampled texture is drawn through its renderbuffer twin, not through the texture
        // that is sampled.
        if (t && t->msaaColour) {
            glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, attachment, GL_TEXTURE_2D, 0, 0);
            glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, attachment, GL_RENDERBUFFER, t->msaaColour);
        } else {
            glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, attachment, GL_RENDERBUFFER, 0);
            glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, attachment, GL_TEXTURE_2D, t ? t->texture : 0, 0);
        }
        // An empty slot becomes GL_NONE in its own place, so shader output i still goes to
        // attachment i when an earlier slot is empty.
        buffers[i] = t ? attachment : GL_NONE;
        // The first colour in use sets the target size; the depth source's size is used only when
        // there is no colour.
        if (t && d.targetWidth == 0) {
            d.targetWidth = t->desc.width;
            d.targetHeight = t->desc.height;
        }
    }
    // The same framebuffer object serves each set of targets, so without a depth source 0 is
    // attached to remove the previous one.
    GLuint depth = depthSource ? depthSource->depthStencil : 0;
    glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth);
    if (d.targetWidth == 0 && depthSource) {
        d.targetWidth = depthSource->desc.width;
        d.targetHeight = depthSource->desc.height;
    }
    glDrawBuffers(kMaxColourTargets, buffers);
    d.targetIsWindow = false;
    // An incomplete framebuffer raises no GL error until it is used, so it is recorded here,
    // unless an earlier error is already waiting for TakeError.
    if (glCheckFramebufferStatus(GL_DRAW_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE && d.firstError == GL_NO_ERROR) {
        d.firstError = GL_INVALID_FRAMEBUFFER_OPERATION;
    }
    // Comes after targetHeight and targetIsWindow are settled, as both the rectangles and the
    // winding are worked out from them.
    ApplyViewportAndScissor();
    ApplyFrontFace();
    NoteGLErrors();
}

void ApplyViewportAndScissor() {
    DeviceState& d = Device();
    int r[4];
    ToGLRect(d.viewport, r);
    glViewport(r[0], r[1], r[2], r[3]);
    ToGLRect(d.scissorRect, r);
    // glScissor rejects negative sizes with an error, so they become 0, which lets nothing
    // through.
    glScissor(r[0], r[1], r[2] < 0 ? 0 : r[2], r[3] < 0 ? 0 : r[3]);
}

void SetViewport(int x, int y, int width, int height) {
    DeviceState& d = Device();
    // Stored with a top-left origin and converted on each apply, so the same rectangle stays right
    // when the target changes between window and texture.
    d.viewport[0] = x;
    d.viewport[1] = y;
    d.viewport[2] = width;
    d.viewport[3] = height;
    if (d.ready) ApplyViewportAndScissor();
}

void SetScissor(int x, int y, int width, int height) {
    DeviceState& d = Device();
    d.scissorRect[0] = x;
    d.scissorRect[1] = y;
    d.scissorRect[2] = width;
    d.scissorRect[3] = height;
    if (d.ready) ApplyViewportAndScissor();
}

void Clear(const ClearRequest& request) {
    DeviceState& d = Device();
    if (!d.ready) return;
    // GL clears obey the scissor test but not the viewport, so the test is switched to what the
    // request asks for, whatever the rasterizer description says.
    if (request.withinScissor) {
        glEnable(GL_SCISSOR_TEST);
    } else {
        glDisable(GL_SCISSOR_TEST);
    }
    if (request.colour) {
        // Clears also obey the write masks. Without this, a mask left by the last blend state
        // would keep some channels from being cleared.
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        if (d.targetIsWindow) {
            glClearBufferfv(GL_COLOR, 0, request.rgba);
        } else {
            for (GLint i = 0; i < kMaxColourTargets; ++i) {
                GLint attached = GL_NONE;
                glGetIntegerv(GL_DRAW_BUFFER0 + i, &attached);
                // Slots that SetRenderTargets set to GL_NONE are skipped, so only attached colours
                // are cleared.
                if (attached != GL_NONE) glClearBufferfv(GL_COLOR, i, request.rgba);
            }
        }
    }
    if (request.depth || request.stencil) {
        // A depth clear writes nothing while the depth mask is off, and a stencil clear changes
        // only the bits in the stencil mask, so both are opened first.
        glDepthMask(GL_TRUE);
        glStencilMask(0xFF);
        if (request.depth && request.stencil) {
            // Depth and stencil share one renderbuffer, and this call clears both at once.
            glClearBufferfi(GL_DEPTH_STENCIL, 0, request.depthValue, request.stencilValue);
        } else if (request.depth) {
            glClearBufferfv(GL_DEPTH, 0, &request.depthValue);
        } else {
            GLint stencil = request.stencilValue;
            glClearBufferiv(GL_STENCIL, 0, &stencil);
        }
    }
    // Put back the write masks and scissor of the current descriptions.
    SetBlendState(d.blend);
    SetDepthStencilState(d.depthStencil, d.stencilRef);
    // SetBlendState and SetDepthStencilState do not touch the scissor test, so it is put back
    // separately.
    if (d.rasterizer.scissor) {
        glEnable(GL_SCISSOR_TEST);
    } else {
        glDisable(GL_SCISSOR_TEST);
    }
    NoteGLErrors();
}

// ---- drawing ----------------------------------------------------------------------------------

namespace {

// Binds the program and the vertices. *firstVertex moves on by the whole vertices in byteOffset,
// so that draws from one buffer and layout at different offsets (the vertex batch's ring) keep
// the same attribute pointers: setting them again costs the driver a vertex-state revalidation.
bool PrepareDraw(Program* program, InputLayout* layout, Buffer* vertices, size_t byteOffset, int* firstVertex) {
    DeviceState& d = Device();
    // On false the caller must not draw, as nothing has been bound.
    if (!d.ready || !program || !layout || !vertices) return false;
    glUseProgram(program->name);
    float flip = d.targetIsWindow ? 1.0f : -1.0f;
    // The value lives in the GL program, so it is written only when the kind of target has changed
    // since this program last drew. flipValue starts at 0, which is neither 1 nor -1, so the first
    // draw writes it. The program has to be in use already, since glUniform1f acts on the current
    // one.
    if (program->flipLocation >= 0 && program->flipValue != flip) {
        glUniform1f(program->flipLocation, flip);
        program->flipValue = flip;
    }
    size_t base = byteOffset;
    if (layout->stride > 0) {
        const size_t stride = static_cast<size_t>(layout->stride);
        // With a stride of 20, a byte offset of 130 leaves base 10 and moves the first vertex on
        // by 6. Offset 150 also leaves base 10, so the pointers can stay as they are.
        base = byteOffset % stride;
        *firstVertex += static_cast<int>(byteOffset / stride);
    }
    // Layouts are compared by address, not by content, so changing the elements of a bound layout
    // in place would go unnoticed here.
    if (d.boundLayout == layout && d.boundBuffer == vertices->name && d.boundBase == base) return true;
    glBindVertexArray(d.vao);
    glBindBuffer(GL_ARRAY_BUFFER, vertices->name);
    unsigned wanted = 0;
    for (const VertexElement& e : layout->elements) {
        GLuint location = static_cast<GLuint>(e.location);
        // With a buffer bound, GL takes this pointer as a byte offset into that buffer, not as a
        // memory address.
        const void* pointer = reinterpret_cast<const void*>(base + static_cast<size_t>(e.offset));
        switch (e.type) {
            case ElementType::Float:
                glVertexAttribPointer(location, e.components, GL_FLOAT, GL_FALSE, layout->stride, pointer);
                break;
            case ElementType::UByteNormalised:
                glVertexAttribPointer(location, e.components, GL_UNSIGNED_BYTE, GL_TRUE, layout->stride, pointer);
                break;
            case ElementType::UByte:
                // The integer form hands the shader the raw value: 200 stays 200, where the
                // normalised case gives 200 / 255, about 0.78.
                glVertexAttribIPointer(location, e.components, GL_UNSIGNED_BYTE, layout->stride, pointer);
                break;
        }
        wanted |= 1u << e.location;
    }
    // Only the differences from the last layout are switched. An attribute left enabled from an
    // earlier layout would go on reading through its old pointer.
    for (unsigned i = 0; i < 16; ++i) {
        bool want = (wanted >> i) & 1, has = (d.enabledAttributes >> i) & 1;
        if (want && !has) glEnableVertexAttribArray(i);
        if (!want && has) glDisableVertexAttribArray(i);
    }
    d.enabledAttributes = wanted;
    d.boundLayout = layout;
    d.boundBuffer = vertices->name;
    d.boundBase = base;
    return true;
}

}  // namespace

void Draw(Program* program, InputLayout* layout, Buffer* vertices, size_t byteOffset, Primitive primitive,
          int firstVertex, int vertexCount) {
    // PrepareDraw adds the whole vertices of byteOffset to this function's own copy of
    // firstVertex, which then goes to GL.
    if (vertexCount < 1 || !PrepareDraw(program, layout, vertices, byteOffset, &firstVertex)) return;
    glDrawArrays(PrimitiveToGL(primitive), firstVertex, vertexCount);
    NoteGLErrors();
}

void DrawIndexed(Program* program, InputLayout* layout, Buffer* vertices, size_t byteOffset, Buffer* indices,
                 bool indices32, Primitive primitive, int firstIndex, int indexCount) {
    // Starts at 0 and receives the whole vertices of byteOffset; GL adds it to each index. With
    // stride 20 and offset 200, index 3 fetches vertex 13.
    int baseVertex = 0;
    if (indexCount < 1 || !indices || !PrepareDraw(program, layout, vertices, byteOffset, &baseVertex)) return;
    // The index buffer binding belongs to the vertex array, so it is made after PrepareDraw;
    // PrepareDraw's early return does not cover it.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices->name);
    size_t indexSize = indices32 ? 4 : 2;
    glDrawElementsBaseVertex(PrimitiveToGL(primitive), indexCount, indices32 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT,
                             reinterpret_cast<const void*>(static_cast<size_t>(firstIndex) * indexSize), baseVertex);
    NoteGLErrors();
}

void Flush() {
    if (Device().ready) glFlush();
}

void SetPixelsDrawn(bool on) {
    DeviceState& d = Device();
    // Without a device the request is dropped, not remembered for the next one; DestroyDevice also
    // puts the setting back to true.
    if (!d.ready || d.pixelsDrawn == on) return;
    d.pixelsDrawn = on;
    if (on) {
        glDisable(GL_RASTERIZER_DISCARD);
    } else {
        glEnable(GL_RASTERIZER_DISCARD);
    }
    NoteGLErrors();
}

bool PixelsDrawn() { return Device().pixelsDrawn; }

int UndrawnPixelReads() { return g_undrawnPixelReads; }

}  // namespace host::gpu
