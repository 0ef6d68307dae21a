#pragma once
// The profiler's markers as the code below the debug area opens them: the marker kinds, the
// per-frame switch, the push and pop entries and a scope marker. All are defined here, so that any
// floor may use them; the profiler itself (Files/Debug/Profiler.h) sets the switch, and the debug
// area's start-up fills the entries.

#include <cstdint>

// Marker kinds.
constexpr uint32_t kProfileBuiltin = 0;  // id: the built-in's index
constexpr uint32_t kProfileCode = 1;     // id: the code unit's index
constexpr uint32_t kProfileSection = 6;  // id: one of the runner sections below

enum ProfileSection : uint32_t {
    kSectionHandleCollision = 0,
    kSectionCollisionInstance,
    kSectionComputeBoundingBox,
    kSectionPreciseCollision,
    kSectionHandleStep,
    kSectionHandleInstanceMovement,
    kSectionPhysicsWorldUpdate,
    kSectionUpdateActiveLists,
    kSectionHandleAlarm,
    kSectionHandleMouse,
    kSectionHandleOther,
    kSectionParticleSystemUpdateAll,
    kSectionDrawRoom,
    kSectionDrawTheRoom,
    kSectionGraphicsFlush,
    kSectionSpriteDraw,
    kSectionSpriteDrawSimple,
    kSectionSoundTick,
    kSectionProcessMessages,
    kSectionMainloopProcess,
    kSectionRoomSpeedSync,
    kSectionDoAStep,
    kSectionRoundTrip,
    kSectionProfileCode,
    kSectionTickDebugger,
    kSectionStartFrame,
    kSectionEndFrame,
};

// Set only between the begin and end of a frame while the profiler runs: marker sites test it
// before they call, so an idle profiler costs one comparison.
extern bool g_ProfilingThisFrame;
// Open and close a marker of the running profiler; null until the debug area's start-up fills
// both, and a marker opens only once they are filled.
struct ProfilerMarkers {
    void (*push)(uint32_t kind, uint32_t id);
    void (*pop)();
};
extern ProfilerMarkers g_ProfilerMarkers;

// A marker for a scope, opened only while the frame is profiled.
class ProfileScope {
public:
    ProfileScope(uint32_t kind, uint32_t id) : m_open(g_ProfilingThisFrame && g_ProfilerMarkers.push) {
        if (m_open) g_ProfilerMarkers.push(kind, id);
    }
    ~ProfileScope() {
        if (m_open) g_ProfilerMarkers.pop();
    }
    ProfileScope(const ProfileScope&) = delete;
    ProfileScope& operator=(const ProfileScope&) = delete;

private:
    bool m_open;
};
