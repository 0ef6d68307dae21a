#pragma once
// The GPU device of the host layer: a small interface shaped like the calls the graphics back end
// makes (textures, buffers, shaders, input layouts, state descriptions, render targets, draw,
// present, read-back), implemented on OpenGL 3.3 core. No GL, EGL or SDL header is needed to use it.
//
// Coordinates are top-left everywhere: row 0 of a texture, of a render target and of a read-back is
// the top row, texture coordinate v = 0 samples the top row, and viewports and scissor rectangles
// are measured from the top-left corner of the bound target. Clip-space depth runs from 0 (near) to
// 1 (far). The layer hides GL's bottom-left origin and -1..1 depth range.
//
// Blend factors, comparisons, stencil operations, cull modes, filters and address modes are given
// with the numbers of the back end's own enumerations (blend 1 zero .. 11 source alpha saturated,
// 14, 15 blend factor; comparison 1 never .. 8 always; stencil 1 keep .. 8 decrement; cull 1 none,
// 2 front, 3 back; filter bits 0x10 min linear, 0x04 mag linear, 0x01 mip linear, 0x55
// anisotropic; address 1 wrap, 3 clamp) and translated at the GL call (GLEnums.h).

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace host::gpu {

struct Texture;
struct Buffer;
struct Program;
struct InputLayout;

// ---- device ----------------------------------------------------------------------------------

// Creates the GL context: on the window when one is given (host/window's native handle, or a
// window of GpuWindow.h, passed opaquely), else headless on Mesa's surfaceless platform. With
// softwareOnly the software rasteriser is asked for.
bool CreateDevice(void* nativeWindow, bool softwareOnly);
void DestroyDevice();
bool HasDevice();
bool HasWindow();
void* Window();

struct DeviceInfo {
    std::string renderer;
    std::string version;
    bool software = false;  // a software rasteriser (llvmpipe, softpipe, swrast)
    int maxTextureSize = 0;
    int maxSamples = 0;  // multisampled colour and depth-stencil targets
};
const DeviceInfo& Info();

// The first GL error since the last call, 0 when none. A lost context is reported as
// kResultDeviceRemoved.
constexpr uint32_t kResultDeviceRemoved = 0x887A0005u;
uint32_t TakeError();

// ---- the back buffer ("swap chain") ----------------------------------------------------------

// With a window the back buffer is the window's default framebuffer and follows its drawable size;
// headless it is an off-screen target of the given size.
void ResizeBackBuffer(int width, int height);
void GetBackBufferSize(int* width, int* height);
void Present(int syncInterval);
// Reads a rectangle of the back buffer (RGBA8, rows top to bottom) before it is presented.
bool ReadBackBuffer(int x, int y, int width, int height, void* out);
// Headless, a single-sample render-target texture of the back buffer's size can stand in for the
// back buffer, so that a frame drawn into it is presented without a copy. It stays the back buffer
// until it is released or the back buffer is resized; it is drawn into, sampled and read as before.
// False, and nothing changes, with a window or for any other texture.
bool UseAsBackBuffer(Texture* texture);
bool IsBackBuffer(const Texture* texture);

// ---- display and window (the window itself belongs to host/window) ---------------------------

struct DisplayMode {
    int width = 0, height = 0;
    int bitsPerPixel = 32;  // bytes per pixel × 8, so a 24-bit X visual reports 32
    int refreshRate = 0;    // 0 when unknown
};
bool GetDisplayMode(DisplayMode* mode);  // current mode of the window's display (or display 0)
bool GetDisplayBounds(int* width, int* height);
bool HasDisplayMode(int width, int height, int refreshRate, int bitsPerPixel);  // 0 or less: any
bool SetWindowFullscreen(bool on);
bool IsWindowFullscreen();
void SetWindowBordered(bool bordered);
void SetWindowClientSize(int width, int height);
void CentreWindow();
bool GetWindowPosition(int* x, int* y);
void SetWindowPosition(int x, int y);
bool WindowHasFocus();
void GetGlobalMouse(int* x, int* y);
void WarpGlobalMouse(int x, int y);

// ---- textures --------------------------------------------------------------------------------

enum class PixelFormat { Unknown, RGBA8, R16F, R32F, RGB565, BC1, BC2, BC3 };

struct TextureDesc {
    int width = 0, height = 0;
    PixelFormat format = PixelFormat::RGBA8;
    int levels = 1;
    bool renderTarget = false;
    bool depthStencil = false;  // a 24-bit depth, 8-bit stencil buffer beside a render target
    int samples = 0;            // above 1: rendering goes to a multisampled twin, resolved on demand
};

// Null when the description is invalid, or when the device has no memory for the texture (its
// colour, multisampled twin or depth-stencil buffer).
Texture* CreateTexture(const TextureDesc& desc);
void ReleaseTexture(Texture* texture);
const TextureDesc& Describe(const Texture* texture);
int BytesPerPixel(PixelFormat format);
// Uploads a rectangle of one level; rowPitch is in bytes.
void UploadTexture(Texture* texture, int level, int x, int y, int width, int height, const void* data, int rowPitch);
// Copies multisampled content into the texture.
void ResolveTexture(Texture* texture);
// Reads a rectangle of level 0 into out (RGBA8, rows top to bottom, outRowPitch bytes apart).
bool ReadTexture(Texture* texture, int x, int y, int width, int height, void* out, int outRowPitch);

// ---- buffers, shaders, input layouts ---------------------------------------------------------

Buffer* CreateBuffer(size_t bytes, bool dynamic, const void* initial);
void UpdateBuffer(Buffer* buffer, size_t offset, size_t bytes, const void* data);
void ReleaseBuffer(Buffer* buffer);
size_t BufferSize(const Buffer* buffer);

// Compiles and links a program from GLSL text (version line included). Attribute i of the list is
// bound to location i. On failure returns null and fills log; failedStage (when given) becomes 0 when
// the vertex text did not compile, 1 when the pixel text did not, 2 when the two did not link.
Program* CreateProgram(const char* vertexSource, const char* pixelSource, const std::vector<std::string>& attributes,
                       std::string* log, int* failedStage = nullptr);
void ReleaseProgram(Program* program);
struct UniformInfo {
    std::string name;  // without a trailing "[0]"
    int location = -1;
    unsigned type = 0;  // the GL type, for callers that check sampler and matrix kinds
    int arraySize = 1;
    bool array = false;  // declared as an array (GL names it with a trailing "[0]")
    bool sampler = false;
    // The value's shape: components of a vector (1..4), or a matrix of matrixSide columns (2..4,
    // and components equal to it) of matrixRows rows each (equal to matrixSide when square);
    // integer covers int, unsigned and bool kinds, and unsignedInteger marks the unsigned ones,
    // which only the unsigned setter reaches.
    int components = 1;
    int matrixSide = 0;
    int matrixRows = 0;
    bool integer = false;
    bool unsignedInteger = false;
};
const std::vector<UniformInfo>& Uniforms(const Program* program);
int UniformLocation(const Program* program, const char* name);
// Uniform writes go to the program's own storage and stay with it.
void SetUniformFloats(Program* program, int location, int components, int count, const float* values);
void SetUniformInts(Program* program, int location, int components, int count, const int32_t* values);
void SetUniformUints(Program* program, int location, int components, int count, const uint32_t* values);
// Matrices of `side` columns (4 unless given) and `rows` rows (0: as many as columns), each given
// as its columns one after another (the rows of the transposed matrix).
void SetUniformMatrices(Program* program, int location, int count, const float* rowMajor, int side = 4, int rows = 0);

enum class ElementType { Float, UByteNormalised, UByte };
struct VertexElement {
    int location = 0;
    int components = 4;
    ElementType type = ElementType::Float;
    int offset = 0;
};
InputLayout* CreateInputLayout(const std::vector<VertexElement>& elements, int stride);
void ReleaseInputLayout(InputLayout* layout);

// ---- state descriptions ----------------------------------------------------------------------

struct BlendDesc {
    bool enable = false;
    int srcColour = 2, dstColour = 1, srcAlpha = 2, dstAlpha = 1;
    unsigned writeMask = 15;  // bit 0 red, 1 green, 2 blue, 3 alpha
};
struct DepthStencilDesc {
    bool depthEnable = true;
    bool depthWrite = true;
    int depthFunc = 2;  // less
    bool stencilEnable = false;
    uint8_t readMask = 0xFF, writeMask = 0xFF;
    int failOp = 1, depthFailOp = 1, passOp = 1, stencilFunc = 8;
};
struct RasterizerDesc {
    bool wireframe = false;
    int cull = 3;                // 1 none, 2 front, 3 back
    bool frontClockwise = true;  // as seen on the top-left target
    bool scissor = false;
};
struct SamplerDesc {
    unsigned filter = 0x15;  // min, mag, mip linear
    int addressU = 1, addressV = 1, addressW = 1;
    float mipLodBias = 0.0f;
    unsigned maxAnisotropy = 1;
    float minLod = 0.0f, maxLod = 1000.0f;
};

void SetBlendState(const BlendDesc& desc);
void SetDepthStencilState(const DepthStencilDesc& desc, int stencilRef);
void SetRasterizerState(const RasterizerDesc& desc);
void SetSamplerState(int stage, const SamplerDesc& desc);
void SetTexture(int stage, Texture* texture);  // null unbinds
constexpr int kTextureStages = 8;

// ---- render targets, viewport, clear ---------------------------------------------------------

constexpr int kMaxColourTargets = 4;
// Binds up to four colour targets and the depth-stencil buffer of depthSource (null: none). With
// no colour target and no depth buffer the back buffer is bound.
void SetRenderTargets(Texture* const colours[kMaxColourTargets], Texture* depthSource);
void SetViewport(int x, int y, int width, int height);
void SetScissor(int x, int y, int width, int height);

struct ClearRequest {
    bool colour = false;
    float rgba[4] = {0, 0, 0, 0};
    bool depth = false;
    float depthValue = 1.0f;
    bool stencil = false;
    int stencilValue = 0;
    bool withinScissor = false;  // false: the whole target, whatever the scissor rectangle
};
// Clears the bound targets with every colour channel, depth and stencil writable; the current
// write masks are left as they were.
void Clear(const ClearRequest& request);

// ---- drawing ---------------------------------------------------------------------------------

enum class Primitive { PointList = 1, LineList, LineStrip, TriangleList, TriangleStrip, TriangleFan };
void Draw(Program* program, InputLayout* layout, Buffer* vertices, size_t byteOffset, Primitive primitive,
          int firstVertex, int vertexCount);
void DrawIndexed(Program* program, InputLayout* layout, Buffer* vertices, size_t byteOffset, Buffer* indices,
                 bool indices32, Primitive primitive, int firstIndex, int indexCount);
void Flush();

// For tests that check what a run does rather than what it shows: with pixels off, every draw and
// clear still goes through the driver's pipeline but stops before rasterisation, so no fragment is
// computed and the targets keep what they held. On by default and whenever a device is made.
void SetPixelsDrawn(bool on);
bool PixelsDrawn();
// Read-backs made while pixels were off, over the program's life: they read what was never drawn,
// so a test that turned pixels off checks that this did not grow.
int UndrawnPixelReads();

}  // namespace host::gpu
