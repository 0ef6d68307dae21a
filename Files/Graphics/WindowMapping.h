#pragma once
// Mapping between window client positions, the application surface, view ports and the room.

#include <cstdint>

constexpr int kViewPortCount = 32;

struct AppSurfaceInfo {
    int32_t width = 0, height = 0;
    bool enabled = true;
    bool inUse = true;
    bool keepAspect = false;
    float scaleX = 1.0f, scaleY = 1.0f;
    // The size the surface had when a script turned it off (application_surface_enable); the
    // next enabled frame creates it at that size again. 0 when none is saved.
    int32_t restoreWidth = 0, restoreHeight = 0;
};
extern AppSurfaceInfo g_AppSurface;

// One drawn view, written by the room drawing every frame.
struct ViewPort {
    bool visible = false;
    float viewX = 0, viewY = 0, viewWidth = 0, viewHeight = 0;
    float portX = 0, portY = 0, portWidth = 0, portHeight = 0;
    float angle = 0;
    int32_t targetSurface = -1;
    int32_t cameraId = -1;
};
extern ViewPort g_ViewPorts[kViewPortCount];
extern int g_ViewPortVisibleCount;

// What the mapping reads of the current room.
struct RoomMappingInfo {
    int32_t width = 0, height = 0;
    bool viewVisible[8] = {};
    int32_t viewSurface[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
};
extern bool (*g_MappingRoomHook)(RoomMappingInfo* out);  // false when no room exists

void View_SetPort(int view, int portX, int portY, int portWidth, int portHeight, float viewX, float viewY,
                  float viewWidth, float viewHeight, float angle, int targetSurface, int cameraId);
void View_ClearPort(int view);
void View_ResetPorts();
// Turns the application surface back on and clears the ports, as at a game's start.
void Window_ResetState();

void Display_GetViewportRect(int* left, int* top, int* right, int* bottom);
void IO_WindowToSurface(int x, int y, int* surfaceX, int* surfaceY);
void IO_WindowToRoom(int x, int y, int* roomX, int* roomY);
int IO_ViewUnderPoint(int x, int y);
void IO_GetMousePosition(int device, int* x, int* y);
int IO_MouseX(int device);
int IO_MouseY(int device);
// Returns false (outputs as described: untouched, or the port-relative position) when the view
// does not qualify.
bool Window_ViewToRoom(int view, int x, int y, int* roomX, int* roomY);
int Window_ViewMouseX(int view);
int Window_ViewMouseY(int view);
void Window_RoomToView(int view, float x, float y, int* clientX, int* clientY);
