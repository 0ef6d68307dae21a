// A frame of room drawing: the order of the draw events through the views, the port scale and the
// kept aspect ratio, legacy view following, a surface target left set by a script, and a small room
// drawn on a headless device compared with a golden image.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Files/Base/InputState.h"
#include "Files/Code/ValueConvert.h"
#include "Files/Graphics/Shapes.h"
#include "Files/Graphics/Window/Window.h"
#include "Files/Graphics_API/Device/Graphics_DisplayM.h"
#include "Files/Room/RoomDrawTesting.h"
#include "Files/Image/Image.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Variable/Variable_BuiltIn.h"
#include "tests/support/Fixtures.h"
#include "tests/support/GoldenImage.h"
#include "tests/e2e/DataGame.h"
#include "Files/Runner/Modules.h"

namespace {

RoomViewRecord Port(int x, int y, int width, int height) {
    return RoomViewRecord{1, 0, 0, width, height, x, y, width, height, 32, 32, -1, -1, -1};
}

class RoomDrawing : public RoomDrawWorld {
protected:
    // Object 0 has every draw-kind event, object 1 only a draw event; each records itself.
    void DeclareRecordingObjects() {
        CObject* all = Declare(0, "obj_all");
        const int32_t subtypes[8] = {DRAW_EVENT_PRE,  DRAW_EVENT_BEGIN,     DRAW_EVENT_DRAW, DRAW_EVENT_END,
                                     DRAW_EVENT_POST, DRAW_EVENT_GUI_BEGIN, DRAW_EVENT_GUI,  DRAW_EVENT_GUI_END};
        const char* names[8] = {"pre", "begin", "draw", "end", "post", "guibegin", "gui", "guiend"};
        for (int i = 0; i < 8; ++i) {
            all->AddEvent(EVENT_DRAW, subtypes[i], i);
            BodyOf(i) = [this, name = names[i]](CInstance* self, CInstance*) {
                log.push_back(std::string(name) + std::to_string(self->id % 100));
            };
        }
        Declare(1, "obj_draw")->AddEvent(EVENT_DRAW, DRAW_EVENT_DRAW, 2);
        Complete();
    }

    // A room with a deep layer holding instance 1 (object 1) and a near one holding instance 2
    // (object 0).
    int32_t LayeredRoom(std::vector<RoomViewRecord> views) {
        RoomChunkRecord record =
            Record("rm", {Placement(100001, 1, 8, 8), Placement(100002, 0, 24, 24)},
                   {InstanceLayer(1, "far", 100, {100001}), InstanceLayer(2, "near", 0, {100002})});
        record.width = kScreenWidth;
        record.height = kScreenHeight;
        record.views = std::move(views);
        record.flags = record.views.empty() ? 0 : 1;
        return AddRoom(record);
    }

    std::vector<std::string> log;
};

TEST_F(RoomDrawing, EventsRunInTheFrameOrderThroughEveryVisibleView) {
    DeclareRecordingObjects();
    Room_Start(LayeredRoom({Port(0, 0, 80, 120), Port(80, 0, 80, 120)}), false);
    log.clear();
    DrawRoom();
    const std::vector<std::string> view = {"begin2", "draw1", "draw2", "end2"};
    std::vector<std::string> expected = {"pre2"};
    for (int i = 0; i < 2; ++i) expected.insert(expected.end(), view.begin(), view.end());
    expected.insert(expected.end(), {"post2", "guibegin2", "gui2", "guiend2"});
    EXPECT_EQ(log, expected);

    // With views enabled and none visible, nothing of the room is drawn but the window events run.
    Room_Current()->views[0].visible = Room_Current()->views[1].visible = false;
    log.clear();
    DrawRoom();
    EXPECT_EQ(log, (std::vector<std::string>{"pre2", "post2", "guibegin2", "gui2", "guiend2"}));
}

// Scripts read view_current as the view being drawn, and 0 outside the drawing of views.
TEST_F(RoomDrawing, ViewCurrentIsTheViewBeingDrawnAndZeroOutside) {
    Variable_InitBuiltins(Runner_Modules());
    auto viewCurrent = [](CInstance* self) {
        ScriptValue value;
        Variable_GetValue(self, Variable_FindBuiltin("view_current"), ARRAY_INDEX_NONE, &value);
        return value.IsUndefined() ? -1.0 : ScriptValue_ToReal(value);
    };
    std::vector<double> seen;
    for (int object = 0; object < 2; ++object) {
        Declare(object, object == 0 ? "obj_near" : "obj_far")->AddEvent(EVENT_DRAW, DRAW_EVENT_DRAW, 0);
    }
    BodyOf(0) = [&](CInstance* self, CInstance*) { seen.push_back(viewCurrent(self)); };
    Complete();
    Room_Start(LayeredRoom({Port(0, 0, 80, 120), Port(80, 0, 80, 120)}), false);
    DrawRoom();
    EXPECT_EQ(seen, (std::vector<double>{0, 0, 1, 1}));
    EXPECT_EQ(viewCurrent(nullptr), 0);
}

TEST_F(RoomDrawing, PortsSideBySideOnAWideSurfaceScaleByTwo) {
    Declare(0, "obj");
    Complete();
    Room_Start(LayeredRoom({Port(0, 0, 320, 240), Port(320, 0, 320, 240)}), false);
    g_AppSurface.width = 1280;
    g_AppSurface.height = 480;
    Room_UpdateViews();
    EXPECT_FLOAT_EQ(g_RoomDraw.portScaleX, 2.0f);
    EXPECT_FLOAT_EQ(g_RoomDraw.portScaleY, 2.0f);
}

TEST(AppSurfaceAspect, KeepingTheAspectCentresTheSurface) {
    struct Case {
        float surfaceWidth, surfaceHeight, windowWidth, windowHeight;
        float x, y, width, height;
    };
    const Case cases[] = {
        {640, 480, 1920, 1080, 240, 0, 1440, 1080},  // wider window: bars left and right
        {640, 480, 640, 960, 0, 240, 640, 480},      // taller window: bars above and below
        {640, 480, 1280, 960, 0, 0, 1280, 960},      // same shape: the whole window
    };
    for (const Case& c : cases) {
        float x = 0, y = 0, w = c.windowWidth, h = c.windowHeight;
        AppSurface_KeepAspect(c.surfaceWidth, c.surfaceHeight, &x, &y, &w, &h);
        EXPECT_FLOAT_EQ(x, c.x) << c.windowWidth << "x" << c.windowHeight;
        EXPECT_FLOAT_EQ(y, c.y);
        EXPECT_FLOAT_EQ(w, c.width);
        EXPECT_FLOAT_EQ(h, c.height);
    }
}

TEST_F(RoomDrawing, LegacyViewsFollowTheirObjectWithinBordersAndSpeed) {
    Declare(0, "obj");
    Complete();
    RoomChunkRecord record = Record("rm", {Placement(100001, 0, 500, 100)});
    record.width = 2000;
    record.height = 480;
    record.flags = 1;
    record.views.push_back(Port(0, 0, 300, 240));
    Room_Start(AddRoom(record), false);
    GR_D3D_SetNewerModel(false);
    RoomView& view = Room_Current()->views[0];
    view.followObject = 0;
    struct Case {
        int32_t border, speed;
        float viewX, expectedX;
    };
    const Case cases[] = {
        {200, -1, 0, 350},     // border wider than half the view: centred on the object
        {100, -1, 0, 300},     // object past the right border: the view moves to keep 100 pixels
        {100, -1, 300, 300},   // already inside the borders: unchanged
        {100, 4, 0, 4},        // at most 4 pixels a frame
        {100, -1, 1900, 400},  // moving left to keep the object 100 pixels from the left edge
    };
    for (const Case& c : cases) {
        view.borderX = c.border;
        view.speedX = c.speed;
        view.viewX = c.viewX;
        Room_UpdateViews();
        EXPECT_FLOAT_EQ(view.viewX, c.expectedX) << "border " << c.border << " speed " << c.speed;
    }
    // A view wider than the room ends at a negative x.
    view.viewWidth = 2500;
    view.borderX = 0;
    Room_UpdateViews();
    EXPECT_FLOAT_EQ(view.viewX, -500);
}

TEST_F(RoomDrawing, ASurfaceTargetLeftSetSkipsTheWindowPassesOfThatFrame) {
    CObject* object = Declare(0, "obj");
    object->AddEvent(EVENT_DRAW, DRAW_EVENT_DRAW, 0);
    object->AddEvent(EVENT_DRAW, DRAW_EVENT_GUI, 1);
    Complete();
    RoomChunkRecord record = Record("rm", {Placement(100001, 0)}, {InstanceLayer(1, "inst", 0, {100001})});
    record.width = kScreenWidth;
    record.height = kScreenHeight;
    record.colour = 0x0000FF;  // red
    record.showColour = true;
    Room_Start(AddRoom(record), false);
    const int marker = MakeSprite(20, 20, Solid(20, 20, kBluePixel));
    g_RoomDraw.cursorSprite = MakeSprite(4, 4, Solid(4, 4, kGreenPixel));
    g_Input.deviceX[0] = g_Input.deviceY[0] = 10;  // the window's mouse
    const int surface = Surface_Create(16, 16, -1);
    bool leaveTargetSet = true;
    int guiRuns = 0;
    BodyOf(0) = [&](CInstance*, CInstance*) {
        if (leaveTargetSet) Surface_SetTargetExt(0, surface);
    };
    BodyOf(1) = [&](CInstance*, CInstance*) {
        ++guiRuns;
        Sprite_Data(marker)->Draw(0, 10, 10, 1, 1, 0, 0xFFFFFF, 1);
    };

    DrawRoom();
    EXPECT_NE(g_LastError.find("Unbalanced surface stack. You MUST use surface_reset_target() for each set."),
              std::string::npos);
    EXPECT_EQ(guiRuns, 0);
    while (g_Surfaces.stackCount > 0) Surface_ResetTarget();
    std::vector<uint32_t> screen = Screen();
    EXPECT_EQ(At(screen, 100, 100), kBlackPixel) << "the application surface was drawn";
    EXPECT_EQ(At(screen, 11, 11), kBlackPixel) << "the cursor was drawn";

    // Balanced: the surface, then the GUI over it, then the cursor over the GUI.
    leaveTargetSet = false;
    g_LastError.clear();
    Draw_Clear(kBlackPixel);
    DrawRoom();
    EXPECT_EQ(g_LastError, "");
    EXPECT_EQ(guiRuns, 1);
    screen = Screen();
    EXPECT_EQ(At(screen, 100, 100), kRedPixel);
    EXPECT_EQ(At(screen, 25, 25), kBluePixel);
    EXPECT_EQ(At(screen, 11, 11), kGreenPixel);
    g_Input.deviceX[0] = g_Input.deviceY[0] = 0;
}

// The device goes in the pre-draw event and comes back in the post-draw event: the switches to the
// application surface and to a view's surface fail, and the frame resets no target it never set.
TEST_F(RoomDrawing, AFailedSwitchToASurfaceIsNotResetAfterwards) {
    CObject* object = Declare(0, "obj");
    object->AddEvent(EVENT_DRAW, DRAW_EVENT_PRE, 0);
    object->AddEvent(EVENT_DRAW, DRAW_EVENT_POST, 1);
    object->AddEvent(EVENT_DRAW, DRAW_EVENT_GUI, 2);
    Complete();
    int guiRuns = 0;
    BodyOf(0) = [](CInstance*, CInstance*) { g_D3DDisplay.hasDevice = false; };
    BodyOf(1) = [](CInstance*, CInstance*) { g_D3DDisplay.hasDevice = true; };
    BodyOf(2) = [&](CInstance*, CInstance*) { ++guiRuns; };
    for (const bool viewSurface : {false, true}) {
        SCOPED_TRACE(viewSurface ? "a view drawn to a surface" : "the whole room");
        RoomChunkRecord record = Record("rm", {Placement(100001, 0)}, {InstanceLayer(1, "inst", 0, {100001})});
        record.width = kScreenWidth;
        record.height = kScreenHeight;
        if (viewSurface) {
            record.views = {Port(0, 0, kScreenWidth, kScreenHeight)};
            record.flags = 1;
        }
        Room_Start(AddRoom(record), false);
        if (viewSurface) Room_Current()->views[0].surfaceId = Surface_Create(16, 16, -1);
        ASSERT_TRUE(g_AppSurface.enabled);
        g_LastError.clear();
        guiRuns = 0;
        DrawRoom();
        EXPECT_EQ(g_LastError, "");
        EXPECT_EQ(g_Surfaces.stackCount, 0);
        EXPECT_EQ(guiRuns, 1);
        // The next frame with the device draws through the application surface again.
        BodyOf(0) = nullptr;
        DrawRoom();
        EXPECT_EQ(g_LastError, "");
        EXPECT_TRUE(g_AppSurface.inUse);
        EXPECT_EQ(guiRuns, 2);
        BodyOf(0) = [](CInstance*, CInstance*) { g_D3DDisplay.hasDevice = false; };
    }
}

// A background, a tile layer and two sprites at different depths, compared with a golden image
// (RUNNER_UPDATE_GOLDEN=1 writes it anew).
// The window's colour clear is left out where the application surface's copy covers the whole
// window: the frame's pixels are the same either way. The window starts blue each frame; the room
// shows red, the window colour is green.
TEST_F(RoomDrawing, TheWindowShowsTheSurfaceAndTheWindowColourOnlyBesideIt) {
    Declare(0, "obj");
    Complete();
    RoomChunkRecord record = Record("rm", {Placement(100001, 0)}, {InstanceLayer(1, "inst", 0, {100001})});
    record.width = kScreenWidth;
    record.height = kScreenHeight;
    record.colour = 0x0000FF;
    record.showColour = true;
    Room_Start(AddRoom(record), false);
    Room_Current()->clearDisplayBuffer = true;
    g_Window.colour = 0x00FF00;

    struct Case {
        const char* name;
        int surfaceWidth;
        bool keepAspect, drawSurface;
        uint32_t centre, side;  // at the window's centre and at its left and right edges
    };
    const Case cases[] = {
        {"surface over the whole window", kScreenWidth, true, true, kRedPixel, kRedPixel},
        {"stretched over the whole window", kScreenWidth / 2, false, true, kRedPixel, kRedPixel},
        {"narrower, aspect kept: bars", kScreenWidth / 2, true, true, kRedPixel, kGreenPixel},
        {"the surface is not drawn", kScreenWidth, false, false, kGreenPixel, kGreenPixel},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Surface_FreeAll();
        g_Surfaces = SurfaceState{};
        g_AppSurface = AppSurfaceInfo{};
        g_AppSurface.enabled = g_AppSurface.inUse = true;
        g_AppSurface.width = c.surfaceWidth;
        g_AppSurface.height = kScreenHeight;
        g_AppSurface.keepAspect = c.keepAspect;
        g_RoomDraw.drawApplicationSurface = c.drawSurface;
        for (int frame = 0; frame < 2; ++frame) {
            Draw_Clear(kBluePixel);
            VertexBuilder_Flush();
            DrawRoom();
            const std::vector<uint32_t> screen = Screen();
            EXPECT_EQ(At(screen, kScreenWidth / 2, kScreenHeight / 2), c.centre);
            EXPECT_EQ(At(screen, 0, kScreenHeight / 2), c.side);
            EXPECT_EQ(At(screen, kScreenWidth - 1, kScreenHeight - 1), c.side);
        }
    }
    g_RoomDraw.drawApplicationSurface = true;
}

// The application surface's depth and stencil clear is left out while nothing has used them since
// the last one; a frame whose draws write depth gets it again before the next frame.
TEST_F(RoomDrawing, DepthWrittenInOneFrameIsClearedBeforeTheNext) {
    GR_D3D_SetNewerModel(true);
    g_SurfaceDepthEnabled = true;
    CObject* object = Declare(0, "obj");
    object->AddEvent(EVENT_DRAW, DRAW_EVENT_DRAW, 0);
    Complete();
    // Frames that test depth draw a square at the given depth with the depth test and writes on.
    float squareDepth = 0;
    bool testDepth = false;
    uint32_t squareColour = 0;
    BodyOf(0) = [&](CInstance*, CInstance*) {
        if (!testDepth) return;
        StateManager_SetRenderState(RS_ZTestEnable, 1);
        StateManager_SetRenderState(RS_ZWriteEnable, 1);
        GR_SetDepth(squareDepth);
        Draw_SetColour(squareColour);
        Draw_Rectangle(40, 40, 80, 80, false);
        VertexBuilder_Flush();
        StateManager_SetRenderState(RS_ZTestEnable, 0);
        StateManager_SetRenderState(RS_ZWriteEnable, 0);
    };
    RoomChunkRecord record = Record("rm", {Placement(100001, 0)}, {InstanceLayer(1, "inst", 0, {100001})});
    record.width = kScreenWidth;
    record.height = kScreenHeight;
    record.colour = 0x0000FF;
    record.showColour = true;
    Room_Start(AddRoom(record), false);
    g_AppSurface.enabled = g_AppSurface.inUse = true;
    g_RoomDraw.drawApplicationSurface = true;

    struct Frame {
        bool testDepth;
        float depth;
        uint32_t colour, expected;  // at the square's centre
    };
    // A near square, frames without depth, then a far square: it passes only against a cleared
    // buffer.
    const Frame frames[] = {{true, -100, 0x00FF00, kGreenPixel},
                            {false, 0, 0, kRedPixel},
                            {false, 0, 0, kRedPixel},
                            {true, 100, 0xFF0000, kBluePixel},
                            {true, 200, 0x00FF00, kGreenPixel}};
    for (const Frame& f : frames) {
        testDepth = f.testDepth;
        squareDepth = f.depth;
        squareColour = f.colour;
        DrawRoom();
        EXPECT_EQ(At(Screen(), 60, 60), f.expected) << "square at depth " << f.depth;
    }
    GR_D3D_SetNewerModel(false);
}

// A frame that clears a surface of its own besides the application surface (a light map, say):
// each one's depth clear is left out while nothing has used depth since its last one, however the
// two clears alternate and whatever other surface is remade meanwhile, and comes back after a draw
// that wrote depth, a clear of part of it, or when the surface itself was remade.
TEST_F(RoomDrawing, SurfacesClearedInTurnEachKeepTheirDepthClear) {
    GR_D3D_SetNewerModel(true);
    g_SurfaceDepthEnabled = true;
    CObject* object = Declare(0, "obj");
    object->AddEvent(EVENT_DRAW, DRAW_EVENT_DRAW, 0);
    Complete();
    const int own = Surface_Create(kScreenWidth, kScreenHeight, -1);
    const int other = Surface_Create(kScreenWidth, kScreenHeight, -1);
    ASSERT_GE(own, 0);
    ASSERT_GE(other, 0);
    enum Remade { None, Other, Own };
    struct Frame {
        Remade remade;         // surface_resize to the size it has, before the surface is cleared
        bool clearWasLeftOut;  // the surface's depth known clear before its clear
        bool partClear;        // after the whole clear, depth 0 over the left half (draws there fail)
        bool square;           // a square at `depth` with the depth test and writes on
        float depth;
        uint32_t colour, expected;  // at the square's centre
    };
    Frame current{};
    bool knownClearBeforeClear = false;
    BodyOf(0) = [&](CInstance*, CInstance*) {
        if (current.remade != None)
            ASSERT_TRUE(Surface_Resize(current.remade == Own ? own : other, kScreenWidth, kScreenHeight));
        ASSERT_TRUE(Surface_SetTargetExt(0, own));
        knownClearBeforeClear = GR_D3D_DepthStencilIsClear();
        Draw_Clear(0xFF0000FFu);
        if (current.partClear) {
            int x, y, w, h;
            GR_D3D_GetViewport(&x, &y, &w, &h);
            GR_D3D_SetViewport(0, 0, kScreenWidth / 2, kScreenHeight);
            GR_D3D_Clear(0, 0.0f, 0, 2);
            GR_D3D_SetViewport(x, y, w, h);
        }
        if (current.square) {
            StateManager_SetRenderState(RS_ZTestEnable, 1);
            StateManager_SetRenderState(RS_ZWriteEnable, 1);
            GR_SetDepth(current.depth);
            Draw_SetColour(current.colour);
            Draw_Rectangle(20, 40, 80, 80, false);
            VertexBuilder_Flush();
            StateManager_SetRenderState(RS_ZTestEnable, 0);
            StateManager_SetRenderState(RS_ZWriteEnable, 0);
        }
        Surface_ResetTarget();
    };
    RoomChunkRecord record = Record("rm", {Placement(100001, 0)}, {InstanceLayer(1, "inst", 0, {100001})});
    record.width = kScreenWidth;
    record.height = kScreenHeight;
    record.colour = 0x0000FF;
    record.showColour = true;
    Room_Start(AddRoom(record), false);
    g_AppSurface.enabled = g_AppSurface.inUse = true;
    g_RoomDraw.drawApplicationSurface = true;

    // Each far square passes its depth test only against a cleared buffer.
    const Frame frames[] = {
        {None, false, false, true, -100, 0x00FF00, kGreenPixel},  // near: writes depth
        {None, false, false, false, 0, 0, kRedPixel},             // clear after the draw: done
        {None, true, false, false, 0, 0, kRedPixel},              // nothing drew depth: left out
        {None, true, false, true, 100, 0xFF0000, kBluePixel},     // far, against the clear left out
        {None, false, false, true, 200, 0x00FF00, kGreenPixel},   // farther: the clear came back
        {None, false, true, false, 0, 0, kRedPixel},              // half cleared to depth 0
        {None, false, false, true, 300, 0xFF0000, kBluePixel},    // the whole clear came back
        {None, false, false, false, 0, 0, kRedPixel},             // cleared after the draw
        {Other, true, false, false, 0, 0, kRedPixel},             // another surface remade: still left out
        {Own, false, false, true, 400, 0x00FF00, kGreenPixel},    // itself remade: cleared again
    };
    int index = 0;
    for (const Frame& f : frames) {
        current = f;
        DrawRoom();
        EXPECT_EQ(knownClearBeforeClear, f.clearWasLeftOut) << "frame " << index;
        uint8_t* block = GR_D3D_ReadTexturePixels(GR_Texture_Get(Surface_GetTexture(own)), 30, 60, 1, 1);
        ASSERT_NE(block, nullptr);
        uint32_t pixel;
        std::memcpy(&pixel, block, 4);
        Mem_Free(block);
        EXPECT_EQ(pixel, f.expected) << "frame " << index;
        ++index;
    }
    GR_D3D_SetNewerModel(false);
}

TEST_F(RoomDrawing, ASmallRoomMatchesItsGoldenImage) {
    Declare(0, "obj_near");
    Declare(1, "obj_far");
    Complete();
    // Background: a 16 × 16 checker of dark grey and dark blue, tiled over the room.
    std::vector<uint32_t> checker(16 * 16);
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) checker[y * 16 + x] = ((x / 8 + y / 8) % 2) ? 0xFF404040u : 0xFF400000u;
    }
    const int backgroundSprite = MakeSprite(16, 16, checker);
    // Tileset: cell 1 a yellow frame, cell 2 a white disc-like plus, each 8 × 8.
    std::vector<uint32_t> tiles(24 * 8, 0);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            if (x == 0 || y == 0 || x == 7 || y == 7) tiles[y * 24 + 8 + x] = 0xFF00FFFFu;
            if (x == 3 || x == 4 || y == 3 || y == 4) tiles[y * 24 + 16 + x] = kWhitePixel;
        }
    }
    const int tileset = Background_NewSlot();
    auto tileImage = Image(24, 8, tiles);
    CBackground* ts = Background_Data(tileset);
    ts->CreateFromImage(tileImage.get(), false, false, true, true);
    ts->tileWidth = ts->tileHeight = 8;
    ts->tileColumns = 3;
    ts->framesPerTile = 1;
    ts->tileCount = 3;
    ts->tileIds = {0, 1, 2};

    RoomLayerRecord background;
    background.name = "bg";
    background.id = 1;
    background.kind = ROOM_LAYER_BACKGROUND;
    background.depth = 300;
    background.backgroundVisible = true;
    background.spriteIndex = backgroundSprite;
    background.htiled = background.vtiled = true;
    RoomLayerRecord tilemap;
    tilemap.name = "tiles";
    tilemap.id = 2;
    tilemap.kind = ROOM_LAYER_TILEMAP;
    tilemap.depth = 200;
    tilemap.x = 4;
    tilemap.tileset = tileset;
    tilemap.tilemapWidth = 8;
    tilemap.tilemapHeight = 2;
    tilemap.cells = {1, 2, 1, 2, 0, 0x10000002u, 1, 1, 2, 2, 0, 1, 0x40000001u, 0x20000002u, 2, 1};
    RoomChunkRecord record = Record("rm", {Placement(100001, 1, 20, 20), Placement(100002, 0, 30, 26)},
                                    {InstanceLayer(3, "far", 100, {100001}), InstanceLayer(4, "near", 0, {100002})});
    record.width = kScreenWidth;
    record.height = kScreenHeight;
    record.layers.insert(record.layers.begin(), {background, tilemap});
    Room_Start(AddRoom(record), false);
    Instance_FindById(100001)->spriteIndex = MakeSprite(16, 16, Solid(16, 16, kRedPixel));
    Instance_FindById(100002)->spriteIndex = MakeSprite(12, 12, Solid(12, 12, kGreenPixel), 6, 6);
    g_AppSurface.enabled = false;

    DrawRoom();
    const std::vector<uint32_t> screen = Screen();
    // The golden image is the corner that holds everything.
    constexpr int kWidth = 64, kHeight = 48;
    std::vector<uint8_t> rgba(static_cast<size_t>(kWidth) * kHeight * 4);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const uint32_t pixel = At(screen, x, y) | 0xFF000000u;
            std::memcpy(&rgba[(static_cast<size_t>(y) * kWidth + x) * 4], &pixel, 4);
        }
    }
    ExpectMatchesGolden(rgba, kWidth, kHeight, Fixture_Path("rooms/small_room.png"));
    // The near sprite covers the far one where they overlap.
    EXPECT_EQ(At(screen, 30, 26), kGreenPixel);
    EXPECT_EQ(At(screen, 22, 22), kRedPixel);
}

}  // namespace

namespace {

// A view that follows an instance moves by at most its speed a frame, in either engine model: the
// frame's view step moves it once, and drawing places the views where that step left them. Played
// by the runner on a small data file whose instance prints the view's x every step.

// The view's x as the model reads it: the older model's view variable, the newer model's camera.
const char* ViewXReading(int modelVersion) {
    return modelVersion == 1 ? R"("push.i.e 0", "push.v self.view_xview[]")"
                             : R"("push.i 0", "conv.i.v", "call.i view_get_camera 1", "call.i camera_get_view_x 1")";
}

std::string FollowingViewGame(int modelVersion) {
    return R"({"chunks": [
  {"tag": "GEN8", "project_name": "ViewFollow", "model_version": )" +
           std::to_string(modelVersion) + R"(, "window_width": 300, "window_height": 240, "room_order": [0]},
  {"tag": "OPTN"},
  {"tag": "OBJT", "objects": [{"name": "obj_watched", "events": [{"type": 3, "code_index": 0}]}]},
  {"tag": "CODE", "entries": [
    {"name": "gml_Object_obj_watched_Step_0",
     "asm": ["push.s \"view x=\"", "conv.s.v", )" +
           ViewXReading(modelVersion) + R"(, "call.i string 1", "add.v.v",
             "call.i show_debug_message 1", "popz.v"]}]},
  {"tag": "ROOM", "rooms": [{"name": "rm_wide", "width": 2000, "height": 240, "views_enabled": true,
    "views": [{"visible": true, "width": 300, "height": 240, "port_width": 300, "port_height": 240,
               "border_x": 100, "border_y": 0, "speed_x": 4, "object": 0}],
    "instances": [{"x": 1500, "y": 100, "object": 0}]}]}
]})";
}

class ViewFollowRun : public ::testing::TestWithParam<int> {};

TEST_P(ViewFollowRun, AFollowingViewMovesByItsSpeedOnceAFrame) {
    e2e::RunOptions options;
    options.frameLimit = 6;
    const e2e::RunResult run = e2e::PlayDescribedGame(FollowingViewGame(GetParam()), "ViewFollow", options);
    ASSERT_EQ(run.failure, "") << run.output;
    const std::vector<std::string> readings = e2e::PrintedAfter(run.output, "view x=");
    ASSERT_GE(readings.size(), 4u) << run.output;
    for (size_t i = 1; i < readings.size(); ++i) {
        EXPECT_EQ(std::atof(readings[i].c_str()) - std::atof(readings[i - 1].c_str()), 4.0)
            << "step " << i << ": " << readings[i - 1] << " then " << readings[i] << "\n"
            << run.output;
    }
}

INSTANTIATE_TEST_SUITE_P(EngineModels, ViewFollowRun, ::testing::Values(1, 2));

}  // namespace
