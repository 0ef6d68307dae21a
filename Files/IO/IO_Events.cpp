/*
 * Turns one frame's input state into instance events. The keyboard and mouse functions read the
 * flags in g_Input and hand their events to Pass, which walks the instances of the objects that
 * have them; under-cursor events add a point test. IO_MouseEventsIfVisible stores the frame's room
 * position first, and both that test and the hover refresh rely on it. Without a world nothing is
 * dispatched.
 */
#include "Files/IO/IO_Events.h"

#include <unordered_set>
#include <vector>

#include "Files/Graphics/Window/Window.h"
#include "Files/Graphics/WindowMapping.h"
#include "Files/IO/IO_EventWorld.h"
#include "Files/IO/IO_Gestures.h"
#include "Files/IO/IO_Input.h"
#include "Files/IO/IO_Services.h"

namespace {

// Not owned: whoever sets a world must set null before destroying it.
IO_EventWorld* g_world = nullptr;
int g_mouseRoomX = 0, g_mouseRoomY = 0;  // the frame's mouse position in room coordinates

constexpr int kMouseEnter = 10;
constexpr int kMouseLeave = 11;
constexpr int kHoverInside = 1;
constexpr int kHoverOutside = 2;

// One dispatch pass. The instance list is copied first: events may create or destroy instances,
// and those created during the pass are skipped by their stamp.
template <typename Filter>
void Pass(int kind, int sub, Filter accept) {
    if (!g_world) return;
    IO_EventWorld& w = *g_world;
    // Taken before any event of the pass runs. If the pass gets 7 the counter moves to 8, so an
    // instance created by an event is stamped 8 or more and skipped below.
    int64_t pass = w.TakePassStamp();
    std::vector<CInstance*> instances;
    int objects = w.EventObjectCount(kind, sub);
    for (int i = 0; i < objects; ++i) {
        instances.clear();
        w.ObjectInstances(w.EventObject(kind, sub, i), instances);
        for (CInstance* inst : instances) {
            // Tested at each instance's turn, since an earlier event of the pass may have
            // deactivated or destroyed it.
            if (w.IsMarked(inst) || w.Stamp(inst) > pass) continue;
            if (!accept(inst)) continue;
            w.PerformEvent(inst, kind, sub);
        }
    }
}

void HeldButtonEvents() {
    bool any = false;
    // Button 1 gives sub 0 under the cursor, then sub 50 without a point test; sub 3 runs when no
    // button counts as held.
    for (int b = 1; b <= kIOButtonCount; ++b) {
        if (!g_Input.buttonDown[0][b - 1] && !g_Input.buttonPressed[0][b - 1]) continue;
        any = true;
        IO_MouseEventUnderCursor(b - 1);
        IO_EventToAll(kEventMouse, 49 + b);
    }
    if (!any) IO_MouseEventUnderCursor(3);
}

}  // namespace

void IO_SetEventWorld(IO_EventWorld* world) { g_world = world; }
IO_EventWorld* IO_GetEventWorld() { return g_world; }

void IO_EventToAll(int kind, int sub) {
    Pass(kind, sub, [](CInstance*) { return true; });
}

void IO_MouseEventUnderCursor(int sub) {
    // The lambda can use g_world unchecked because Pass returns early when it is null.
    Pass(kEventMouse, sub, [](CInstance* inst) { return g_world->CollisionPoint(inst, g_mouseRoomX, g_mouseRoomY); });
}

void IO_KeyboardEvents() {
    bool held = false, pressed = false, released = false;
    // Keys 0..7 are the query codes and the mouse buttons; they raise no events of their own.
    for (int k = 8; k < kIOKeyCount; ++k) {
        if (g_Input.keyDown[k] || g_Input.keyPressed[k]) {
            IO_EventToAll(kEventKeyboard, k);
            held = true;
        }
        if (g_Input.keyPressed[k]) {
            IO_EventToAll(kEventKeyPress, k);
            pressed = true;
        }
        if (g_Input.keyReleased[k]) {
            IO_EventToAll(kEventKeyRelease, k);
            released = true;
        }
    }
    // Each kind gets one closing event per frame: sub 1 if some key raised it, else sub 0.
    IO_EventToAll(kEventKeyboard, held ? 1 : 0);
    IO_EventToAll(kEventKeyPress, pressed ? 1 : 0);
    IO_EventToAll(kEventKeyRelease, released ? 1 : 0);
}

void IO_MouseEvents() { IO_MouseEventsIfVisible(Window_IsVisible()); }

void IO_MouseEventsIfVisible(bool windowVisible) {
    if (!windowVisible) return;
    Gestures_Update();
    g_mouseRoomX = IO_MouseX(0);
    g_mouseRoomY = IO_MouseY(0);
    // Read once, so the held events run exactly one time even if an event changes the setting
    // between the two checks.
    bool newer = g_InputServices.newerModel;
    if (!newer) HeldButtonEvents();
    // For button 1: sub 4 under the cursor, 12 for any button, then 53.
    for (int b = 1; b <= kIOButtonCount; ++b) {
        if (!g_Input.buttonPressed[0][b - 1]) continue;
        IO_MouseEventUnderCursor(b + 3);
        IO_EventToAll(kEventMouse, 12);
        IO_EventToAll(kEventMouse, 52 + b);
    }
    if (newer) HeldButtonEvents();
    // The same scheme for releases: button 1 gives 7, 13 and 56.
    for (int b = 1; b <= kIOButtonCount; ++b) {
        if (!g_Input.buttonReleased[0][b - 1]) continue;
        IO_MouseEventUnderCursor(b + 6);
        IO_EventToAll(kEventMouse, 13);
        IO_EventToAll(kEventMouse, 55 + b);
    }
    IO_MouseEnterLeave();
    if (g_Input.wheelUp[0]) IO_EventToAll(kEventMouse, 60);
    if (g_Input.wheelDown[0]) IO_EventToAll(kEventMouse, 61);
}

void IO_MouseEnterLeave() {
    if (!g_world) return;
    IO_EventWorld& w = *g_world;
    int64_t pass = w.TakePassStamp();
    std::unordered_set<CInstance*> visited;
    std::vector<CInstance*> instances;
    // Hover pass: refresh the hover word of every instance whose object handles enter or leave.
    for (int sub : {kMouseEnter, kMouseLeave}) {
        int objects = w.EventObjectCount(kEventMouse, sub);
        for (int i = 0; i < objects; ++i) {
            instances.clear();
            w.ObjectInstances(w.EventObject(kEventMouse, sub, i), instances);
            for (CInstance* inst : instances) {
                // An instance whose object has both events is listed twice. A second refresh would
                // compare the new result with itself and erase the change.
                if (w.IsMarked(inst) || !visited.insert(inst).second) continue;
                // This number is lower than those the two passes below take, so they accept the
                // refreshed instances.
                w.SetStamp(inst, pass);
                int result = w.CollisionPoint(inst, g_mouseRoomX, g_mouseRoomY) ? kHoverInside : kHoverOutside;
                int previous = w.HoverState(inst) & 3;
                // From outside (2) to inside (1): 2 ^ 1 = 3, so the word is 1 | (3 << 2) = 13, and
                // 13 & 0x5 = 5 runs enter. The way back gives 14, where 14 & 0xA = 10 runs leave.
                // Without a change the upper bits are 0.
                w.SetHoverState(inst, result | ((previous ^ result) << 2));
            }
        }
    }
    // Bits 2..3 are both set exactly when the result changed; bit 0 or 1 tells which way.
    Pass(kEventMouse, kMouseEnter, [&w](CInstance* inst) { return (w.HoverState(inst) & 0x5) == 0x5; });
    Pass(kEventMouse, kMouseLeave, [&w](CInstance* inst) { return (w.HoverState(inst) & 0xA) == 0xA; });
}
