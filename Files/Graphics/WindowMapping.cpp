/*
 * Maps mouse positions from the window to the application surface and on to the room, and maps
 * room positions back to a view's port. A window point loses the letterbox bars, is scaled to the
 * surface and then passes through a view; if the room has no candidate view, it is scaled from the
 * window to the room directly. The port table is shared by all view mappings, so ports have to be
 * set before positions are asked for. The current room comes from a hook, and a flag of the input
 * services chooses between camera matrices and plain view rectangles.
 */
#include "Files/Graphics/WindowMapping.h"

#include <cmath>

#include "Files/Graphics/CameraManager.h"
#include "Files/Graphics/Window/Window.h"
#include "Files/Base/InputState.h"

AppSurfaceInfo g_AppSurface;
ViewPort g_ViewPorts[kViewPortCount];
// Equals the number of visible entries in the table, so whatever changes a visible flag must
// adjust it too.
int g_ViewPortVisibleCount = 0;
bool (*g_MappingRoomHook)(RoomMappingInfo* out) = nullptr;

namespace {

// Nearest integer, ties to even.
int RoundEven(double v) { return int(std::nearbyint(v)); }

// False both without a hook and without a room; the room data is to be used only after true.
bool CurrentRoom(RoomMappingInfo* room) { return g_MappingRoomHook && g_MappingRoomHook(room); }

// Ports of zero width or height are refused because the mapping divides by both.
bool ViewQualifies(int view) {
    return view >= 0 && view < kViewPortCount && g_ViewPorts[view].visible && g_ViewPorts[view].portWidth != 0 &&
           g_ViewPorts[view].portHeight != 0;
}

// The candidate views for a point: visible ports of visible room views drawn to the application
// surface.
bool IsCandidate(const RoomMappingInfo& room, int view) {
    // The index test comes first, so the room's entries are read only for views 0 to 7.
    return view < 8 && g_ViewPorts[view].visible && room.viewVisible[view] && room.viewSurface[view] == -1;
}

void LinearToRoom(int x, int y, const RoomMappingInfo* room, int* roomX, int* roomY) {
    int left, top, right, bottom;
    Display_GetViewportRect(&left, &top, &right, &bottom);
    // The bars on both sides are equal, so removing twice the left one leaves the drawn width.
    double w = double(Window_GetClientWidth() - 2 * left), h = double(Window_GetClientHeight() - 2 * top);
    // A minimised window has no client area: the raw position stands.
    if (w <= 0 || h <= 0) {
        *roomX = x;
        *roomY = y;
        return;
    }
    // Without a room the factors are 1, but the bars are still subtracted. With 100 pixel bars in
    // a 1000 pixel window and a room 1600 wide, the factor is 2 and x = 500 becomes 800.
    double fx = room ? double(room->width) / w : 1.0, fy = room ? double(room->height) / h : 1.0;
    *roomX = int((x - left) * fx);
    *roomY = int((y - top) * fy);
}

}  // namespace

void View_SetPort(int view, int portX, int portY, int portWidth, int portHeight, float viewX, float viewY,
                  float viewWidth, float viewHeight, float angle, int targetSurface, int cameraId) {
    if (view < 0 || view >= kViewPortCount) return;
    ViewPort& p = g_ViewPorts[view];
    // Counted only when the port was hidden, so a port can be updated repeatedly without raising
    // the count.
    if (!p.visible) ++g_ViewPortVisibleCount;
    p.visible = true;
    p.portX = float(portX);
    p.portY = float(portY);
    p.portWidth = float(portWidth);
    p.portHeight = float(portHeight);
    p.viewX = viewX;
    p.viewY = viewY;
    p.viewWidth = viewWidth;
    p.viewHeight = viewHeight;
    p.angle = angle;
    p.targetSurface = targetSurface;
    p.cameraId = cameraId;
}

void View_ClearPort(int view) {
    if (view < 0 || view >= kViewPortCount) return;
    // Clearing a hidden port changes nothing, which keeps the count from going below zero.
    if (g_ViewPorts[view].visible) --g_ViewPortVisibleCount;
    g_ViewPorts[view].visible = false;
}

void View_ResetPorts() {
    for (ViewPort& p : g_ViewPorts) p.visible = false;
    g_ViewPortVisibleCount = 0;
}

// Resets only the two surface flags and the ports; the surface size, scale and aspect setting keep
// their values.
void Window_ResetState() {
    g_AppSurface.enabled = true;
    g_AppSurface.inUse = true;
    View_ResetPorts();
}

void Display_GetViewportRect(int* left, int* top, int* right, int* bottom) {
    int bw = g_DisplayInfo.backBufferWidth, bh = g_DisplayInfo.backBufferHeight;
    *left = *top = 0;
    *right = bw;
    *bottom = bh;
    const AppSurfaceInfo& s = g_AppSurface;
    // Here the picture fills the whole back buffer, which the outputs already describe.
    if (!s.keepAspect || !s.inUse || s.width <= 0 || s.height <= 0) return;
    float a = float(s.width) / float(s.height);
    // A back buffer taller than the surface's shape gets bars above and below: 800x600 in 800x800
    // is drawn 600 high, from 100 to 700.
    if (float(bh) > float(bw) / a) {
        float drawnHeight = (float(s.height) / float(s.width)) * float(bw);
        *top = int((float(bh) - drawnHeight) * 0.5f);
        *bottom = int(float(*top) + drawnHeight);
    } else {
        // Equal shapes also come here; the drawn width is then the full width and the bars are
        // zero.
        float drawnWidth = float(bh) * a;
        *left = int((float(bw) - drawnWidth) * 0.5f);
        *right = int(float(*left) + drawnWidth);
    }
}

void IO_WindowToSurface(int x, int y, int* surfaceX, int* surfaceY) {
    int left, top, right, bottom;
    Display_GetViewportRect(&left, &top, &right, &bottom);
    float w = float(Window_GetClientWidth() - 2 * left), h = float(Window_GetClientHeight() - 2 * top);
    // An empty client area or a zero scale would mean a division by zero, so the position is
    // passed on unchanged.
    if (w <= 0 || h <= 0 || g_AppSurface.scaleX == 0 || g_AppSurface.scaleY == 0) {
        *surfaceX = x;
        *surfaceY = y;
        return;
    }
    // Surface pixels per drawn pixel, divided by the surface scale: a surface 800 wide drawn 1600
    // wide gives 0.5 at scale 1 and 0.25 at scale 2.
    float sx = float(g_AppSurface.width) / w / g_AppSurface.scaleX;
    float sy = float(g_AppSurface.height) / h / g_AppSurface.scaleY;
    *surfaceX = int(float(x - left) * sx);
    *surfaceY = int(float(y - top) * sy);
}

bool Window_ViewToRoom(int view, int x, int y, int* roomX, int* roomY) {
    // Callers rely on the outputs staying as they were when this returns false.
    if (!ViewQualifies(view)) return false;
    const ViewPort& v = g_ViewPorts[view];
    int sx, sy;
    IO_WindowToSurface(x, y, &sx, &sy);
    // The position inside the port is written out first; it is the result if the camera gives no
    // matrices, and the call still returns true.
    int px = sx - int(v.portX), py = sy - int(v.portY);
    *roomX = px;
    *roomY = py;
    if (g_InputServices.newerModel) {
        float vp[16], m[16];
        if (!Camera_MappingMatrices(v.cameraId, vp, m)) return true;
        // Brings the port position into the range -1 to 1, as the matrix expects: 100 in a port
        // 400 wide becomes -0.5.
        float nx = float(px) / v.portWidth * 2 - 1, ny = float(py) / v.portHeight * 2 - 1;
        *roomX = int(m[0] * nx + m[4] * ny + m[12] + 0.5f);
        *roomY = int(m[1] * nx + m[5] * ny + m[13] + 0.5f);
        return true;
    }
    // Scales from port size to view size, since the two may differ.
    float fx = float(px) * v.viewWidth / v.portWidth, fy = float(py) * v.viewHeight / v.portHeight;
    if (std::fabs(v.angle) < 0.0001f) {
        *roomX = RoundEven(v.viewX + fx);
        *roomY = RoundEven(v.viewY + fy);
        return true;
    }
    // The angle is negated here and positive in Window_RoomToView, so the two rotations undo each
    // other.
    float r = -v.angle * 3.1415927f / 180.0f;
    // The rotation is around the view's centre. At 90 degrees, a point 10 to the right of the
    // centre ends up 10 below it.
    float hw = v.viewWidth * 0.5f, hh = v.viewHeight * 0.5f, dx = fx - hw, dy = fy - hh;
    *roomX = RoundEven(v.viewX + hw + std::cos(r) * dx + std::sin(r) * dy);
    *roomY = RoundEven(v.viewY + hh - std::sin(r) * dx + std::cos(r) * dy);
    return true;
}

// The rounded room position is written first and stands as the result whenever the view cannot be
// used.
void Window_RoomToView(int view, float x, float y, int* clientX, int* clientY) {
    *clientX = RoundEven(x);
    *clientY = RoundEven(y);
    if (view < 0 || view >= kViewPortCount) return;
    const ViewPort& v = g_ViewPorts[view];
    if (!v.visible || v.viewWidth == 0 || v.viewHeight == 0) return;
    if (g_InputServices.newerModel) {
        float m[16], inverse[16];
        if (!Camera_MappingMatrices(v.cameraId, m, inverse)) return;
        // The divisor of the projection; at 0 there is no position on screen, and the fallback
        // stays.
        float w = m[3] * x + m[7] * y + m[15];
        if (w == 0) return;
        *clientX = int(((m[0] * x + m[4] * y + m[12]) / w * 0.5f + 0.5f) * v.portWidth + v.portX);
        *clientY = int(((m[1] * x + m[5] * y + m[13]) / w * 0.5f + 0.5f) * v.portHeight + v.portY);
        return;
    }
    float fx = (x - v.viewX) * v.portWidth / v.viewWidth, fy = (y - v.viewY) * v.portHeight / v.viewHeight;
    if (std::fabs(v.angle) < 0.01f) {
        *clientX = RoundEven(v.portX + fx);
        *clientY = RoundEven(v.portY + fy);
        return;
    }
    // Here the scaling to port size comes before the rotation, so the rotation is around the
    // port's centre.
    float r = v.angle * 3.1415927f / 180.0f;
    float hw = v.portWidth * 0.5f, hh = v.portHeight * 0.5f, dx = fx - hw, dy = fy - hh;
    *clientX = RoundEven(v.portX + hw + std::cos(r) * dx + std::sin(r) * dy);
    *clientY = RoundEven(v.portY + hh - std::sin(r) * dx + std::cos(r) * dy);
}

namespace {

// The walk shared by IO_WindowToRoom and IO_ViewUnderPoint: the view containing the point, or -1.
int FindView(int x, int y, int* roomX, int* roomY, bool* anyCandidate) {
    RoomMappingInfo room;
    *anyCandidate = false;
    if (!CurrentRoom(&room)) return -1;
    // Runs from the highest index down, so where views overlap the highest one wins. Each
    // candidate overwrites the room position, and when none contains the point the lowest
    // candidate's result remains.
    for (int view = kViewPortCount - 1; view >= 0; --view) {
        if (!IsCandidate(room, view)) continue;
        *anyCandidate = true;
        Window_ViewToRoom(view, x, y, roomX, roomY);
        const ViewPort& v = g_ViewPorts[view];
        bool inside;
        // With camera matrices the point is tested against the port on the surface, otherwise the
        // mapped position is tested against the view rectangle. Right and bottom edges are
        // excluded, so a point on the border of two adjoining views belongs to only one.
        if (g_InputServices.newerModel) {
            int sx, sy;
            IO_WindowToSurface(x, y, &sx, &sy);
            inside = sx >= v.portX && sx < v.portX + v.portWidth && sy >= v.portY && sy < v.portY + v.portHeight;
        } else {
            inside = *roomX >= v.viewX && *roomX < v.viewX + v.viewWidth && *roomY >= v.viewY &&
                     *roomY < v.viewY + v.viewHeight;
        }
        if (inside) return view;
    }
    return -1;
}

}  // namespace

void IO_WindowToRoom(int x, int y, int* roomX, int* roomY) {
    bool anyCandidate;
    FindView(x, y, roomX, roomY, &anyCandidate);
    // One candidate is enough, even if it does not contain the point: its result is kept and the
    // linear scaling is skipped.
    if (anyCandidate) return;
    RoomMappingInfo room;
    bool hasRoom = CurrentRoom(&room);
    LinearToRoom(x, y, hasRoom ? &room : nullptr, roomX, roomY);
}

int IO_ViewUnderPoint(int x, int y) {
    int rx = 0, ry = 0;
    bool anyCandidate;
    return FindView(x, y, &rx, &ry, &anyCandidate);
}

void IO_GetMousePosition(int device, int* x, int* y) {
    if (device < 0 || device >= kIODeviceCount) {
        *x = *y = 0;
        return;
    }
    int rawX = g_Input.deviceX[device], rawY = g_Input.deviceY[device];
    RoomMappingInfo room;
    // Without a room the raw position is returned, with no bars subtracted, unlike a direct call
    // of IO_WindowToRoom.
    if (CurrentRoom(&room)) {
        IO_WindowToRoom(rawX, rawY, x, y);
    } else {
        *x = rawX;
        *y = rawY;
    }
}

int IO_MouseX(int device) {
    int x, y;
    IO_GetMousePosition(device, &x, &y);
    return x;
}

int IO_MouseY(int device) {
    int x, y;
    IO_GetMousePosition(device, &x, &y);
    return y;
}

int Window_ViewMouseX(int view) {
    // The zeros are returned when the view has no usable port, as the mapping then writes nothing.
    int x = 0, y = 0;
    Window_ViewToRoom(view, g_Input.deviceX[0], g_Input.deviceY[0], &x, &y);
    return x;
}

int Window_ViewMouseY(int view) {
    int x = 0, y = 0;
    Window_ViewToRoom(view, g_Input.deviceX[0], g_Input.deviceY[0], &x, &y);
    return y;
}
