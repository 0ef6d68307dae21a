#pragma once
// The per-frame phases the shell drives over the current room's instances: the flush of the
// deferred instance lists, the animation step, the step events, the alarms, the timelines, motion
// and the "other" events for leaving the room, crossing its boundary, leaving a view and crossing a
// view's boundary. Each phase takes a phase stamp: an instance created during the phase (its
// creation stamp is newer) is skipped by it.

#include <cstdint>

class CInstance;

// The four corners of a view in room coordinates, its integer bounding box and whether it is
// rotated (then the corners, in cyclic order, describe it exactly).
struct ViewGeometry {
    double x[4], y[4];
    int32_t left, top, right, bottom;
    bool rotated;
};

// Flushes the activation, object-change, depth and particle-depth lists, each only when non-empty.
void Run_FlushDeferredLists();

void Instance_StepAnimation(CInstance* instance);
// The previous position, the path's previous position and the animation step of every active
// instance. Reports whether any instance follows a path or runs a timeline.
void Run_PrepareInstances(bool* anyPath, bool* anyTimeline);
void Run_StepEvent(int32_t subKind);  // 0 step, 1 begin step, 2 end step
void Run_Alarms();
void Run_Timelines();
// True when the room's physics world moved the instances (the collision events are then skipped).
bool Run_Motion(bool anyPath);
void Run_OtherEvents();

// The geometry of an older-model view (the rectangle, rotated by the angle about its centre when
// the angle exceeds 0.0001).
ViewGeometry View_GeometryFromRect(float x, float y, float width, float height, float angle);
// The event tests of one view: outside it (other event 40 + n) and crossing its boundary (50 + n).
struct ViewTestBox {
    bool hasShape;
    int32_t left, top, right, bottom;
    float x, y;
};
bool View_IsOutside(const ViewGeometry& view, const ViewTestBox& box);
bool View_IntersectsBoundary(const ViewGeometry& view, const ViewTestBox& box);

// Runs one moment of a timeline for self, with event_type 100000, event_object the timeline and
// event_number the moment's step; nothing while a room change is pending. The event depth is not
// changed.
void TimeLine_PerformMoment(CInstance* self, CInstance* other, int32_t timelineIndex, int32_t momentIndex);
