#pragma once
// The profiler's markers as the code below the debug area opens them: the marker kinds, the
// per-frame switch and a scope marker. The switch is defined here, so that any floor may test it;
// the profiler itself (Files/Debug/Profiler.h) sets it and defines the push and pop.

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
// Opens and closes a marker of the running profiler (g_Profiler.Push and Pop).
void Profiler_Push(uint32_t kind, uint32_t id);
void Profiler_Pop();

// A marker for a scope, opened only while the frame is profiled.
class ProfileScope {
public:
    ProfileScope(uint32_t kind, uint32_t id) : m_open(g_ProfilingThisFrame) {
        if (m_open) Profiler_Push(kind, id);
    }
    ~ProfileScope() {
        if (m_open) Profiler_Pop();
    }
    ProfileScope(const ProfileScope&) = delete;
    ProfileScope& operator=(const ProfileScope&) = delete;

private:
    bool m_open;
};
