/*
 * Finds the instances hit by a point, rectangle, ellipse or line, or by a caller placed somewhere
 * else, and measures distances between boxes and points. A query either scans the target's
 * instance list or takes candidates from the collision tree, then runs the exact test on each live
 * one. Without a found list it stops at the first hit and returns it; with one it appends every
 * hit and returns null. Tree queries share one candidate vector, so one must finish before the
 * next begins.
 */
#include "Files/Motion/CollisionQueries.h"

#include <algorithm>
#include <cmath>

#include "Files/Code/ScriptValue.h"
#include "Files/DataStructures/DsList.h"
#include "Files/Collision/CollisionTree.h"
#include "Files/Collision/Instance_BBox.h"

namespace {

bool Solid(const CInstance* instance) { return (instance->instanceFlags & INSTANCE_SOLID) != 0; }

// The distance functions read the box fields directly, so a box marked dirty has to be recomputed
// first.
void Refresh(CInstance* instance) {
    if (instance->instanceFlags & INSTANCE_BBOX_DIRTY) Instance_ComputeBoundingBox(instance, true);
}

// The target rule of tree candidates.
bool MatchesTarget(const CInstance* instance, int32_t target) {
    if (target == TARGET_ALL) return true;
    if (target >= INSTANCE_ID_BASE) return instance->id == target;
    if (instance->objectIndex == target) return true;
    // Instances of descendant objects match too, so a query for a parent object also reports its
    // children's instances.
    return instance->object && instance->object->HasAncestor(target);
}

// Takes a passing candidate: true when the query is over (first-found form).
bool Take(CInstance* candidate, InstanceFound* found, CInstance** first) {
    if (!found) {
        *first = candidate;
        return true;
    }
    // Returning false keeps the search going, and first stays null: the caller has to look in
    // found for the hits.
    found->push_back(candidate);
    return false;
}

// Scans the target's instances in list order.
template <typename Test>
CInstance* Scan(int32_t target, InstanceFound* found, Test&& test) {
    CInstance* first = nullptr;
    auto consider = [&](CInstance* candidate) {
        // The order matters: instances that are not live never reach the test, and only a hit that
        // passes it is taken. The result is true only when the scan should stop.
        return candidate->IsLive() && test(candidate) && Take(candidate, found, &first);
    };
    if (target == TARGET_ALL) {
        if (!g_CurrentRoomInstances) return nullptr;
        for (CInstance* at = g_CurrentRoomInstances->active.first; at; at = at->nextInRoom) {
            if (consider(at)) break;
        }
    } else if (target >= INSTANCE_ID_BASE) {
        // There is a single candidate, so the result of consider has no loop to end.
        if (CInstance* instance = Instance_FindById(target)) consider(instance);
    } else if (target >= 0) {
        if (CObject* object = Object_Data(target)) {
            for (InstanceNode* node = object->allInstances; node; node = node->next) {
                if (consider(node->instance)) break;
            }
        }
    }
    // Still null when nothing passed, when hits went to found, or when a negative target other
    // than TARGET_ALL matched no branch.
    return first;
}

// Tree candidates are gathered first, so that the tests may refresh boxes (and so move entries)
// without disturbing the walk. Callers bring the tree up to date (CollisionTree_ProcessMoved)
// before a placement query moves the caller, so that its temporary box never enters the tree.
bool Gather(CInstance* instance, void* context) {
    static_cast<std::vector<CInstance*>*>(context)->push_back(instance);
    return true;
}

std::vector<CInstance*>& Candidates() {
    // Kept between queries to reuse its memory. The reference handed out is valid only until the
    // next tree query clears it.
    static std::vector<CInstance*> candidates;
    return candidates;
}

const std::vector<CInstance*>& TreeCandidates(const TreeBox& box) {
    std::vector<CInstance*>& candidates = Candidates();
    candidates.clear();
    // Without a tree index the list stays empty and the query finds nothing.
    if (CollisionIndex* index = CollisionTree_Index()) index->Search(box, Gather, &candidates, nullptr);
    return candidates;
}

const std::vector<CInstance*>& TreeLineCandidates(float x1, float y1, float x2, float y2) {
    std::vector<CInstance*>& candidates = Candidates();
    candidates.clear();
    if (CollisionIndex* index = CollisionTree_Index()) index->SearchLine(x1, y1, x2, y2, Gather, &candidates, nullptr);
    return candidates;
}

template <typename Test>
CInstance* FromTree(const std::vector<CInstance*>& candidates, int32_t target, InstanceFound* found, Test&& test) {
    CInstance* first = nullptr;
    for (CInstance* candidate : candidates) {
        // The tree can return entries of other kinds, so the kind is checked before the candidate
        // is treated as an instance.
        if (candidate->objectKind != OBJECT_KIND_INSTANCE || !candidate->IsLive()) continue;
        if (!MatchesTarget(candidate, target) || !test(candidate)) continue;
        if (Take(candidate, found, &first)) break;
    }
    return first;
}

// Corners may come in any order, and fractions are cut toward zero: (10.9, 5.2) and (-3.7, 8.9)
// give the box -3, 5, 10, 8. Only the tree search uses this box; the exact test still gets the
// original coordinates.
TreeBox TruncatedBox(float x1, float y1, float x2, float y2) {
    const int32_t ax = int32_t(x1), ay = int32_t(y1), bx = int32_t(x2), by = int32_t(y2);
    return {std::min(ax, bx), std::min(ay, by), std::max(ax, bx), std::max(ay, by)};
}

// notme: the caller is never reported, and asking for the caller's own id finds nothing.
bool ExcludesEverything(const CInstance* caller, int32_t target, bool notme) {
    // Only the caller's own id can be ruled out up front. For an object or TARGET_ALL, the test of
    // each query skips the caller instead.
    return notme && caller && target == caller->id;
}

// The caller moved to (x, y) for the length of one placement query. When the query moved it, it
// goes back afterwards with the box it had; when the query asked about the place where it already
// stands, the box refreshed for the query is its current box and stays.
class TemporaryPlacement {
public:
    TemporaryPlacement(CInstance* caller, float x, float y)
        : m_caller(caller),
          m_x(caller->x),
          m_y(caller->y),
          m_left(caller->bboxLeft),
          m_top(caller->bboxTop),
          m_right(caller->bboxRight),
          m_bottom(caller->bboxBottom),
          m_moved(x != caller->x || y != caller->y) {
        // The initialisers have already saved the old position and box and compared the positions,
        // so moving the caller must stay in the body, after them.
        caller->SetPosition(x, y);
        Instance_ComputeBoundingBox(caller, false);
    }
    ~TemporaryPlacement() {
        if (!m_moved) return;
        m_caller->SetPosition(m_x, m_y);
        // The saved box is put back as it was rather than computed again.
        m_caller->bboxLeft = m_left;
        m_caller->bboxTop = m_top;
        m_caller->bboxRight = m_right;
        m_caller->bboxBottom = m_bottom;
    }
    // A copy would restore the caller a second time when it is destroyed.
    TemporaryPlacement(const TemporaryPlacement&) = delete;
    TemporaryPlacement& operator=(const TemporaryPlacement&) = delete;

private:
    CInstance* m_caller;
    float m_x, m_y;
    int32_t m_left, m_top, m_right, m_bottom;
    bool m_moved;
};

// Every placement query: the caller at (x, y) against the target's candidates, tree or scan.
template <typename Test>
CInstance* PlaceQuery(CInstance* caller, float x, float y, int32_t target, int32_t mode, InstanceFound* found,
                      Test&& test) {
    if (mode == 1) CollisionTree_ProcessMoved();
    // Must live until the result is computed, since the tests read the caller's position and box.
    // It goes out of scope on return, which puts the caller back.
    TemporaryPlacement placed(caller, x, y);
    if (mode == 1) {
        // The search box is the caller's box at (x, y), and the caller itself is dropped because
        // its own tree entry may lie in that box.
        return FromTree(TreeCandidates(CollisionTree_BoxOf(caller)), target, found,
                        [&](CInstance* c) { return c != caller && test(c); });
    }
    return Scan(target, found, test);
}

}  // namespace

// Always scans the target's list; the tree is not used for points here.
CInstance* Collision_Point(CInstance* caller, float x, float y, int32_t target, bool precise, bool notme,
                           InstanceFound* found) {
    if (ExcludesEverything(caller, target, notme)) return nullptr;
    return Scan(target, found,
                [&](CInstance* c) { return !(notme && c == caller) && Instance_CollisionPoint(c, x, y, precise); });
}

CInstance* Collision_Rectangle(CInstance* caller, float x1, float y1, float x2, float y2, int32_t target, bool precise,
                               bool notme, InstanceFound* found) {
    if (ExcludesEverything(caller, target, notme)) return nullptr;
    auto test = [&](CInstance* c) {
        return !(notme && c == caller) && Instance_CollisionRectangle(c, x1, y1, x2, y2, precise);
    };
    // -1 means there is nothing to find, 1 selects the tree, and any other mode falls through to
    // the scan.
    const int32_t mode = CollisionTree_PrepareTarget(target, nullptr);
    if (mode == -1) return nullptr;
    if (mode == 1) {
        // Brings moved instances up to date in the tree before the search, so that they are found
        // where they are now.
        CollisionTree_ProcessMoved();
        return FromTree(TreeCandidates(TruncatedBox(x1, y1, x2, y2)), target, found, test);
    }
    return Scan(target, found, test);
}

// Like the point query, this always scans.
CInstance* Collision_Ellipse(CInstance* caller, float x1, float y1, float x2, float y2, int32_t target, bool precise,
                             bool notme, InstanceFound* found) {
    if (ExcludesEverything(caller, target, notme)) return nullptr;
    return Scan(target, found, [&](CInstance* c) {
        return !(notme && c == caller) && Instance_CollisionEllipse(c, x1, y1, x2, y2, precise);
    });
}

CInstance* Collision_Line(CInstance* caller, float x1, float y1, float x2, float y2, int32_t target, bool precise,
                          bool notme, InstanceFound* found) {
    if (ExcludesEverything(caller, target, notme)) return nullptr;
    auto test = [&](CInstance* c) {
        return !(notme && c == caller) && Instance_CollisionLine(c, x1, y1, x2, y2, precise);
    };
    const int32_t mode = CollisionTree_PrepareTarget(target, nullptr);
    if (mode == -1) return nullptr;
    if (mode == 1) {
        CollisionTree_ProcessMoved();
        // The tree is searched along the segment itself rather than its bounding box, which leaves
        // fewer candidates for a long diagonal line.
        return FromTree(TreeLineCandidates(x1, y1, x2, y2), target, found, test);
    }
    return Scan(target, found, test);
}

// The exact test runs with the caller already moved to (x, y), so it compares each candidate with
// the caller's temporary place.
CInstance* Instance_Place(CInstance* caller, float x, float y, int32_t target, InstanceFound* found) {
    const int32_t mode = CollisionTree_PrepareTarget(target, nullptr);
    if (mode == -1) return nullptr;
    return PlaceQuery(caller, x, y, target, mode, found,
                      [&](CInstance* c) { return Instance_CollisionInstance(c, caller, true); });
}

// Has no caller, so no instance is left out for being the one that asks.
CInstance* Instance_Position(float x, float y, int32_t target, InstanceFound* found) {
    return Scan(target, found, [&](CInstance* c) { return Instance_CollisionPoint(c, x, y, true); });
}

bool Place_Empty(CInstance* caller, float x, float y, int32_t target) {
    const int32_t mode = CollisionTree_PrepareTarget(target, nullptr);
    // A target with nothing to find leaves the place empty, so the answer here is true, where
    // Instance_Place returns null.
    if (mode == -1) return true;
    return !PlaceQuery(caller, x, y, target, mode, nullptr, [&](CInstance* c) {
        return c->id != caller->id && Instance_CollisionInstance(c, caller, true);
    });
}

bool Place_Free(CInstance* caller, float x, float y) {
    // There is no target to prepare, so the mode depends only on whether the tree is in use; 2
    // leads PlaceQuery to the scan.
    const int32_t mode = CollisionTree_InUse() ? 1 : 2;
    // The solid flag is checked first, which spares the collision test for the other instances.
    return !PlaceQuery(caller, x, y, TARGET_ALL, mode, nullptr,
                       [&](CInstance* c) { return Solid(c) && Instance_CollisionInstance(c, caller, true); });
}

bool Place_Meeting(CInstance* caller, int32_t target, float x, float y) {
    return Instance_Place(caller, x, y, target, nullptr) != nullptr;
}

bool Position_Meeting(float x, float y, int32_t target) { return Instance_Position(x, y, target, nullptr) != nullptr; }

bool Position_MeetingTarget(CInstance* self, CInstance* other, float x, float y, int32_t target) {
    // Self and other become plain instance ids before the target is prepared. When the matching
    // instance is null, the target stays as it was.
    if (target == TARGET_SELF && self)
        target = self->id;
    else if (target == TARGET_OTHER && other)
        target = other->id;
    const int32_t mode = CollisionTree_PrepareTarget(target, nullptr);
    if (mode == -1) return false;
    if (mode == 2) return Position_Meeting(x, y, target);
    // The tree route works on whole coordinates for both the search and the test: (10.7, 4.2) is
    // tested at (10, 4).
    const int32_t px = int32_t(x), py = int32_t(y);
    CollisionTree_ProcessMoved();
    return FromTree(TreeCandidates({px, py, px, py}), target, nullptr,
                    [&](CInstance* c) { return Instance_CollisionPoint(c, float(px), float(py), true); }) != nullptr;
}

// Measures the gap between the two boxes on each axis, 0 where they overlap or touch. If the
// instance starts at 23 and the caller ends at 20, dx is 3; with a vertical gap of 4 the distance
// is 5. The sign of a gap is lost in the squares.
float Instance_BoxDistance(CInstance* instance, CInstance* caller) {
    Refresh(instance);
    Refresh(caller);
    float dx = 0, dy = 0;
    if (instance->bboxLeft > caller->bboxRight)
        dx = float(instance->bboxLeft - caller->bboxRight);
    else if (instance->bboxRight < caller->bboxLeft)
        dx = float(instance->bboxRight - caller->bboxLeft);
    if (instance->bboxTop > caller->bboxBottom)
        dy = float(instance->bboxTop - caller->bboxBottom);
    else if (instance->bboxBottom < caller->bboxTop)
        dy = float(instance->bboxBottom - caller->bboxTop);
    return std::sqrt(dx * dx + dy * dy);
}

float Instance_DistanceToObject(CInstance* caller, CInstance* other, int32_t target) {
    // Also the result when no other live instance matches the target, and the upper limit of any
    // distance returned.
    float best = 1000000.0f;
    Instance_ForEachTarget(target, caller, other, [&](CInstance* candidate) {
        if (candidate == caller || !candidate->IsLive()) return;
        best = std::min(best, Instance_BoxDistance(candidate, caller));
    });
    return best;
}

// A point inside the box or on its edge is at distance 0. For a box from 10 to 20 on both axes,
// the point (26, 2) gives dx 6 and dy -8, so 10.
double Instance_DistanceToPoint(CInstance* caller, double x, double y) {
    Refresh(caller);
    double dx = 0, dy = 0;
    if (x > caller->bboxRight)
        dx = x - caller->bboxRight;
    else if (x < caller->bboxLeft)
        dx = x - caller->bboxLeft;
    if (y > caller->bboxBottom)
        dy = y - caller->bboxBottom;
    else if (y < caller->bboxTop)
        dy = y - caller->bboxTop;
    return std::sqrt(dx * dx + dy * dy);
}

bool Instance_PlaceSnapped(const CInstance* caller, double hsnap, double vsnap) {
    auto off = [](double value, double snap) {
        // A step of zero or less leaves that axis unchecked and avoids the division.
        if (snap <= 0) return false;
        const double r = std::nearbyint(value / snap);
        // The small tolerance absorbs rounding. With a step of 16, 48.0005 is 0.0005 from 48 and
        // counts as snapped, while 50 is 2 away and does not.
        return std::fabs(value - r * snap) >= 0.001;
    };
    return !off(caller->x, hsnap) && !off(caller->y, vsnap);
}

// Adds instance ids, not pointers, to the end of the list. Unordered, they keep the order in which
// the query found them.
void DsList_AddInstances(const InstanceFound& found, CDS_List* list, float x, float y, bool ordered) {
    if (found.empty()) return;
    if (!ordered) {
        for (CInstance* instance : found) list->Add(ScriptValue::Real(instance->id));
        return;
    }
    struct Entry {
        int32_t id;
        float distance;
    };
    std::vector<Entry> entries;
    entries.reserve(found.size());
    for (CInstance* instance : found) {
        const float dx = instance->x - x, dy = instance->y - y;
        // The squared distance sorts the same way as the real one, so no root is needed. It is
        // measured to the instance's position, not its box.
        entries.push_back({instance->id, dx * dx + dy * dy});
    }
    // Instances at equal distances may come out in either order, as std::sort does not keep ties
    // in place.
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.distance < b.distance; });
    for (const Entry& entry : entries) list->Add(ScriptValue::Real(entry.id));
}
