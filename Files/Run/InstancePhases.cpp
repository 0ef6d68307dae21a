/*
 * Runs the per-instance phases of a game step: animation, step events, alarms, timelines, motion,
 * and the room and view boundary events. Event phases go through one shared loop over the objects
 * that handle an event, while preparation, timelines and motion walk the room's active list.
 * Scripts run in the middle of these loops and may create, destroy or rewire things, so the loops
 * use a stamp to pass over newer instances, read links ahead of each visit, and look handlers up
 * again when event tables change. View tests reduce each view to four corners plus an enclosing
 * integer box.
 */
#include "Files/Run/InstancePhases.h"

#include <cmath>

#include "Files/Graphics/Camera.h"
#include "Files/Graphics/CameraManager.h"
#include "Files/Graphics/CameraViews.h"
#include "Files/Object/EventDispatch.h"
#include "Files/Object/Instance.h"
#include "Files/Object/InstanceOrder.h"
#include "Files/Collision/Instance_BBox.h"
#include "Files/Object/Object.h"
#include "Files/Script/Script_Main.h"
#include "Files/Code/Code_Main.h"
#include "Files/Object/CodeRun.h"
#include "Files/Code/ScriptValue.h"
#include "Files/Path/Path_Follow.h"
#include "Files/Physics/PhysicsServices.h"
#include "Files/Run/FrameLoop.h"
#include "Files/Run/GameLoad.h"
#include "Files/Room/Room.h"
#include "Files/Room/RoomFlow.h"
#include "Files/Run/RoomFlow.h"
#include "Files/Base/RunHooks.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/Sprite_Main.h"
#include "Files/timeline/TimeLine_Class.h"
#include "Files/timeline/TimeLine_Main.h"

// Runs what a moment holds for an instance: its script with no arguments, or its code unit.
static void RunMomentAction(CInstance* self, CInstance* other, const TimeLineAction& action) {
    ScriptValue scratch;
    // A script index takes precedence: the code unit is considered only when the index is
    // negative.
    if (action.script >= 0) {
        Script_Run(action.script, self, other, 0, &scratch, nullptr);
    } else if (action.code) {
        Code_ExecuteChecked(self, other, action.code, &scratch, 0);
    }
    // The result is not used, but whatever the action left in it has to be released.
    ScriptValue_Clear(&scratch);
}

void TimeLine_PerformMoment(CInstance* self, CInstance* other, int32_t timelineIndex, int32_t momentIndex) {
    // Once a room change is pending, the remaining moments of a step do nothing, even though
    // RunMoments keeps calling.
    if (g_RunState.pendingRoom != -1) return;
    CTimeLine* timeline = TimeLine_Data(timelineIndex);
    if (!timeline) return;
    const TimeLineAction* action = timeline->GetEvent(momentIndex);
    if (!action || action->Empty()) return;
    SavedEvent saved;
    // The event number is the moment's time on the timeline, not its index in the list.
    Event_SetCurrent(EVENT_TYPE_TIMELINE, timelineIndex, timeline->GetTime(momentIndex));
    RunMomentAction(self, other, *action);
}

namespace {

constexpr int32_t kOtherOutsideRoom = 0;
constexpr int32_t kOtherIntersectBoundary = 1;
constexpr int32_t kOtherAnimationEnd = 7;
constexpr int32_t kOtherPathEnd = 8;
// View events have one number per view: view n uses 40 + n for being outside and 50 + n for
// crossing the boundary.
constexpr int32_t kOtherOutsideView = 40;
constexpr int32_t kOtherViewBoundary = 50;

InstanceList* ActiveList() { return g_CurrentRoomInstances ? &g_CurrentRoomInstances->active : nullptr; }

// Returns the counter's present value and then advances it, so each phase gets a stamp of its own
// to compare creation stamps with.
int64_t TakePhaseStamp() { return g_EventStamp++; }

// An instance created with a later stamp than the phase's waits for a later phase; one that is no
// longer live is passed over even while it is still linked in the list.
bool SkippedBy(const CInstance* instance, int64_t stamp) {
    return !instance->IsLive() || instance->creationStamp > stamp;
}

// An object of a phase's list with its handler for the phase's event, looked up once and again
// only after some object's event table changed (a script may set a parent mid-phase).
class ListedObject {
public:
    ListedObject(int32_t objectIndex, int32_t kind, int32_t subKind)
        : m_index(objectIndex), m_kind(kind), m_subKind(subKind) {}

    CObject* Object() {
        Refresh();
        return m_object;
    }
    void Deliver(CInstance* instance) {
        // An event delivered to an earlier instance may have changed the tables since the last
        // lookup, so the cached handler is checked before each delivery.
        Refresh();
        Object_PerformFoundEvent(instance, instance, m_event, m_kind, m_subKind);
    }

private:
    void Refresh() {
        if (m_looked && m_version == g_ObjectEventTablesVersion) return;
        m_looked = true;
        m_version = g_ObjectEventTablesVersion;
        m_object = Object_Data(m_index);
        m_event = m_object ? m_object->FindEvent(m_kind, m_subKind) : nullptr;
    }

    int32_t m_index, m_kind, m_subKind;
    // Needed beside the version: a table version of 0 would otherwise match the initial m_version,
    // and the first lookup would never happen.
    bool m_looked = false;
    uint32_t m_version = 0;
    CObject* m_object = nullptr;
    CEvent* m_event = nullptr;
};

// The common loop of an event phase: every instance of every object that has the event, in the
// order of the per-event object list and of each object's instance list. `visit` decides per
// instance and delivers. The list is read by position: a script may rebuild it meanwhile.
template <typename Visit>
void ForEachListed(int32_t kind, int32_t subKind, Visit visit) {
    // Taken once before any visit, so instances that the handlers create with a later stamp do not
    // join this pass.
    int64_t stamp = TakePhaseStamp();
    const std::vector<int32_t>& objects = Object_EventList(kind, subKind);
    // The size is read again on every turn, so a list that shrinks or grows during a visit is not
    // indexed past its end.
    for (size_t i = 0; i < objects.size(); ++i) {
        ListedObject listed(objects[i], kind, subKind);
        CObject* object = listed.Object();
        if (!object) continue;
        // The nodes lie close together, the records they lead to far apart: a second cursor runs
        // some nodes ahead to ask for records, and stops once a list changes (it may free nodes).
        const uint64_t edits = g_InstanceListEdits;
        InstanceNode* ahead = object->instances;
        // Ends as null when the object has no more nodes than the distance, and then nothing is
        // prefetched.
        for (size_t n = 0; ahead && n < kInstancePrefetchDistance; ++n) ahead = ahead->next;
        InstanceNode* next = nullptr;
        for (InstanceNode* node = object->instances; node && node->instance; node = next) {
            // Read before the visit, because the handler may take this node out of the list.
            next = node->next;
            if (ahead && g_InstanceListEdits == edits) {
                if (ahead->instance) Instance_Prefetch(ahead->instance);
                ahead = ahead->next;
            } else {
                // Once dropped, the cursor stays null for the rest of this object, so a node that
                // may have been freed is never followed.
                ahead = nullptr;
            }
            CInstance* instance = node->instance;
            if (SkippedBy(instance, stamp)) continue;
            visit(instance, listed);
        }
    }
}

bool HasShape(const CInstance* instance) { return Instance_MaskSprite(instance) != nullptr; }

// Recomputes the box only when it is marked dirty. Callers do this before reading the bbox fields,
// which may otherwise describe an earlier position.
void FreshBox(CInstance* instance) {
    if (instance->instanceFlags & INSTANCE_BBOX_DIRTY) Instance_ComputeBoundingBox(instance, true);
}

ViewTestBox TestBoxOf(CInstance* instance) {
    ViewTestBox box{};
    box.hasShape = HasShape(instance);
    box.x = instance->x;
    box.y = instance->y;
    // Without a shape the edges stay 0 and are not meant to be read; the tests use x and y
    // instead.
    if (box.hasShape) {
        FreshBox(instance);
        box.left = instance->bboxLeft;
        box.top = instance->bboxTop;
        box.right = instance->bboxRight;
        box.bottom = instance->bboxBottom;
    }
    return box;
}

// Whether the point lies on the outer side of edge i of the view's corner cycle.
bool OutsideEdge(const ViewGeometry& view, int edge, double px, double py) {
    // The sum is twice the signed area, and its sign tells which way round the corners run, so the
    // test works for mirrored views too. For corners (0,0), (10,0), (10,10), (0,10) it is 200; the
    // point (5,-1) against edge 0 gives a cross product of -10, which is outside. A point exactly
    // on the edge gives 0 and is not outside.
    double area = 0;
    for (int i = 0; i < 4; ++i) {
        int j = (i + 1) % 4;
        area += view.x[i] * view.y[j] - view.x[j] * view.y[i];
    }
    int j = (edge + 1) % 4;
    double cross = (view.x[j] - view.x[edge]) * (py - view.y[edge]) - (view.y[j] - view.y[edge]) * (px - view.x[edge]);
    return area >= 0 ? cross < 0 : cross > 0;
}

void CornersOf(const ViewTestBox& box, double xs[4], double ys[4]) {
    // Without a shape all four corners collapse into the instance's position, so the same edge
    // tests serve for a point.
    double l = box.hasShape ? box.left : box.x, r = box.hasShape ? box.right : box.x;
    double t = box.hasShape ? box.top : box.y, b = box.hasShape ? box.bottom : box.y;
    xs[0] = l, ys[0] = t, xs[1] = r, ys[1] = t, xs[2] = r, ys[2] = b, xs[3] = l, ys[3] = b;
}

// True when one view edge has every corner of the box on its outer side.
bool SeparatedByEdge(const ViewGeometry& view, const ViewTestBox& box) {
    // Only the view's edges are tried here. The box's own sides are covered by OutsideBoundingBox,
    // which callers run first; together the two cover the separating directions of both shapes.
    double xs[4], ys[4];
    CornersOf(box, xs, ys);
    for (int edge = 0; edge < 4; ++edge) {
        // The corners must all be outside the same edge. Corners outside different edges prove
        // nothing, since the box may still reach across the view.
        bool all = true;
        for (int c = 0; c < 4 && all; ++c) all = OutsideEdge(view, edge, xs[c], ys[c]);
        if (all) return true;
    }
    return false;
}

// One corner beyond any edge is enough, because the view is convex: lying outside one edge means
// lying outside the view.
bool AnyCornerOutside(const ViewGeometry& view, const ViewTestBox& box) {
    double xs[4], ys[4];
    CornersOf(box, xs, ys);
    for (int edge = 0; edge < 4; ++edge) {
        for (int c = 0; c < 4; ++c) {
            if (OutsideEdge(view, edge, xs[c], ys[c])) return true;
        }
    }
    return false;
}

bool OutsideBoundingBox(const ViewGeometry& view, const ViewTestBox& box) {
    double l = box.hasShape ? box.left : box.x, r = box.hasShape ? box.right : box.x;
    double t = box.hasShape ? box.top : box.y, b = box.hasShape ? box.bottom : box.y;
    // The comparisons are strict, so a box that just touches the view's enclosing box does not
    // count as outside.
    return r < view.left || l > view.right || b < view.top || t > view.bottom;
}

ViewGeometry GeometryFromCorners(const double xs[4], const double ys[4], bool rotated) {
    ViewGeometry g{};
    double minX = xs[0], maxX = xs[0], minY = ys[0], maxY = ys[0];
    for (int i = 0; i < 4; ++i) {
        g.x[i] = xs[i];
        g.y[i] = ys[i];
        minX = std::fmin(minX, xs[i]);
        maxX = std::fmax(maxX, xs[i]);
        minY = std::fmin(minY, ys[i]);
        maxY = std::fmax(maxY, ys[i]);
    }
    // Rounding goes outwards, so the integer box never cuts off part of the view: corners from
    // 10.2 to 20.1 give 10 to 21.
    g.left = static_cast<int32_t>(std::floor(minX));
    g.top = static_cast<int32_t>(std::floor(minY));
    g.right = static_cast<int32_t>(std::ceil(maxX));
    g.bottom = static_cast<int32_t>(std::ceil(maxY));
    g.rotated = rotated;
    return g;
}

// The view's geometry: in the newer model the corners of its camera's inverse view-projection, in
// the older the view record's rectangle and angle.
bool ViewGeometryOf(int32_t view, ViewGeometry* out) {
    RoomView* record = RoomViews_Get(view);
    // A false result leaves the output unwritten, so callers must check it before using the
    // geometry.
    if (!record || !record->visible) return false;
    if (!Game_IsNewerModel()) {
        *out =
            View_GeometryFromRect(record->viewX, record->viewY, record->viewWidth, record->viewHeight, record->angle);
        return true;
    }
    CCamera* camera = g_CameraManager.GetCamera(record->cameraId);
    if (!camera) return false;
    // The matrix is read just below, so a camera with pending changes has to be rebuilt first.
    if (camera->IsDirty()) camera->Rebuild();
    float m[16];
    camera->GetInvViewProjMat(m);
    // The corners go round the clip square in order. OutsideEdge joins neighbouring entries into
    // edges, so listing them crosswise would give it diagonals.
    static const double kClip[4][2] = {{-1, 1}, {1, 1}, {1, -1}, {-1, -1}};
    // The geometry built from these is marked rotated even when the camera is upright, so the edge
    // tests run for every camera view.
    double xs[4], ys[4];
    for (int i = 0; i < 4; ++i) {
        double cx = kClip[i][0], cy = kClip[i][1];
        double w = cx * m[3] + cy * m[7] + m[15];
        // Avoids a division by zero for a matrix that gives no usable w.
        if (w == 0) w = 1;
        xs[i] = (cx * m[0] + cy * m[4] + m[12]) / w;
        ys[i] = (cx * m[1] + cy * m[5] + m[13]) / w;
    }
    *out = GeometryFromCorners(xs, ys, true);
    return true;
}

// The moments of one timeline step, in the order and range the speed's sign gives.
void RunMoments(CInstance* instance, int32_t timelineIndex, int32_t from, int32_t to, bool descending) {
    // In both directions the first index is run and the last is not, so equal indices run nothing.
    if (!descending) {
        for (int32_t m = from; m < to; ++m) TimeLine_PerformMoment(instance, instance, timelineIndex, m);
    } else {
        for (int32_t m = from; m > to; --m) TimeLine_PerformMoment(instance, instance, timelineIndex, m);
    }
}

void StepTimeline(CInstance* instance) {
    InstancePath* record = instance->path;
    if (!record || record->timelineIndex < 0) return;
    int32_t index = record->timelineIndex;
    CTimeLine* timeline = TimeLine_Data(index);
    if (!timeline || timeline->Count() < 1) return;
    // Position and speed are copied before any moment runs; the comparison further down uses the
    // copy to see whether a script moved the position.
    float p = record->timelinePosition;
    float speed = record->timelineSpeed;
    // With moments at 0, 5 and 10, position 4 and speed 2 give the range [4, 6), which is index 1
    // up to but not including 2: the moment at 5 runs. With speed -2 from position 5 the range is
    // (3, 5]: it starts at index 1 and stops before index 0, so the moment at 5 runs again.
    if (speed >= 0) {
        // Speed 0 runs what lies between the previous position and the position (a script may have
        // moved it); otherwise [p, p + speed).
        float start = speed == 0 ? record->timelinePositionPrevious : p;
        RunMoments(instance, index, timeline->FindFirstAtOrAfter(start), timeline->FindFirstAtOrAfter(p + speed),
                   false);
    } else {
        // Backwards the step covers (p + speed, p], latest moment first.
        RunMoments(instance, index, timeline->FindLastAtOrBefore(p), timeline->FindLastAtOrBefore(p + speed), true);
    }
    // A moment may have destroyed the record's timeline or moved the position.
    record = instance->path;
    // The pointer from before the moments may be stale, so the timeline is looked up again under
    // the index the step began with.
    timeline = TimeLine_Data(index);
    if (!record) return;
    // A position set by a moment's script wins; the speed is added only when the position is still
    // the one the step started from.
    if (record->timelinePosition == p) record->timelinePosition = p + speed;
    record->timelinePositionPrevious = p;
    if (!(instance->instanceFlags & INSTANCE_TIMELINE_LOOPS) || !timeline || timeline->Count() < 1) return;
    // Wrapping needs the position to go beyond the end, and the excess is dropped. With the last
    // moment at 10, moving from 8 by 3 gives 11 and then 0, while landing exactly on 10 stays
    // there for the next step to run that moment.
    float last = static_cast<float>(timeline->GetTime(timeline->Count() - 1));
    if (speed >= 0 && record->timelinePosition > last) record->timelinePosition = 0;
    if (speed < 0 && record->timelinePosition < 0) record->timelinePosition = last;
}

}  // namespace

void Run_FlushDeferredLists() { Room_FlushDeferredLists(); }

namespace {

// One animation step; `newer` and `fps` are read once for a whole pass. True when the animation
// ended and its event ran (which may change the game speed).
bool StepAnimation(CInstance* instance, bool newer, double fps) {
    CSprite* sprite = Sprite_Data(instance->spriteIndex);
    // In the older model, or without a sprite, the instance's own speed is the whole step.
    if (!newer || !sprite) {
        instance->imageIndex += instance->imageSpeed;
    } else if (sprite->playbackSpeedType == 1) {
        // Type 1 counts the sprite's speed per game step, whatever the frame rate.
        instance->imageIndex += sprite->playbackSpeed * instance->imageSpeed;
    } else {
        // Other types count it per second: a playback speed of 15 at 60 steps a second with an
        // image speed of 1 adds 0.25. A rate of 0 leaves the image where it is instead of dividing
        // by it.
        if (fps != 0) instance->imageIndex += static_cast<float>(sprite->playbackSpeed / fps) * instance->imageSpeed;
    }
    // Without a sprite there is no animation to end.
    float count = sprite ? instance->GetImageNumber() : 0;
    if (count <= 0) return false;
    // The index wraps at either end and keeps its fraction: with 4 images, 4.5 becomes 0.5 and
    // -0.25 becomes 3.75. Running backwards past the start therefore also counts as an end.
    if (instance->imageIndex >= count) {
        instance->imageIndex -= count;
    } else if (instance->imageIndex < 0) {
        instance->imageIndex += count;
    } else {
        return false;
    }
    // Raised after the wrap, so the handler sees the wrapped index and can replace it.
    Instance_PerformEvent(instance, instance, EVENT_OTHER, kOtherAnimationEnd);
    return true;
}

}  // namespace

// For stepping a single instance outside the pass, so the model and the frame rate are read here
// on each call.
void Instance_StepAnimation(CInstance* instance) { StepAnimation(instance, Game_IsNewerModel(), g_GameSpeed.GetFPS()); }

void Run_PrepareInstances(bool* anyPath, bool* anyTimeline) {
    *anyPath = false;
    *anyTimeline = false;
    InstanceList* active = ActiveList();
    if (!active) return;
    const bool newer = Game_IsNewerModel();
    double fps = g_GameSpeed.GetFPS();
    InstanceList_Walk(*active, [&](CInstance* instance) {
        // The previous position is recorded for every instance walked, before its animation event
        // can move it.
        instance->xprevious = instance->x;
        instance->yprevious = instance->y;
        if (InstancePath* record = instance->path) {
            record->positionPrevious = record->position;
            if (record->pathIndex >= 0) *anyPath = true;
        }
        if (instance->instanceFlags & INSTANCE_TIMELINE_RUNNING) *anyTimeline = true;
        // The flags above are gathered before this instance's animation event runs. The rate is
        // read again only after an event has run, since only then can a script have changed it.
        if (instance->IsLive() && StepAnimation(instance, newer, fps)) fps = g_GameSpeed.GetFPS();
    });
}

void Run_StepEvent(int32_t subKind) {
    ForEachListed(EVENT_STEP, subKind, [&](CInstance* instance, ListedObject& object) { object.Deliver(instance); });
}

void Run_Alarms() {
    // Each alarm is a phase with its own stamp: all instances count alarm 0 down before any counts
    // alarm 1, and an instance created by one alarm's handler may take part in the next.
    for (int32_t alarm = 0; alarm < INSTANCE_ALARM_COUNT; ++alarm) {
        ForEachListed(EVENT_ALARM, alarm, [&](CInstance* instance, ListedObject& object) {
            int32_t count = instance->alarms[alarm];
            // A negative count means the alarm is off. A count of 2 becomes 1 silently, 1 becomes
            // 0 and fires, and 0 becomes -1 without firing.
            if (count < 0) return;
            // Stored before delivery, so a handler that sets its own alarm again is not
            // overwritten.
            instance->alarms[alarm] = --count;
            if (count == 0) object.Deliver(instance);
        });
    }
}

void Run_Timelines() {
    InstanceList* active = ActiveList();
    if (!active) return;
    int64_t stamp = TakePhaseStamp();
    CInstance* next = nullptr;
    for (CInstance* instance = active->first; instance; instance = next) {
        // Taken before the moments run, since they may unlink this instance from the room's list.
        next = instance->nextInRoom;
        if (SkippedBy(instance, stamp) || !(instance->instanceFlags & INSTANCE_TIMELINE_RUNNING)) continue;
        StepTimeline(instance);
    }
}

bool Run_Motion(bool anyPath) {
    // A physics world takes over the motion entirely: friction, paths and speeds below are not
    // applied, and the true result tells the caller so. The anyPath argument matters only on this
    // route.
    if (void* world = g_CurrentRoomServices.physicsWorld ? g_CurrentRoomServices.physicsWorld() : nullptr) {
        int32_t rate = Game_IsNewerModel() ? static_cast<int32_t>(g_GameSpeed.GetFPS()) : Room_SpeedOrDefault();
        Physics_StepWorld(world, rate, anyPath);
        return true;
    }
    InstanceList* active = ActiveList();
    if (!active) return false;
    int64_t stamp = TakePhaseStamp();
    InstanceList_Walk(*active, [&](CInstance* instance) {
        if (!instance->IsLive()) return;
        // Most instances have no friction, gravity or path: their motion is the speed alone.
        if (instance->friction != 0 || instance->gravity != 0) Instance_ApplyFrictionGravity(instance);
        // The path is followed before the stamp is looked at, so an instance created during this
        // phase still moves along its path and only misses the path-end event.
        if (instance->path && Instance_FollowPath(instance) && instance->creationStamp <= stamp) {
            Instance_PerformEvent(instance, instance, EVENT_OTHER, kOtherPathEnd);
        }
        // The speed is added after path and event, using the values they leave behind.
        instance->SetPosition(instance->x + instance->hspeed, instance->y + instance->vspeed);
    });
    return false;
}

void Run_OtherEvents() {
    const CRoom* room = Room_Current();
    // Without a current room both sizes are 0, and the room tests then measure against the origin.
    const int32_t width = room ? room->width : 0;
    const int32_t height = room ? room->height : 0;

    ForEachListed(EVENT_OTHER, kOtherOutsideRoom, [&](CInstance* instance, ListedObject& object) {
        bool inside;
        if (HasShape(instance)) {
            FreshBox(instance);
            inside = instance->bboxRight >= 0 && instance->bboxLeft <= width && instance->bboxBottom >= 0 &&
                     instance->bboxTop <= height;
        } else {
            inside = instance->x >= 0 && instance->x <= width && instance->y >= 0 && instance->y <= height;
        }
        if (inside) {
            // Clearing the flag arms the event again, so leaving the room a second time raises it
            // once more.
            instance->instanceFlags &= ~INSTANCE_OUTSIDE_ROOM;
            return;
        }
        bool wasOutside = (instance->instanceFlags & INSTANCE_OUTSIDE_ROOM) != 0;
        // The flag is set before delivery and makes this event fire on the change only: an
        // instance that stays outside gets it once, not at every step.
        instance->instanceFlags |= INSTANCE_OUTSIDE_ROOM;
        if (!wasOutside) object.Deliver(instance);
    });

    // Unlike the event above, this one is raised on each pass while the instance lies over or
    // beyond an edge. Touching the edge exactly does not count: a right side equal to the width is
    // still inside.
    ForEachListed(EVENT_OTHER, kOtherIntersectBoundary, [&](CInstance* instance, ListedObject& object) {
        bool crossing;
        if (HasShape(instance)) {
            FreshBox(instance);
            crossing = instance->bboxLeft < 0 || instance->bboxRight > width || instance->bboxTop < 0 ||
                       instance->bboxBottom > height;
        } else {
            crossing = instance->x < 0 || instance->x > width || instance->y < 0 || instance->y > height;
        }
        if (crossing) object.Deliver(instance);
    });

    if (!room || !room->viewsEnabled) return;
    ViewGeometry views[kRoomViewCount];
    bool visible[kRoomViewCount];
    // All views are measured before the first view event, so a handler that moves a view does not
    // affect the tests in the rest of this pass.
    for (int32_t n = 0; n < kRoomViewCount; ++n) visible[n] = ViewGeometryOf(n, &views[n]);

    for (int32_t n = 0; n < kRoomViewCount; ++n) {
        if (!visible[n]) continue;
        ForEachListed(EVENT_OTHER, kOtherOutsideView + n, [&](CInstance* instance, ListedObject& object) {
            if (View_IsOutside(views[n], TestBoxOf(instance))) object.Deliver(instance);
        });
    }
    // A second loop, not a second test in the first one, so every view's outside events come
    // before any boundary event.
    for (int32_t n = 0; n < kRoomViewCount; ++n) {
        if (!visible[n]) continue;
        ForEachListed(EVENT_OTHER, kOtherViewBoundary + n, [&](CInstance* instance, ListedObject& object) {
            if (View_IntersectsBoundary(views[n], TestBoxOf(instance))) {
                object.Deliver(instance);
            }
        });
    }
}

ViewGeometry View_GeometryFromRect(float x, float y, float width, float height, float angle) {
    double xs[4], ys[4];
    // At or below this angle the view is treated as upright and snapped to whole pixels. Position
    // and size are rounded separately: x 10.6 with width 100.4 gives 11 to 111.
    if (angle <= 0.0001f) {
        double l = std::nearbyint(x), t = std::nearbyint(y);
        double r = l + std::nearbyint(width), b = t + std::nearbyint(height);
        xs[0] = l, ys[0] = t, xs[1] = r, ys[1] = t, xs[2] = r, ys[2] = b, xs[3] = l, ys[3] = b;
        return GeometryFromCorners(xs, ys, false);
    }
    double cx = x + width / 2.0, cy = y + height / 2.0;
    // The corners turn about the view's centre, with the angle negated. A 200 by 100 view centred
    // on the origin with an angle of 90 has its corner (-100,-50) moved to (-50,100).
    double radians = -angle * 3.14159265358979323846 / 180.0;
    double c = std::cos(radians), s = std::sin(radians);
    const double dx[4] = {-width / 2.0, width / 2.0, width / 2.0, -width / 2.0};
    const double dy[4] = {-height / 2.0, -height / 2.0, height / 2.0, height / 2.0};
    for (int i = 0; i < 4; ++i) {
        xs[i] = cx + dx[i] * c - dy[i] * s;
        ys[i] = cy + dx[i] * s + dy[i] * c;
    }
    return GeometryFromCorners(xs, ys, true);
}

bool View_IsOutside(const ViewGeometry& view, const ViewTestBox& box) {
    if (OutsideBoundingBox(view, box)) return true;
    // For an upright view the enclosing box is the view itself, so only a rotated one needs the
    // edge test: its enclosing box has corners that the view does not cover.
    return view.rotated && SeparatedByEdge(view, box);
}

bool View_IntersectsBoundary(const ViewGeometry& view, const ViewTestBox& box) {
    // A bare point has no extent to straddle an edge, so instances without a shape never raise the
    // boundary event.
    if (!box.hasShape || OutsideBoundingBox(view, box)) return false;
    if (!view.rotated) {
        // Touching counts as crossing: in a view from 0 to 640, a box whose right side is exactly
        // 640 is not strictly inside.
        bool strictlyInside =
            box.right < view.right && box.left > view.left && box.bottom < view.bottom && box.top > view.top;
        return !strictlyInside;
    }
    // A rotated view is crossed when the box is not wholly beyond one edge yet has at least one
    // corner outside.
    return !SeparatedByEdge(view, box) && AnyCornerOutside(view, box);
}
