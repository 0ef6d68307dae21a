/*
 * Changes position and motion fields while keeping what depends on them in step. Setting a
 * component recomputes speed and direction; setting speed or direction recomputes the components.
 * Fields are stored first because the recomputation reads them.
 */
#include "Files/Motion/InstanceMotion.h"

#include <cmath>

namespace {

constexpr float kPi = 3.1415927f;

float Snap(float value) {
    // Removes rounding noise: at direction 90 the single-precision cosine is about -0.00000004,
    // which would otherwise leave a tiny hspeed.
    const float whole = std::nearbyint(value);
    return std::fabs(value - whole) < 0.0001f ? whole : value;
}

void MarkMoved(CInstance* instance) {
    instance->instanceFlags |= INSTANCE_BBOX_DIRTY;
    g_InstanceHooks.collisionTreeMarkMoved(instance);
}

}  // namespace

void Instance_SetPosition(CInstance* instance, float x, float y) {
    if (x == instance->x && y == instance->y) return;
    instance->x = x;
    instance->y = y;
    MarkMoved(instance);
}

void Instance_SetHspeed(CInstance* instance, float value) {
    if (value == instance->hspeed) return;
    instance->hspeed = value;
    instance->ComputeSpeedDirection();
}

void Instance_SetVspeed(CInstance* instance, float value) {
    if (value == instance->vspeed) return;
    instance->vspeed = value;
    instance->ComputeSpeedDirection();
}

void Instance_SetSpeed(CInstance* instance, float value) {
    if (value == instance->speed) return;
    instance->speed = value;
    Instance_ComputeHVSpeed(instance);
}

void Instance_SetDirection(CInstance* instance, float degrees) {
    instance->direction = std::fmod(degrees, 360.0f);
    Instance_ComputeHVSpeed(instance);
}

void Instance_ComputeHVSpeed(CInstance* instance) {
    const float radians = instance->direction * kPi / 180.0f;
    // Written directly, since Instance_SetHspeed would recompute speed and direction halfway
    // through. Direction 90 at speed 3 gives hspeed 0 and vspeed -3, as y grows downward.
    instance->hspeed = Snap(static_cast<float>(std::cos(radians)) * instance->speed);
    instance->vspeed = Snap(-(static_cast<float>(std::sin(radians)) * instance->speed));
    MarkMoved(instance);
}
