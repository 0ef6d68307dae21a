#pragma once
// The sprite scene drawn the way a hand-written GL program would draw it: the room's tiled
// background and every sprite written into one vertex buffer and drawn with one call into a
// surface of the room's size, then that surface copied to the back buffer and presented. It uses
// the host layer's GPU device directly, none of the runner's drawing.

#include <string>
#include <vector>

#include "bench/support/PlainGL.h"

namespace host::gpu {
struct Texture;
struct Buffer;
}  // namespace host::gpu

// A region of a texture page, in pixels of the page.
struct PlainImage {
    int x = 0, y = 0, width = 0, height = 0;
};

struct PlainSceneSetup {
    int roomWidth = 0, roomHeight = 0;
    uint32_t roomColour = 0;  // 0xBBGGRR
    host::gpu::Texture* page = nullptr;
    int pageWidth = 0, pageHeight = 0;
    PlainImage background;                 // tiled over the whole room
    std::vector<PlainImage> spriteFrames;  // the moving sprite's animation
    float originX = 0, originY = 0;
};

// One sprite of a frame: its position and animation frame.
struct PlainSprite {
    float x, y;
    int frame;
};

class PlainScene {
public:
    bool Create(const PlainSceneSetup& setup, std::string* error);
    // Draws and presents one frame of the scene.
    void DrawFrame(const std::vector<PlainSprite>& sprites);
    void Release();

private:
    void WriteQuad(PlainVertex* at, float x, float y, const PlainImage& image) const;

    PlainSceneSetup setup_;
    host::gpu::Texture* surface_ = nullptr;
    PlainGL gl_;
    host::gpu::Buffer* copyQuad_ = nullptr;
    std::vector<PlainVertex> vertices_;
    int backgroundQuads_ = 0;
};
