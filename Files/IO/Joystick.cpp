/*
 * Reads the two legacy joysticks and runs their events by polling once per Joystick_Events call.
 * The first enabled call finds out whether any object listens to joystick events and remembers the
 * answer until Joystick_Reset; if none does, that path never touches the devices. Otherwise
 * presence is checked once and kept as two bits, and each present joystick is read anew for its
 * events.
 */
#include "Files/IO/Joystick.h"

#include "Files/IO/IO_EventWorld.h"
#include "Files/IO/IO_Events.h"

JoystickServices g_JoystickServices;

namespace {

// Lies above the two presence bits, so "not checked yet" can be stored beside them.
constexpr uint32_t kPresenceUnchecked = 0x10000;

enum class Usage { Unknown, None, Some };
Usage g_usage = Usage::Unknown;
uint32_t g_presence = kPresenceUnchecked;

bool AnyObjectUsesJoystickEvents() {
    IO_EventWorld* world = IO_GetEventWorld();
    // No world counts as no use, and Joystick_Events keeps that answer, so the world must be
    // registered before its first enabled call.
    if (!world) return false;
    int total = 0;
    for (int first : {16, 31}) {
        for (int sub = first; sub < first + 4; ++sub) total += world->EventObjectCount(kEventMouse, sub);
        for (int sub = first + 5; sub < first + 13; ++sub) total += world->EventObjectCount(kEventMouse, sub);
    }
    return total > 0;
}

// Sub-events of one joystick: left, right, up, down at first..first + 3, buttons 1..8 from first + 5.
void EventsOf(int number, int first) {
    HostJoystickState state;
    if (!Joystick_Read(number, state)) return;
    const uint32_t x = state.position[0], y = state.position[1];
    // The axes are tested separately, so a diagonal push runs two events.
    if (x < kJoystickLow) IO_EventToAll(kEventMouse, first);
    if (x > kJoystickHigh) IO_EventToAll(kEventMouse, first + 1);
    if (y < kJoystickLow) IO_EventToAll(kEventMouse, first + 2);
    if (y > kJoystickHigh) IO_EventToAll(kEventMouse, first + 3);
    for (int b = 1; b <= 8; ++b) {
        // Button 3 of the first joystick is mask bit 2 and sub-event 16 + 4 + 3 = 23.
        if (state.buttonMask & (1u << (b - 1))) IO_EventToAll(kEventMouse, first + 4 + b);
    }
}

}  // namespace

bool Joystick_Read(int32_t number, HostJoystickState& out) {
    return g_JoystickServices.read && g_JoystickServices.read(number == 2 ? 1 : 0, out);
}

int32_t Joystick_Direction(int32_t number) {
    HostJoystickState state;
    if (!Joystick_Read(number, state)) return 101;
    auto band = [](uint32_t v) { return v < kJoystickLow ? 0 : v > kJoystickHigh ? 2 : 1; };
    // Rows run from up to down and the x band adds 0 to 2: centred and right is 100 + 2 = 102,
    // down alone is 97 + 1 = 98.
    static constexpr int32_t kRows[3] = {103, 100, 97};
    return kRows[band(state.position[1])] + band(state.position[0]);
}

void Joystick_Events() {
    if (!g_JoystickServices.eventsEnabled) return;
    if (g_usage == Usage::Unknown) g_usage = AnyObjectUsesJoystickEvents() ? Usage::Some : Usage::None;
    if (g_usage == Usage::None) return;
    if (g_presence & kPresenceUnchecked) {
        // The mark is cleared first because Joystick_CheckPresence keeps every bit but the lowest
        // two.
        g_presence &= ~kPresenceUnchecked;
        Joystick_CheckPresence();
    }
    if (g_presence & 1) EventsOf(1, 16);
    if (g_presence & 2) EventsOf(2, 31);
}

void Joystick_CheckPresence() {
    // Also returns while the use is still unknown, so a check before the first Joystick_Events
    // reads nothing.
    if (g_usage != Usage::Some) return;
    HostJoystickState state;
    g_presence = (g_presence & ~3u) | (Joystick_Read(1, state) ? 1u : 0u) | (Joystick_Read(2, state) ? 2u : 0u);
}

void Joystick_Reset() {
    // Puts the default reader back, so a replacement has to be set after the reset.
    g_JoystickServices = JoystickServices{};
    g_usage = Usage::Unknown;
    g_presence = kPresenceUnchecked;
}
