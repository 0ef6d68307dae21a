/*
 * Moves an instance toward a goal one step at a time, straight or turning past obstacles, and can
 * run the same steps as a simulation that fills a path. Both step functions ask Motion_PlanFree
 * about a place before moving there, so a blocked step leaves the position alone. The path
 * functions move the real instance with those steps until the goal is reported or they give up,
 * then put it back from a SavedPlace. The potential steps share g_PotentialSettings, so a change
 * there affects single steps and simulated paths alike.
 */
#include "Files/Motion/Motion_Plan.h"

#include <cmath>

#include "Files/Motion/CollisionQueries.h"
#include "Files/Motion/PlannedPath.h"

PotentialSettings g_PotentialSettings;

namespace {

constexpr float kPi = 3.1415927f;
constexpr float kPlanSpeed = 100.0f;

float Distance(const CInstance* instance, float x, float y) {
    const float dx = x - instance->x, dy = y - instance->y;
    return std::sqrt(dx * dx + dy * dy);
}

// The point at a distance along a direction from the instance.
void PointAlong(const CInstance* instance, float degrees, float distance, float* x, float* y) {
    const float radians = degrees * kPi / 180.0f;
    *x = instance->x + static_cast<float>(std::cos(radians)) * distance;
    *y = instance->y - static_cast<float>(std::sin(radians)) * distance;
}

// Brings an angle into 0 up to, but not including, 360. Zero goes up to 360 in the first loop and
// back to 0 in the second; -30 becomes 330.
float Reduce(float degrees) {
    if (degrees <= 0) {
        while (degrees <= 0) degrees += 360.0f;
    }
    while (degrees >= 360.0f) degrees -= 360.0f;
    return degrees;
}

// Tries one direction: the turn must be within the limit and two places along it must be free. The
// instance changes only when every test passes.
bool PotentialTry(CInstance* instance, float angle, float step, int32_t target, bool checkAll) {
    float current = instance->direction;
    while (current < 0) current += 360.0f;
    while (current >= 360.0f) current -= 360.0f;
    float turn = std::fabs(current - Reduce(angle));
    // Takes the shorter way round: 350 against 10 differs by 340, which is a turn of 20.
    if (turn > 180.0f) turn = 360.0f - turn;
    if (turn > g_PotentialSettings.maximumRotation) return false;
    float x, y;
    // Looks further out first: with ahead 3 and step 4 the place 12 away is tested, then the one 4
    // away. The second call leaves x and y at the place to move to.
    PointAlong(instance, angle, g_PotentialSettings.ahead * step, &x, &y);
    if (!Motion_PlanFree(instance, x, y, target, checkAll)) return false;
    PointAlong(instance, angle, step, &x, &y);
    if (!Motion_PlanFree(instance, x, y, target, checkAll)) return false;
    instance->SetDirection(angle);
    instance->SetPosition(x, y);
    return true;
}

// The instance's position and direction, put back when a simulated plan ends.
struct SavedPlace {
    // Nothing is restored on destruction, so each way out of a planner after this has to call
    // Restore itself.
    explicit SavedPlace(CInstance* instance)
        : instance(instance), x(instance->x), y(instance->y), direction(instance->direction) {}
    void Restore() const {
        instance->SetPosition(x, y);
        instance->SetDirection(direction);
    }
    CInstance* instance;
    float x, y, direction;
};

}  // namespace

void Motion_SetPotentialSettings(float maximumRotation, float rotateStep, float ahead, bool onSpot) {
    g_PotentialSettings.maximumRotation = maximumRotation < 1 ? 1.0f : maximumRotation;
    // The search in Motion_PotentialStep adds this to its turn until 180, so a value of 0 would
    // never let it end.
    g_PotentialSettings.rotateStep = rotateStep < 1 ? 1.0f : rotateStep;
    g_PotentialSettings.ahead = ahead < 1 ? 1.0f : ahead;
    g_PotentialSettings.onSpot = onSpot;
}

// The checkAll flag matters just for TARGET_ALL; with an object index it is ignored.
bool Motion_PlanFree(CInstance* instance, float x, float y, int32_t target, bool checkAll) {
    if (target == TARGET_ALL) return checkAll ? Place_Empty(instance, x, y, TARGET_ALL) : Place_Free(instance, x, y);
    return !Place_Meeting(instance, target, x, y);
}

float Motion_PointDirection(float x1, float y1, float x2, float y2) {
    const float dx = x2 - x1, dy = y2 - y1;
    if (dx == 0) return dy > 0 ? 270.0f : dy < 0 ? 90.0f : 0.0f;
    const float a = static_cast<float>(std::atan2(dy, dx)) * 180.0f / kPi;
    // Angles run counterclockwise while y grows downward, hence the flipped sign: an offset of (1,
    // 1) gives 45 from atan2 and 315 here.
    return a <= 0 ? -a : 360.0f - a;
}

bool Motion_LinearStep(CInstance* instance, float x, float y, float step, int32_t target, bool checkAll) {
    if (instance->x == x && instance->y == y) return true;
    const float distance = Distance(instance, x, y);
    float nx = x, ny = y;
    bool reached = true;
    if (step < distance) {
        // Covers the share step / distance of the way: from (0, 0) to (30, 40) the distance is 50,
        // so a step of 5 lands on (3, 4).
        nx = instance->x + (x - instance->x) * step / distance;
        ny = instance->y + (y - instance->y) * step / distance;
        reached = false;
    }
    if (Motion_PlanFree(instance, nx, ny, target, checkAll)) {
        // The direction needs the old position, so it is set before the move.
        instance->SetDirection(Motion_PointDirection(instance->x, instance->y, nx, ny));
        instance->SetPosition(nx, ny);
    }
    // Depends on the distance alone: a goal within one step counts as reached even when it is
    // blocked and the instance stays put.
    return reached;
}

bool Motion_PotentialStep(CInstance* instance, float x, float y, float step, int32_t target, bool checkAll) {
    if (instance->x == x && instance->y == y) return true;
    if (step >= Distance(instance, x, y)) {
        if (Motion_PlanFree(instance, x, y, target, checkAll)) {
            instance->SetDirection(Motion_PointDirection(instance->x, instance->y, x, y));
            instance->SetPosition(x, y);
        }
        return true;
    }
    const float goal = Motion_PointDirection(instance->x, instance->y, x, y);
    // Fans out from the goal direction to both sides: with a rotateStep of 10 it tries 0, then 10
    // either way, up to 170. The first direction that works ends the step.
    for (float turn = 0; turn < 180.0f; turn += g_PotentialSettings.rotateStep) {
        if (PotentialTry(instance, goal - turn, step, target, checkAll)) return false;
        if (PotentialTry(instance, goal + turn, step, target, checkAll)) return false;
    }
    if (g_PotentialSettings.onSpot) {
        // Turning on the spot brings other directions within the rotation limit for the next call.
        instance->SetDirection(instance->direction + g_PotentialSettings.maximumRotation);
    }
    return false;
}

bool Motion_LinearPath(CInstance* instance, PlannedPath* path, float x, float y, float step, int32_t target,
                       bool checkAll) {
    if (!path || step <= 0) return false;
    const SavedPlace saved(instance);
    PlannedPath_Start(path);
    for (;;) {
        const float beforeX = instance->x, beforeY = instance->y;
        path->AddPoint(instance->x, instance->y, kPlanSpeed);
        if (Motion_LinearStep(instance, x, y, step, target, checkAll)) {
            path->AddPoint(x, y, kPlanSpeed);
            saved.Restore();
            return true;
        }
        // A step that moved nothing would repeat forever, so the plan ends as blocked.
        if (instance->x == beforeX && instance->y == beforeY) break;
    }
    saved.Restore();
    return false;
}

bool Motion_PotentialPath(CInstance* instance, PlannedPath* path, float x, float y, float step, float factor,
                          int32_t target, bool checkAll) {
    if (!path || factor < 1 || step <= 0) return false;
    const SavedPlace saved(instance);
    // The longest route accepted: a goal 20 away with factor 2 allows 40. A factor below 1 could
    // not even cover the straight line.
    const float limit = Distance(instance, x, y) * factor;
    PlannedPath_Start(path);
    path->AddPoint(instance->x, instance->y, kPlanSpeed);
    float previousLength = -1;
    int32_t unchangedRounds = 0;
    while (!Motion_PotentialStep(instance, x, y, step, target, checkAll)) {
        path->AddPoint(instance->x, instance->y, kPlanSpeed);
        const float length = path->GetLength();
        if (limit < length) {
            saved.Restore();
            return false;
        }
        // A round that only turns adds the same point again and leaves the length equal. Such
        // rounds are allowed, since turning may open a way, but the 101st in a row ends the plan.
        // The start value -1 equals no length, so the first round never counts.
        unchangedRounds = length == previousLength ? unchangedRounds + 1 : 0;
        previousLength = length;
        if (unchangedRounds > 100) {
            saved.Restore();
            return false;
        }
    }
    path->AddPoint(x, y, kPlanSpeed);
    saved.Restore();
    return true;
}
