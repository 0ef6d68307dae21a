#pragma once
// The camera-related properties of the current room's eight views: whether each is drawn, its port
// on the application surface, the surface it draws into and the camera it shows. The view built-ins
// and the camera binding read and write them here.
//
// The room that is running owns these values: the room flow points RoomViews_Current at the current
// room's views; without a room a stand-in table answers.

#include <cstdint>

constexpr int kRoomViewCount = 8;

// A room's view slot: the area of the room it shows (legacy model), its port on the application
// surface, how it follows an object, the surface it draws into and the camera it shows.
struct RoomView {
    bool visible = false;
    float viewX = 0, viewY = 0, viewWidth = 640, viewHeight = 480;
    int32_t portX = 0, portY = 0, portWidth = 640, portHeight = 480;
    float angle = 0;
    int32_t borderX = 32, borderY = 32;
    int32_t speedX = -1, speedY = -1;  // -1: unlimited
    int32_t followObject = -1;         // an object index or an instance id; -1 none
    int32_t surfaceId = -1;            // -1: the application surface
    int32_t cameraId = -1;
};

// A view as the game data file stores it (fourteen int32 values); cameras are made from it at load.
struct RoomViewRecord {
    int32_t visible;
    int32_t viewX, viewY, viewWidth, viewHeight;
    int32_t portX, portY, portWidth, portHeight;
    int32_t borderX, borderY;
    int32_t speedX, speedY;
    int32_t followObject;
};

// The current room's views (an array of kRoomViewCount); null when no room is running.
extern RoomView* (*RoomViews_Current)();
// The view at an index of the current room; an index outside 0..7 means view 0. Null without a room.
RoomView* RoomViews_Get(int index);
// Puts the stand-in table back to its initial state.
void RoomViews_Reset();

// The view variables behind the view_ built-ins (view_camera, view_visible, view_xport,
// view_yport, view_wport, view_hport, view_surface_id).
enum class ViewField { Camera, Visible, PortX, PortY, PortWidth, PortHeight, SurfaceId };
double ViewVariable_Get(ViewField field, int view);
// Rounds the value to the nearest integer (halves to even) and stores it.
void ViewVariable_Set(ViewField field, int view, double value);
