/*
 * Moves an instance along a CPath and applies friction and gravity to its ordinary motion. The
 * progress lives in the InstancePath record on the instance: Instance_StartPath or the setters
 * fill it in, and each Instance_FollowPath call advances it by one step. That call moves the
 * position, lets ApplyEndAction deal with an end, then maps the path point through Transform onto
 * the start point. xStart and yStart are where the beginning of the path lies for this instance.
 */
#include "Files/Path/Path_Follow.h"

#include <algorithm>
#include <cmath>

#include "Files/Path/Path_Main.h"

namespace {

constexpr float kPi = 3.1415927f;

// Removes small rounding errors from sine and cosine, so that a speed straight up does not leave a
// tiny sideways drift: 2.99996 becomes 3, while 2.999 stays.
float Snap(float value) {
    const float whole = std::round(value);
    return std::fabs(value - whole) < 0.0001f ? whole : value;
}

void MarkMoved(CInstance* instance) {
    instance->instanceFlags |= INSTANCE_BBOX_DIRTY;
    g_InstanceHooks.collisionTreeMarkMoved(instance);
}

void SetPosition(CInstance* instance, float x, float y) {
    // An unchanged place needs no marking, except for an instance with a skeleton, which is marked
    // every time.
    if (instance->x == x && instance->y == y && !instance->skeleton) return;
    instance->x = x;
    instance->y = y;
    MarkMoved(instance);
}

// Derives both components from speed and direction. The sine is negated because y grows downwards:
// direction 90 at speed 4 gives hspeed 0 and vspeed -4.
void ComputeHVSpeed(CInstance* instance) {
    const float a = instance->direction * kPi / 180.0f;
    instance->hspeed = Snap(std::cos(a) * instance->speed);
    instance->vspeed = Snap(-(std::sin(a) * instance->speed));
    MarkMoved(instance);
}

// The path's offset (dx, dy) from its start, rotated by the orientation and scaled.
void Transform(const InstancePath& state, float dx, float dy, float* outX, float* outY) {
    // The same turn as CPath::Rotate: at orientation 90 and scale 2, the offset (10, 0) becomes
    // (0, -20).
    const float a = state.orientation * kPi / 180.0f;
    const float c = std::cos(a), s = std::sin(a);
    *outX = (c * dx + s * dy) * state.scale;
    *outY = (c * dy - s * dx) * state.scale;
}

// Applies the end action once the position sits at an end. Only an instance moving off an end
// (backwards at the start, forwards at the end) is affected.
void ApplyEndAction(InstancePath& state, const CPath& path) {
    // Instance_FollowPath clamps the position first, so it arrives here as exactly 0 or 1 and the
    // sign of the speed tells leaving from just starting.
    const bool backwardsAtStart = state.position < 0 || (state.position == 0 && state.speed < 0);
    const bool forwardsAtEnd = state.position > 1 || (state.position == 1 && state.speed > 0);
    if (!backwardsAtStart && !forwardsAtEnd) return;
    switch (state.endAction) {
        case PATH_ACTION_STOP:
            state.position = backwardsAtStart ? 0.0f : 1.0f;
            // Only the record lets go of the path; the caller still holds its pointer and finishes
            // this step's move onto the end.
            state.pathIndex = -1;
            break;
        // The start point stays, so the instance jumps back to the other end of the path.
        case PATH_ACTION_RESTART: state.position += backwardsAtStart ? 1.0f : -1.0f; break;
        case PATH_ACTION_CONTINUE: {
            float ex, ey;
            // The vector from the path's start to its end as the instance sees it. Moving the
            // start point by it makes the next lap begin where this one finished: a path from (0,
            // 0) to (100, 0) moves xStart from 50 to 150. For a closed straight path the vector is
            // zero.
            Transform(state, path.GetX(1) - path.GetX(0), path.GetY(1) - path.GetY(0), &ex, &ey);
            if (backwardsAtStart) {
                state.position += 1.0f;
                state.xStart -= ex;
                state.yStart -= ey;
            } else {
                state.position -= 1.0f;
                state.xStart += ex;
                state.yStart += ey;
            }
            break;
        }
        case PATH_ACTION_REVERSE:
            if (backwardsAtStart) {
                state.position = -state.position;
                // The sign is set outright, not toggled, so the speed always points away from the
                // end just reached.
                state.speed = std::fabs(state.speed);
            } else {
                state.position = 2.0f - state.position;
                state.speed = -std::fabs(state.speed);
            }
            break;
        default:
            state.position = 1.0f;
            state.pathIndex = -1;
            break;
    }
}

}  // namespace

// The record is created on first use, so the setters work on an instance that never had a path.
// Instance_FollowPath does not create one and simply returns false.
InstancePath* Instance_PathRecord(CInstance* instance) {
    if (!instance->path) instance->path = new InstancePath();
    return instance->path;
}

// Changes the index alone: unlike Instance_StartPath it neither checks the path nor resets the
// position.
void Instance_SetPathIndex(CInstance* instance, int32_t index) { Instance_PathRecord(instance)->pathIndex = index; }

void Instance_SetPathPosition(CInstance* instance, float position) {
    Instance_PathRecord(instance)->position = std::clamp(position, 0.0f, 1.0f);
}

void Instance_SetPathPositionPrevious(CInstance* instance, float position) {
    Instance_PathRecord(instance)->positionPrevious = std::clamp(position, 0.0f, 1.0f);
}

void Instance_SetPathSpeed(CInstance* instance, float speed) { Instance_PathRecord(instance)->speed = speed; }
void Instance_SetPathScale(CInstance* instance, float scale) { Instance_PathRecord(instance)->scale = scale; }

void Instance_SetPathOrientation(CInstance* instance, float degrees) {
    Instance_PathRecord(instance)->orientation = degrees;
}

void Instance_SetPathEndAction(CInstance* instance, int32_t action) {
    Instance_PathRecord(instance)->endAction = action;
}

void Instance_SetPathXStart(CInstance* instance, float x) { Instance_PathRecord(instance)->xStart = x; }
void Instance_SetPathYStart(CInstance* instance, float y) { Instance_PathRecord(instance)->yStart = y; }

// The timeline index shares the path record, so setting it creates one even for an instance that
// follows no path.
void Instance_SetTimelineIndex(CInstance* instance, int32_t index) {
    Instance_PathRecord(instance)->timelineIndex = index;
}

void Instance_StartPath(CInstance* instance, int32_t pathIndex, float speed, float scale, float orientation,
                        bool relative, int32_t endAction) {
    InstancePath* state = Instance_PathRecord(instance);
    state->pathIndex = pathIndex;
    if (pathIndex < 0) return;
    const CPath* path = Path_Data(pathIndex);
    // Without a length there is nothing to travel. The index is cleared and the rest of the record
    // keeps its earlier values.
    if (!path || path->GetLength() <= 0) {
        state->pathIndex = -1;
        return;
    }
    state->speed = speed;
    // Backward travel begins at the end of the path; a speed of 0 counts as forward.
    state->position = speed >= 0 ? 0.0f : 1.0f;
    state->positionPrevious = state->position;
    state->scale = scale;
    if (scale < 0) {
        state->pathIndex = -1;
        return;
    }
    state->orientation = orientation;
    state->endAction = endAction;
    if (relative) {
        state->xStart = instance->x;
        state->yStart = instance->y;
    } else {
        const float t = speed < 0 ? 1.0f : 0.0f;
        SetPosition(instance, path->GetX(t), path->GetY(t));
        // The path's beginning, even when travelling backwards, because Instance_FollowPath
        // measures offsets from there.
        state->xStart = path->GetX(0);
        state->yStart = path->GetY(0);
    }
}

// Returns true when the step leaves the position at either end with a path speed other than 0. A
// missing record, a missing path or one without length returns false and leaves the instance
// untouched; the length is also a divisor below.
bool Instance_FollowPath(CInstance* instance) {
    InstancePath* state = instance->path;
    if (!state) return false;
    const CPath* path = Path_Data(state->pathIndex);
    if (!path) return false;
    const float length = path->GetLength();
    if (length <= 0) return false;

    // With a scale of 0 the step is infinite; a speed of 0 (path or point) must still mean no
    // step at all, not 0 x infinity, which would make the position and then x and y NaN.
    const float pointSpeed = path->GetSpeed(state->position);
    const float push = state->speed * pointSpeed;
    // Pixels per step turned into a fraction of the length. Speed 4 at point speed 100, scale 1
    // and length 200 gives 0.02. Scale 2 halves that to 0.01, but the path is then twice as large,
    // so the instance still covers 4 pixels.
    const float step = push == 0 ? 0.0f : state->speed * (pointSpeed / (state->scale * 100.0f)) / length;
    // Overshoot is dropped: 0.99 + 0.02 stops at 1, so the end is never skipped.
    state->position = std::clamp(state->position + step, 0.0f, 1.0f);

    bool ended = false;
    if (state->position >= 1 || state->position <= 0) {
        ended = state->speed != 0;
        ApplyEndAction(*state, *path);
    }

    float px, py, pointSpeedAt;
    // Read only now, since the end action may have changed the position and the start point.
    path->GetPosition(state->position, &px, &py, &pointSpeedAt);
    float ox, oy;
    Transform(*state, px - path->GetX(0), py - path->GetY(0), &ox, &oy);
    const float nx = ox + state->xStart;
    const float ny = oy + state->yStart;

    // The step shows in the motion fields as a direction only: speed reads 0 afterwards, so the
    // motion phase does not move the instance a second time.
    if (instance->hspeed != nx - instance->x) {
        instance->hspeed = nx - instance->x;
        instance->ComputeSpeedDirection();
    }
    if (instance->vspeed != ny - instance->y) {
        instance->vspeed = ny - instance->y;
        instance->ComputeSpeedDirection();
    }
    if (instance->speed != 0) {
        instance->speed = 0;
        // With speed 0 this clears hspeed and vspeed but leaves the direction alone.
        ComputeHVSpeed(instance);
    }
    SetPosition(instance, nx, ny);
    return ended;
}

void Instance_ApplyFrictionGravity(CInstance* instance) {
    if (instance->friction != 0) {
        const float speed = instance->speed;
        // Friction pulls the speed towards 0 from either side. A step that would cross 0 stops
        // there: 0.3 with friction 0.5 would give -0.2, so the speed becomes 0 and does not turn
        // round. An instance at rest is left alone.
        const float next = speed > 0 ? speed - instance->friction : speed + instance->friction;
        if ((speed > 0 && next < 0) || (speed < 0 && next > 0)) {
            instance->speed = 0;
            ComputeHVSpeed(instance);
        } else if (speed != 0 && speed != next) {
            instance->speed = next;
            ComputeHVSpeed(instance);
        }
    }
    // Runs after friction, so this step's pull is not slowed by it.
    if (instance->gravity != 0) instance->AddMotion(instance->gravityDirection, instance->gravity);
}
