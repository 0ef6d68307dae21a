#pragma once
// Drawing the current room once per frame: the application surface the room is drawn into, the
// views (up to eight rectangles of the room shown in ports of the application surface), the order
// of the draw events (pre-draw, draw begin, draw, draw end, post-draw, GUI begin, GUI, GUI end),
// the GUI layer's transform and the cursor sprite. The frame loop calls DrawRoom after the
// end-step phase and presents the result afterwards.

#include <cstdint>

#include "Files/Room/LayerDraw.h"

class CCamera;
class CRoom;

// Draw sub-events of the draw event kind.
enum DrawSubEvent : int32_t {
    DRAW_EVENT_DRAW = 0,
    DRAW_EVENT_GUI = 64,
    DRAW_EVENT_BEGIN = 72,
    DRAW_EVENT_END = 73,
    DRAW_EVENT_GUI_BEGIN = 74,
    DRAW_EVENT_GUI_END = 75,
    DRAW_EVENT_PRE = 76,
    DRAW_EVENT_POST = 77,
};

constexpr double kGUIOffsetUnset = 2147483648.0;

struct RoomDrawState {
    // The application surface: drawn to the window at the end of the frame unless a script turned
    // that off (application_surface_draw_enable).
    bool drawApplicationSurface = true;
    float portScaleX = 1.0f, portScaleY = 1.0f;
    int32_t viewCurrent = 0;
    DrawArea visible;  // the area being drawn, in room coordinates
    // GUI settings (display_set_gui_size, display_set_gui_maximise).
    int32_t guiWidth = -1, guiHeight = -1;
    bool guiMaximised = false;
    double guiXOffset = kGUIOffsetUnset, guiYOffset = kGUIOffsetUnset;
    float guiXScale = 1.0f, guiYScale = 1.0f;
    bool drawingGUI = false;
    // The cursor sprite (-1 none) and its frame counter, advanced once per frame after drawing.
    int32_t cursorSprite = -1;
    int32_t cursorFrame = 0;
};
extern RoomDrawState g_RoomDraw;

// What room drawing needs from the areas above it; may stay null.
struct RoomDrawServices {
    // The debug overlay's views, drawn after the GUI layer.
    void (*debugOverlay)() = nullptr;
};
extern RoomDrawServices g_RoomDrawServices;

// Installs the room's camera set-up and GUI projection in the surface stack.
void RoomDraw_InstallServices();
// Installs what other areas ask of the current room: its size and views for the window mapping, the
// motion built-ins and the cameras; the GUI layer's size and transform for the virtual keys and the
// input layer; the instance a camera follows, and the instance and event state its scripts run with.
void RoomDraw_InstallRoomQueries();
// Back to the start-up state (game restart, Room_Init, tests).
void RoomDraw_Reset();

// The frame's drawing of the current room (the frame loop's draw step).
void DrawRoom();
// One view (or the whole room) into the current target.
void DrawTheRoom(const DrawArea& area);
void Room_DrawLayers(const DrawArea& area);
void DrawEvent_PerformAll(const DrawArea& area, int32_t kind, int32_t subtype);
// As DrawEvent_PerformAll without depths; clears the window with its colour just before the first
// event when asked. Returns whether it cleared.
bool DrawEvent_PerformPreDraw(const DrawArea& area, int32_t kind, int32_t subtype, bool clear);
void Layer_RunScript(int32_t layerId, int32_t script, int32_t kind, int32_t subtype);
// The frame's view step: each visible view follows its target once (the older model's followed
// instance, the newer model's camera update), then the ports are placed (Room_PlaceViews).
void Room_UpdateViews();
// Registers the visible views' ports for input and sets the port scale, moving no view: drawing
// places the views where the frame's view step left them.
void Room_PlaceViews();
// At room start and after loading a game: the application surface's size follows the room.
void Room_SizeApplicationSurface();
void AppSurface_DrawToWindow(int32_t surface, float x, float y, float width, float height, bool keepAspect,
                             bool resetStates);
// The rectangle the application surface is drawn into, narrowed to its aspect ratio and centred.
void AppSurface_KeepAspect(float surfaceWidth, float surfaceHeight, float* x, float* y, float* width, float* height);
void GUI_ComputeTransform(float matrix[16], float inverse[16], float* xscale, float* yscale, float* xoffset,
                          float* yoffset);
void Render_ComputeVisibleBounds();
void GUI_SetupView();
void Camera_StoreDefaultId();
void Camera_SetView(float x, float y, float width, float height, float angle, CCamera* camera);
void DefaultCamera_SetView(float x, float y, float width, float height, float angle);
