#pragma once
// The GL objects behind host/gpu's handles and the device's shared state. Only host/gpu includes it.

#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>

#include "host/gpu/Gpu.h"

namespace host::gpu {

struct Texture {
    TextureDesc desc;
    GLuint texture = 0;       // what is sampled and read back
    GLuint msaaColour = 0;    // multisampled render twin (renderbuffer), 0 when none
    GLuint depthStencil = 0;  // depth-stencil renderbuffer, 0 when none
};

struct Buffer {
    GLuint name = 0;
    size_t size = 0;
};

struct Program {
    GLuint name = 0;
    GLint flipLocation = -1;
    float flipValue = 0.0f;  // last value written to the flip uniform
    std::vector<UniformInfo> uniforms;
};

struct InputLayout {
    std::vector<VertexElement> elements;
    int stride = 0;
};

struct ContextDriver;

struct DeviceState {
    bool ready = false;
    const ContextDriver* context = nullptr;  // the back end the context came from
    void* window = nullptr;                  // the native window, null when headless
    DeviceInfo info;
    GLenum firstError = GL_NO_ERROR;

    GLuint vao = 0;
    GLuint drawFbo = 0;
    GLuint readFbo = 0;
    GLuint resolveFbo = 0;
    GLuint samplers[kTextureStages] = {};
    unsigned enabledAttributes = 0;
    // What the vertex array's attribute pointers were last set to: a draw from the same buffer and
    // layout at another offset starts further into the buffer instead of setting them again.
    const InputLayout* boundLayout = nullptr;
    GLuint boundBuffer = 0;
    size_t boundBase = 0;
    Texture* offscreenBackBuffer = nullptr;  // the back buffer without a window
    Texture* borrowedBackBuffer = nullptr;   // a caller's texture standing in for it (UseAsBackBuffer)
    int swapInterval = -1;

    // The bound target: the window framebuffer is the only one drawn the GL way round.
    bool targetIsWindow = false;
    int targetWidth = 0, targetHeight = 0;
    int viewport[4] = {0, 0, 0, 0};
    int scissorRect[4] = {0, 0, 0, 0};

    BlendDesc blend;
    DepthStencilDesc depthStencil;
    int stencilRef = 0;
    RasterizerDesc rasterizer;
    bool pixelsDrawn = true;  // false: primitives and clears stop before rasterisation (a test seam)
};

DeviceState& Device();
// Counts a read-back of pixels that were never drawn (see UndrawnPixelReads).
extern int g_undrawnPixelReads;
inline void NoteRead() {
    if (!Device().pixelsDrawn) ++g_undrawnPixelReads;
}
// Records the first GL error so that TakeError can report it.
void NoteGLErrors();
// Context creation and release (GLContext.cpp).
bool CreateContext(void* nativeWindow, bool softwareOnly, std::string* failure);
void DestroyContext();
void WindowDrawableSize(int* width, int* height);
void SwapWindow(int syncInterval);
// Set up and tear down the objects the pipeline needs (GLPipeline.cpp).
void CreatePipelineObjects();
void ReleasePipelineObjects();
// Re-applies viewport and scissor after the target changed.
void ApplyViewportAndScissor();
// The headless back buffer: the caller's stand-in when there is one, else the device's own.
Texture* HeadlessBackBuffer();
// Fills a read framebuffer with the texture's level 0 and binds it for reading.
void BindForReading(Texture* texture);

}  // namespace host::gpu
