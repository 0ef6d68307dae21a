// Collision, placement, position and distance built-ins over the query workers.

#include "Files/Collision/Function_Collision.h"

#include "Files/Base/ErrorReport.h"
#include "Files/Code/ArgumentFetch.h"
#include "Files/Code/ScriptValue.h"
#include "Files/DataStructures/DsCore.h"
#include "Files/DataStructures/DsList.h"
#include "Files/Motion/CollisionQueries.h"

namespace {

// What a script gets in place of an instance id when nothing was found.
constexpr double kNoone = -4.0;

ScriptValue IdOf(const CInstance* instance) { return ScriptValue::Real(instance ? instance->id : kNoone); }
// Answers as a real, 1 or 0, whereas position_meeting answers with a Bool value.
ScriptValue Flag(bool value) { return ScriptValue::Real(value ? 1.0 : 0.0); }

// An argument that may be left out: false when it was not passed.
bool OptionalBool(int argc, ScriptValue* args, int i) { return i < argc && VLGetBool(args, i); }

// The script's list of a _list built-in; a missing one is reported and ends the call.
CDS_List* ListArgument(ScriptValue* args, int i) {
    // Callers return at once on null, before any query runs, and leave result as it was handed to
    // them.
    CDS_List* list = DsList_Find(VLGetInt32(args, i));
    if (!list) Error_Report("Data structure with index does not exist.", false);
    return list;
}

// Runs a worker into a temporary list, appends the ids to the script's list and answers the count.
template <typename Worker>
void ListResult(ScriptValue& result, CDS_List* list, float x, float y, bool ordered, Worker&& worker) {
    // The worker fills a fresh list so that the answer counts this call's finds alone: two found
    // for a script list that already holds three gives 2, not 5. x and y are the reference point
    // passed along for the ordered case.
    InstanceFound found;
    worker(&found);
    DsList_AddInstances(found, list, x, y, ordered);
    result = ScriptValue::Real(double(found.size()));
}

// One layout for rectangles, ellipses, lines and circles, so that each built-in hands its worker
// the same fields. The corners are kept as the script gave them; nothing here sorts them.
struct Shape {
    float x1, y1, x2, y2;
    int32_t target;
    bool precise, notme;
};

// The common arguments of the rectangle-like shapes: x1, y1, x2, y2, target, prec, notme.
Shape RectangleArguments(ScriptValue* args) {
    return {VLGetFloat(args, 0), VLGetFloat(args, 1), VLGetFloat(args, 2), VLGetFloat(args, 3),
            VLGetInt32(args, 4), VLGetBool(args, 5),  VLGetBool(args, 6)};
}

// collision_circle: the ellipse inscribed in the circle's box.
Shape CircleArguments(ScriptValue* args) {
    // Centre (100, 50) with radius 20 becomes the box (80, 30) to (120, 70). A circle takes one
    // argument fewer than a rectangle, so target, prec and notme sit at 3, 4 and 5 instead of 4, 5
    // and 6.
    const float x = VLGetFloat(args, 0), y = VLGetFloat(args, 1), r = VLGetFloat(args, 2);
    return {x - r, y - r, x + r, y + r, VLGetInt32(args, 3), VLGetBool(args, 4), VLGetBool(args, 5)};
}

void F_CollisionPoint(ScriptValue& result, CInstance* self, CInstance*, int, ScriptValue* args) {
    // The null last argument means no list is gathered; the worker's returned instance is the
    // answer.
    result = IdOf(Collision_Point(self, VLGetFloat(args, 0), VLGetFloat(args, 1), VLGetInt32(args, 2),
                                  VLGetBool(args, 3), VLGetBool(args, 4), nullptr));
}

void F_CollisionPointList(ScriptValue& result, CInstance* self, CInstance*, int, ScriptValue* args) {
    // The list follows the five arguments shared with collision_point, and the ordered flag comes
    // after it at 6.
    CDS_List* list = ListArgument(args, 5);
    if (!list) return;
    const float x = VLGetFloat(args, 0), y = VLGetFloat(args, 1);
    const int32_t target = VLGetInt32(args, 2);
    const bool precise = VLGetBool(args, 3), notme = VLGetBool(args, 4), ordered = VLGetBool(args, 6);
    // Capturing by reference holds because ListResult runs the worker before it returns.
    ListResult(result, list, x, y, ordered,
               [&](InstanceFound* found) { Collision_Point(self, x, y, target, precise, notme, found); });
}

void F_CollisionRectangle(ScriptValue& result, CInstance* self, CInstance*, int, ScriptValue* args) {
    const Shape s = RectangleArguments(args);
    result = IdOf(Collision_Rectangle(self, s.x1, s.y1, s.x2, s.y2, s.target, s.precise, s.notme, nullptr));
}

void F_CollisionRectangleList(ScriptValue& result, CInstance* self, CInstance*, int, ScriptValue* args) {
    CDS_List* list = ListArgument(args, 7);
    if (!list) return;
    const Shape s = RectangleArguments(args);
    // The reference point for ordering is the middle of the rectangle: (10, 20) to (30, 60) gives
    // (20, 40).
    ListResult(result, list, (s.x1 + s.x2) / 2, (s.y1 + s.y2) / 2, VLGetBool(args, 8), [&](InstanceFound* found) {
        Collision_Rectangle(self, s.x1, s.y1, s.x2, s.y2, s.target, s.precise, s.notme, found);
    });
}

// Uses the ellipse worker; the box from CircleArguments is square, so the inscribed ellipse is a
// circle.
void F_CollisionCircle(ScriptValue& result, CInstance* self, CInstance*, int, ScriptValue* args) {
    const Shape s = CircleArguments(args);
    result = IdOf(Collision_Ellipse(self, s.x1, s.y1, s.x2, s.y2, s.target, s.precise, s.notme, nullptr));
}

void F_CollisionCircleList(ScriptValue& result, CInstance* self, CInstance*, int, ScriptValue* args) {
    // With one shared argument fewer than the rectangle, the list is at 6 and the ordered flag at
    // 7.
    CDS_List* list = ListArgument(args, 6);
    if (!list) return;
    const Shape s = CircleArguments(args);
    // The centre is read straight from the arguments, since Shape keeps only the box around it.
    ListResult(result, list, VLGetFloat(args, 0), VLGetFloat(args, 1), VLGetBool(args, 7), [&](InstanceFound* found) {
        Collision_Ellipse(self, s.x1, s.y1, s.x2, s.y2, s.target, s.precise, s.notme, found);
    });
}

void F_CollisionEllipse(ScriptValue& result, CInstance* self, CInstance*, int, ScriptValue* args) {
    const Shape s = RectangleArguments(args);
    result = IdOf(Collision_Ellipse(self, s.x1, s.y1, s.x2, s.y2, s.target, s.precise, s.notme, nullptr));
}

void F_CollisionEllipseList(ScriptValue& result, CInstance* self, CInstance*, int, ScriptValue* args) {
    CDS_List* list = ListArgument(args, 7);
    if (!list) return;
    const Shape s = RectangleArguments(args);
    // Ordered from the centre of the ellipse, which is the middle of its box.
    ListResult(result, list, (s.x1 + s.x2) / 2, (s.y1 + s.y2) / 2, VLGetBool(args, 8), [&](InstanceFound* found) {
        Collision_Ellipse(self, s.x1, s.y1, s.x2, s.y2, s.target, s.precise, s.notme, found);
    });
}

void F_CollisionLine(ScriptValue& result, CInstance* self, CInstance*, int, ScriptValue* args) {
    // Here the two corners are the ends of the line, so swapping them gives the same segment
    // traversed the other way.
    const Shape s = RectangleArguments(args);
    result = IdOf(Collision_Line(self, s.x1, s.y1, s.x2, s.y2, s.target, s.precise, s.notme, nullptr));
}

void F_CollisionLineList(ScriptValue& result, CInstance* self, CInstance*, int, ScriptValue* args) {
    CDS_List* list = ListArgument(args, 7);
    if (!list) return;
    const Shape s = RectangleArguments(args);
    // Ordered from the start of the line, not its middle: a line from (0, 0) to (100, 0) uses (0,
    // 0), so the order of the ends matters to the script.
    ListResult(result, list, s.x1, s.y1, VLGetBool(args, 8), [&](InstanceFound* found) {
        Collision_Line(self, s.x1, s.y1, s.x2, s.y2, s.target, s.precise, s.notme, found);
    });
}

void F_PlaceFree(ScriptValue& result, CInstance* self, CInstance*, int, ScriptValue* args) {
    // The place built-ins test the calling instance itself, so without one they return and leave
    // result untouched.
    if (!self) return;
    result = Flag(Place_Free(self, VLGetFloat(args, 0), VLGetFloat(args, 1)));
}

void F_PlaceEmpty(ScriptValue& result, CInstance* self, CInstance*, int argc, ScriptValue* args) {
    if (!self) return;
    // The target counts only when exactly three arguments were passed; otherwise the test runs
    // against all instances.
    const int32_t target = argc == 3 ? VLGetInt32(args, 2) : TARGET_ALL;
    result = Flag(Place_Empty(self, VLGetFloat(args, 0), VLGetFloat(args, 1), target));
}

void F_PlaceMeeting(ScriptValue& result, CInstance* self, CInstance* other, int, ScriptValue* args) {
    if (!self) return;
    const float x = VLGetFloat(args, 0), y = VLGetFloat(args, 1);
    int32_t target = VLGetInt32(args, 2);
    // The self and other keywords are turned into instance ids before the query. Without an other
    // instance, TARGET_OTHER goes to the worker as it is.
    if (target == TARGET_SELF)
        target = self->id;
    else if (target == TARGET_OTHER && other)
        target = other->id;
    // Tested after the replacement above; noone can meet nothing, so the answer is false without a
    // query.
    if (target == TARGET_NOONE) {
        result = Flag(false);
        return;
    }
    result = Flag(Place_Meeting(self, target, x, y));
}

void F_PlaceSnapped(ScriptValue& result, CInstance* self, CInstance*, int, ScriptValue* args) {
    if (!self) return;
    // Reads the position with VLGetReal, where the placement tests above read floats.
    result = Flag(Instance_PlaceSnapped(self, VLGetReal(args, 0), VLGetReal(args, 1)));
}

void F_DistanceToPoint(ScriptValue& result, CInstance* self, CInstance*, int, ScriptValue* args) {
    if (!self) return;
    result = ScriptValue::Real(Instance_DistanceToPoint(self, VLGetReal(args, 0), VLGetReal(args, 1)));
}

void F_DistanceToObject(ScriptValue& result, CInstance* self, CInstance* other, int, ScriptValue* args) {
    if (!self) return;
    // Keywords are not replaced here as in place_meeting; the worker receives both self and other
    // along with the raw target.
    result = ScriptValue::Real(Instance_DistanceToObject(self, other, VLGetInt32(args, 0)));
}

void F_InstancePosition(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    // The calling instance is not passed on, so the query has no self to leave out and also runs
    // when there is none.
    result = IdOf(Instance_Position(VLGetFloat(args, 0), VLGetFloat(args, 1), VLGetInt32(args, 2), nullptr));
}

void F_InstancePositionList(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    CDS_List* list = ListArgument(args, 3);
    if (!list) return;
    const float x = VLGetFloat(args, 0), y = VLGetFloat(args, 1);
    const int32_t target = VLGetInt32(args, 2);
    // A call with four arguments has no index 4, so OptionalBool answers false and the finds are
    // not ordered.
    ListResult(result, list, x, y, OptionalBool(argc, args, 4),
               [&](InstanceFound* found) { Instance_Position(x, y, target, found); });
}

void F_InstancePlace(ScriptValue& result, CInstance* self, CInstance*, int, ScriptValue* args) {
    if (!self) return;
    result = IdOf(Instance_Place(self, VLGetFloat(args, 0), VLGetFloat(args, 1), VLGetInt32(args, 2), nullptr));
}

void F_InstancePlaceList(ScriptValue& result, CInstance* self, CInstance*, int argc, ScriptValue* args) {
    // Checked before the list, so a call without an instance does not report a missing list.
    if (!self) return;
    CDS_List* list = ListArgument(args, 3);
    if (!list) return;
    const float x = VLGetFloat(args, 0), y = VLGetFloat(args, 1);
    const int32_t target = VLGetInt32(args, 2);
    // The reference point is the position being tried, not where the instance stands now.
    ListResult(result, list, x, y, OptionalBool(argc, args, 4),
               [&](InstanceFound* found) { Instance_Place(self, x, y, target, found); });
}

void F_PositionEmpty(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    // The opposite of a meeting with any instance at the point, hence the negation and TARGET_ALL.
    result = Flag(!Position_Meeting(VLGetFloat(args, 0), VLGetFloat(args, 1), TARGET_ALL));
}

void F_PositionMeeting(ScriptValue& result, CInstance* self, CInstance* other, int, ScriptValue* args) {
    // Hands self and other to the worker with the raw target, so that keywords can be resolved
    // there.
    result = ScriptValue::Bool(
        Position_MeetingTarget(self, other, VLGetFloat(args, 0), VLGetFloat(args, 1), VLGetInt32(args, 2)));
}

}  // namespace

// The "Game.." group interleaves these runs with the motion and instance built-ins; each run is a
// table of its own, registered at its place in the group.
constexpr BuiltinRow kPlaceBuiltins[] = {
    {"place_free", F_PlaceFree, 2},
    {"place_empty", F_PlaceEmpty, 2},
    {"place_meeting", F_PlaceMeeting, 3},
    {"place_snapped", F_PlaceSnapped, 2},
};
// The number in each row is the registered argument count. place_empty registers two, although
// F_PlaceEmpty reads a third when it is passed.
const BuiltinTable Collision_PlaceBuiltins = kPlaceBuiltins;

constexpr BuiltinRow kDistanceBuiltins[] = {
    {"distance_to_point", F_DistanceToPoint, 2},
    {"distance_to_object", F_DistanceToObject, 1},
};
const BuiltinTable Collision_DistanceBuiltins = kDistanceBuiltins;

constexpr BuiltinRow kCollisionBuiltins[] = {
    {"collision_point", F_CollisionPoint, 5},         {"collision_point_list", F_CollisionPointList, 7},
    {"collision_rectangle", F_CollisionRectangle, 7}, {"collision_rectangle_list", F_CollisionRectangleList, 9},
    {"collision_circle", F_CollisionCircle, 6},       {"collision_circle_list", F_CollisionCircleList, 8},
    {"collision_ellipse", F_CollisionEllipse, 7},     {"collision_ellipse_list", F_CollisionEllipseList, 9},
    {"collision_line", F_CollisionLine, 7},           {"collision_line_list", F_CollisionLineList, 9},
};
// Each _list row registers two arguments more than its plain form, for the list and the ordered
// flag. Their functions read both by fixed index without looking at argc, so these counts and
// indices must change together.
const BuiltinTable Collision_Builtins = kCollisionBuiltins;

// instance_position_list registers four arguments and reads a fifth when it is passed.
constexpr BuiltinRow kInstancePositionBuiltins[] = {
    {"instance_position", F_InstancePosition, 3},
    {"instance_position_list", F_InstancePositionList, 4},
};
const BuiltinTable Collision_InstancePositionBuiltins = kInstancePositionBuiltins;

constexpr BuiltinRow kInstancePlaceBuiltins[] = {
    {"instance_place", F_InstancePlace, 3},
    {"instance_place_list", F_InstancePlaceList, 5},
};
// instance_place_list registers all five arguments, unlike instance_position_list, though its
// function still checks argc before it reads the fifth.
const BuiltinTable Collision_InstancePlaceBuiltins = kInstancePlaceBuiltins;

constexpr BuiltinRow kPositionBuiltins[] = {
    {"position_empty", F_PositionEmpty, 2},
    {"position_meeting", F_PositionMeeting, 3},
};
const BuiltinTable Collision_PositionBuiltins = kPositionBuiltins;
