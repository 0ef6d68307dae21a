#pragma once
// The linear and potential planners: one step of an instance toward a goal (linear: straight,
// stopping at the first blocked step; potential: turning away from obstacles within a limit), and
// the same steps simulated from the instance's position into a path, the instance put back after.
// A target of -3 avoids solid instances (or every instance with checkall); an object index avoids
// that object's instances.

#include <cstdint>

#include "Files/Object/Instance.h"

class PlannedPath;

struct PotentialSettings {
    float maximumRotation = 30.0f;  // degrees
    float rotateStep = 10.0f;       // degrees
    float ahead = 3.0f;             // steps
    bool onSpot = true;
};
extern PotentialSettings g_PotentialSettings;
// mp_potential_settings: values below 1 become 1.
void Motion_SetPotentialSettings(float maximumRotation, float rotateStep, float ahead, bool onSpot);

bool Motion_PlanFree(CInstance* instance, float x, float y, int32_t target, bool checkAll);
// The direction from the first point to the second, in degrees.
float Motion_PointDirection(float x1, float y1, float x2, float y2);

// Each step returns true when the goal was reached.
bool Motion_LinearStep(CInstance* instance, float x, float y, float step, int32_t target, bool checkAll);
bool Motion_PotentialStep(CInstance* instance, float x, float y, float step, int32_t target, bool checkAll);
// Each path form returns true when the goal was reached; the path keeps the points found either way.
bool Motion_LinearPath(CInstance* instance, PlannedPath* path, float x, float y, float step, int32_t target,
                       bool checkAll);
bool Motion_PotentialPath(CInstance* instance, PlannedPath* path, float x, float y, float step, float factor,
                          int32_t target, bool checkAll);
