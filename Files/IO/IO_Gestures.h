#pragma once
// Touch gestures: presses and movements of the pointer devices become gesture events (kind 13):
// tap, double tap, drag start, dragging, drag end and flick. Only device 0 (the mouse) is fed on
// this platform, so the two-finger families (pinch, rotate) never start.

#include <cstdint>

enum GestureEventType {
    kGestureTap = 0,
    kGestureDoubleTap = 1,
    kGestureDragStart = 2,
    kGestureDragging = 3,
    kGestureDragEnd = 4,
    kGestureFlick = 5,
    kGestureGlobalOffset = 64,  // the global form of each event is 64 + type
};

struct GestureSettings {
    int64_t dragTime = 160000;  // microseconds
    float dragDistance = 0.1f;  // inches
    float flickSpeed = 2.0f;    // inches per second
    int64_t doubleTapTime = 100000;
    float doubleTapDistance = 0.1f;
    float pinchDistance = 0.1f;
    float pinchAngleTowards = 45.0f;
    float pinchAngleAway = 45.0f;
    float pinchOppositionAngle = 45.0f;
    int64_t rotateTime = 160000;
    float rotateAngle = 5.0f;
    bool tapCount = true;
};

extern GestureSettings g_GestureSettings;

// Once per frame from the mouse events, while the window is visible (newer engine model only).
void Gestures_Update();
// The same with the clock reading given (the frame's update reads the runner clock).
void Gestures_UpdateAt(int64_t now);
void Gestures_Shutdown();

// The settings as the gesture built-ins read and write them: times in seconds.
void Gesture_SetTimeSeconds(int64_t* setting, double seconds);
double Gesture_GetTimeSeconds(int64_t setting);
