#pragma once
// The box of an instance that has no mask: the point it stands on, truncated toward zero, neither
// dirty nor precise. The object model's default box and the collision box both fall back on it.

#include "Files/Object/Instance.h"
#include "Files/Support/Support_Math.h"

inline void Instance_SetPointBox(CInstance* instance) {
    instance->bboxLeft = instance->bboxRight = Math_CoordinateTrunc(instance->x);
    instance->bboxTop = instance->bboxBottom = Math_CoordinateTrunc(instance->y);
    instance->instanceFlags &= ~(INSTANCE_BBOX_DIRTY | INSTANCE_PRECISE);
}
