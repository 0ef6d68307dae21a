#include "Files/Base/ErrorHooks.h"

#include <cstdio>

namespace {

// Event kinds as the object event tables number them.
enum EventKind {
    EV_CREATE = 0,
    EV_DESTROY = 1,
    EV_ALARM = 2,
    EV_STEP = 3,
    EV_COLLISION = 4,
    EV_KEYBOARD = 5,
    EV_MOUSE = 6,
    EV_OTHER = 7,
    EV_DRAW = 8,
    EV_KEYPRESS = 9,
    EV_KEYRELEASE = 10,
    EV_PRECREATE = 14,
};
constexpr int kFirstAsyncEvent = 60;

const char* UnknownName(int) { return "<undefined>"; }
bool NoInterpreterFrame(InterpreterFrameInfo*) { return false; }
void Nothing() {}
// Without a display nobody answers the dialog: the game goes on as after Ignore.
int NoAnswer(const ErrorForm&) { return 0; }
bool No() { return false; }
void NoDebugger(const char*) {}

constexpr ErrorHooks kDefaultHooks{
    UnknownName, UnknownName, UnknownName, ErrorHooks_DefaultEventName, NoInterpreterFrame,
    Nothing,     Nothing,     NoAnswer,    No,                          NoDebugger,
    No,          Nothing,
};

}  // namespace

// Constant-initialised, so the defaults hold before any static constructor can report an error.
ErrorHooks g_ErrorHooks = kDefaultHooks;

void ErrorHooks_Reset() { g_ErrorHooks = kDefaultHooks; }

const char* ErrorHooks_DefaultEventName(int eventType, int eventNumber) {
    static char buffer[512];
    switch (eventType) {
        case EV_CREATE: return "Create Event";
        case EV_DESTROY: return "Destroy Event";
        case EV_ALARM: std::snprintf(buffer, sizeof buffer, "Alarm Event for alarm %d", eventNumber); break;
        case EV_STEP: std::snprintf(buffer, sizeof buffer, " Step Event%d", eventNumber); break;
        case EV_COLLISION:
            std::snprintf(buffer, sizeof buffer, " Step Event%s", g_ErrorHooks.objectName(eventNumber));
            break;
        case EV_KEYBOARD: std::snprintf(buffer, sizeof buffer, "Keyboard Event for %d Key", eventNumber); break;
        case EV_MOUSE: std::snprintf(buffer, sizeof buffer, "Mouse Event for %d", eventNumber); break;
        case EV_OTHER:
            std::snprintf(buffer, sizeof buffer, eventNumber >= kFirstAsyncEvent ? "Async Event: %d" : "Other Event: %d",
                          eventNumber);
            break;
        case EV_DRAW: return "Draw Event";
        case EV_KEYPRESS: std::snprintf(buffer, sizeof buffer, "Key Press Event for %d Key", eventNumber); break;
        case EV_KEYRELEASE: std::snprintf(buffer, sizeof buffer, "Key Release Event for %d Key", eventNumber); break;
        case EV_PRECREATE: return "PreCreate Event";
        default: return "<Unknown Event>";
    }
    return buffer;
}
