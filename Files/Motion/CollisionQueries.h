#pragma once
// The workers behind the collision, placement, position and distance built-ins, shared with the
// motion and planning code. A target is an instance target: -3 all, an instance id (100000 and
// up), or an object index (that object's instances and its descendants'); -1, -2 and -4 match
// nothing here. Only live instances (neither destroyed nor deactivated) are ever found.
//
// Each worker returns the first instance found when `found` is null; with a list it appends every
// instance found and returns null. Which instance comes first is the collision tree's order when
// the tree serves the query.

#include <cstdint>
#include <vector>

#include "Files/Object/Instance.h"
#include "Files/Object/InstanceIterator.h"
#include "Files/Object/Object.h"

class CDS_List;

using InstanceFound = std::vector<CInstance*>;

// Shape queries; notme skips the caller.
CInstance* Collision_Point(CInstance* caller, float x, float y, int32_t target, bool precise, bool notme,
                           InstanceFound* found);
CInstance* Collision_Rectangle(CInstance* caller, float x1, float y1, float x2, float y2, int32_t target, bool precise,
                               bool notme, InstanceFound* found);
// The ellipse inscribed in the rectangle.
CInstance* Collision_Ellipse(CInstance* caller, float x1, float y1, float x2, float y2, int32_t target, bool precise,
                             bool notme, InstanceFound* found);
CInstance* Collision_Line(CInstance* caller, float x1, float y1, float x2, float y2, int32_t target, bool precise,
                          bool notme, InstanceFound* found);

// The instances the caller's mask would touch with the caller at (x, y); the caller ends where it was.
CInstance* Instance_Place(CInstance* caller, float x, float y, int32_t target, InstanceFound* found);
// The instances whose mask contains the point.
CInstance* Instance_Position(float x, float y, int32_t target, InstanceFound* found);

// True when the caller at (x, y) touches no instance of the target.
bool Place_Empty(CInstance* caller, float x, float y, int32_t target);
// True when the caller at (x, y) touches no solid instance.
bool Place_Free(CInstance* caller, float x, float y);
bool Place_Meeting(CInstance* caller, int32_t target, float x, float y);
bool Position_Meeting(float x, float y, int32_t target);
// position_meeting: -1 and -2 stand for self and other; with the tree the point is truncated.
bool Position_MeetingTarget(CInstance* self, CInstance* other, float x, float y, int32_t target);

// The gap between the two instances' bounding boxes (0 when they overlap).
float Instance_BoxDistance(CInstance* instance, CInstance* caller);
// distance_to_object: the smallest box gap to a live instance of the target other than the caller;
// 1000000 when there is none.
float Instance_DistanceToObject(CInstance* caller, CInstance* other, int32_t target);
// distance_to_point: from the point to the caller's bounding box.
double Instance_DistanceToPoint(CInstance* caller, double x, double y);
// place_snapped: whether the caller's position lies on the grid (within 0.001).
bool Instance_PlaceSnapped(const CInstance* caller, double hsnap, double vsnap);

// Appends the found instances' ids (as reals) to the script's list; ordered sorts them by their
// positions' squared distance to (x, y).
void DsList_AddInstances(const InstanceFound& found, CDS_List* list, float x, float y, bool ordered);

// Calls visit for each instance the target denotes (self, other, all, an id, or an object with its
// descendants and the instances waiting to join it), live or not; the caller filters.
template <typename Visit>
void Instance_ForEachTarget(int32_t target, CInstance* self, CInstance* other, Visit&& visit) {
    InstanceIterator iterator;
    iterator.Init(target, self, other);
    for (CInstance* instance = iterator.Current(); instance; iterator.Next(), instance = iterator.Current()) {
        visit(instance);
    }
}
