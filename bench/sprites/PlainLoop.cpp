/*
 * Draws a tiled background and a list of sprites as textured quads, first into a surface of the
 * room's size and from there to the back buffer. Create has to succeed before DrawFrame, because
 * it makes the surface, the copy quad and the tile count that sizes the vertex array. DrawFrame
 * rebuilds that array on each call, with WriteQuad filling six vertices a quad. Release drops the
 * GPU objects made here but leaves the page texture, which belongs to whoever filled the setup.
 */
#include "bench/sprites/PlainLoop.h"

#include <cstdint>

#include "host/gpu/Gpu.h"

namespace {

constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr float kDepth = 0.5f;

}  // namespace

bool PlainScene::Create(const PlainSceneSetup& setup, std::string* error) {
    setup_ = setup;
    host::gpu::TextureDesc desc;
    desc.width = setup.roomWidth;
    desc.height = setup.roomHeight;
    desc.renderTarget = true;
    surface_ = host::gpu::CreateTexture(desc);
    if (!gl_.Create(error)) return false;
    // The copy to the back buffer: the surface over the whole target.
    int backWidth = 0, backHeight = 0;
    host::gpu::GetBackBufferSize(&backWidth, &backHeight);
    const float w = static_cast<float>(backWidth), h = static_cast<float>(backHeight);
    // Texture coordinates run over the whole surface while positions are back buffer pixels, so
    // the copy stretches when the two sizes differ.
    const PlainVertex copy[6] = {{0, 0, kWhite, 0, 0, kDepth}, {1, 0, kWhite, w, 0, kDepth},
                                 {1, 1, kWhite, w, h, kDepth}, {1, 1, kWhite, w, h, kDepth},
                                 {0, 1, kWhite, 0, h, kDepth}, {0, 0, kWhite, 0, 0, kDepth}};
    copyQuad_ = host::gpu::CreateBuffer(sizeof copy, false, copy);
    const PlainImage& b = setup.background;
    // Both divisions round up so that partly visible tiles count: a 1280x720 room with 64x64 tiles
    // needs 20 * 12 = 240 quads. An image without area gives 0, which turns the background off.
    backgroundQuads_ = b.width > 0 && b.height > 0 ? ((setup.roomWidth + b.width - 1) / b.width) *
                                                         ((setup.roomHeight + b.height - 1) / b.height)
                                                   : 0;
    if (!surface_ || !copyQuad_) {
        if (error && error->empty()) *error = "the plain loop could not make its GPU objects";
        return false;
    }
    return true;
}

// Two triangles share the diagonal from top left to bottom right. The casts keep the divisions
// from truncating: an image at x 64, 16 wide, on a 256 pixel page runs from u 0.25 to 0.3125.
void PlainScene::WriteQuad(PlainVertex* at, float x, float y, const PlainImage& image) const {
    const float u0 = static_cast<float>(image.x) / setup_.pageWidth;
    const float v0 = static_cast<float>(image.y) / setup_.pageHeight;
    const float u1 = static_cast<float>(image.x + image.width) / setup_.pageWidth;
    const float v1 = static_cast<float>(image.y + image.height) / setup_.pageHeight;
    const float x1 = x + image.width, y1 = y + image.height;
    at[0] = {u0, v0, kWhite, x, y, kDepth};
    at[1] = {u1, v0, kWhite, x1, y, kDepth};
    at[2] = {u1, v1, kWhite, x1, y1, kDepth};
    at[3] = {u1, v1, kWhite, x1, y1, kDepth};
    at[4] = {u0, v1, kWhite, x, y1, kDepth};
    at[5] = {u0, v0, kWhite, x, y, kDepth};
}

void PlainScene::DrawFrame(const std::vector<PlainSprite>& sprites) {
    // The vertices: the background's tiles, then the sprites in drawing order.
    const size_t quads = static_cast<size_t>(backgroundQuads_) + sprites.size();
    // The size must match what the loops below write, as they go through a raw pointer without a
    // bounds check. The pointer is taken after the resize because that may move the storage.
    vertices_.resize(quads * 6);
    PlainVertex* v = vertices_.data();
    const PlainImage& b = setup_.background;
    // The quad count is tested first because a background of zero height would never advance y.
    for (int y = 0; backgroundQuads_ > 0 && y < setup_.roomHeight; y += b.height) {
        for (int x = 0; x < setup_.roomWidth; x += b.width, v += 6) {
            WriteQuad(v, static_cast<float>(x), static_cast<float>(y), b);
        }
    }
    const int frames = static_cast<int>(setup_.spriteFrames.size());
    for (const PlainSprite& s : sprites) {
        // Subtracting the origin turns the sprite's position into its top left corner: x 100 with
        // origin 8 starts at 92. With sprites to draw, spriteFrames must not be empty, and s.frame
        // must not be negative.
        WriteQuad(v, s.x - setup_.originX, s.y - setup_.originY, setup_.spriteFrames[s.frame % frames]);
        v += 6;
    }

    // Into the surface: cleared to the room's colour, sprites blended over the background.
    host::gpu::Texture* targets[host::gpu::kMaxColourTargets] = {surface_};
    host::gpu::SetRenderTargets(targets, nullptr);
    host::gpu::SetViewport(0, 0, setup_.roomWidth, setup_.roomHeight);
    host::gpu::RasterizerDesc raster;
    raster.cull = 1;
    host::gpu::SetRasterizerState(raster);
    host::gpu::DepthStencilDesc depth;
    // All vertices share one depth, so the order in the array decides what lies on top.
    depth.depthEnable = false;
    depth.depthWrite = false;
    host::gpu::SetDepthStencilState(depth, 0);
    host::gpu::ClearRequest clear;
    clear.colour = true;
    // Red is the low byte: 0x204080 clears to red 128/255, green 64/255 and blue 32/255.
    clear.rgba[0] = static_cast<float>(setup_.roomColour & 0xFF) / 255.0f;
    clear.rgba[1] = static_cast<float>((setup_.roomColour >> 8) & 0xFF) / 255.0f;
    clear.rgba[2] = static_cast<float>((setup_.roomColour >> 16) & 0xFF) / 255.0f;
    clear.rgba[3] = 1.0f;
    host::gpu::Clear(clear);
    host::gpu::BlendDesc blend;
    blend.enable = true;
    blend.srcColour = blend.srcAlpha = 5;  // source alpha
    blend.dstColour = blend.dstAlpha = 6;  // one minus source alpha
    host::gpu::SetBlendState(blend);
    host::gpu::SamplerDesc sampler;
    sampler.filter = 0;  // nearest texel, as the room draws
    host::gpu::SetSamplerState(0, sampler);
    host::gpu::SetTexture(0, setup_.page);
    gl_.SetPixelProjection(setup_.roomWidth, setup_.roomHeight);
    gl_.Draw(vertices_.data(), vertices_.size());

    // The surface to the back buffer, replacing what is there.
    host::gpu::Texture* none[host::gpu::kMaxColourTargets] = {};
    host::gpu::SetRenderTargets(none, nullptr);
    int backWidth = 0, backHeight = 0;
    host::gpu::GetBackBufferSize(&backWidth, &backHeight);
    host::gpu::SetViewport(0, 0, backWidth, backHeight);
    // Blending has lowered the surface's alpha under translucent sprites: at alpha 0.5 it becomes
    // 0.5 * 0.5 + 1 * 0.5 = 0.75. Copying with blending on would let the old back buffer show
    // through there.
    host::gpu::SetBlendState(host::gpu::BlendDesc{});
    host::gpu::SetTexture(0, surface_);
    gl_.SetPixelProjection(backWidth, backHeight);
    gl_.DrawBuffer(copyQuad_, 6);
    // Unbinds the surface so that it is not still a texture source when the next frame makes it
    // the render target.
    host::gpu::SetTexture(0, nullptr);
    host::gpu::Present(0);
}

void PlainScene::Release() {
    gl_.Release();
    host::gpu::ReleaseBuffer(copyQuad_);
    host::gpu::ReleaseTexture(surface_);
    copyQuad_ = nullptr;
    surface_ = nullptr;
}
