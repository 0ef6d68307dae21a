#pragma once
// What the physics library accepts. It ends the process on a value that is not finite, and its
// float arithmetic overflows into NaN (and then into its own assertions) on lengths and masses far
// past any room. Script values are checked here before they reach it: the built-ins refuse a call
// with their own error line (Function_PhysicsInputs.h), as they do for a missing fixture or body.

#include <cmath>

#include "Files/Code/Code_Function.h"

// Lengths in metres: body positions, offsets, shape sizes, polygon points and joint anchors.
constexpr float kPhysicsMaxLength = 1.0e6f;
// Fixture densities, and each component of the gravity (metres per second squared).
constexpr float kPhysicsMaxDensity = 1.0e6f;
constexpr float kPhysicsMaxGravity = 1.0e6f;

// The world's scale in metres a pixel: every length is multiplied by it and positions divided by
// it, so 0, an infinity (a finite number past the float range) or a negative scale would turn
// lengths the checks pass into NaN.
constexpr float kPhysicsMinScale = 1.0e-6f;
constexpr float kPhysicsMaxScale = 1.0e6f;

// Masses (kilograms) and rotational inertias (kilogram square metres) given to a body. The library
// divides by both and asserts that the inertia left about the centre of mass is above 0: past the
// largest, mass times a centre's square overflows; below the smallest above 0, a reciprocal does.
// Zero and negative values are the library's own "none" (a mass of 1, no rotational inertia).
constexpr float kPhysicsMaxMass = 1.0e12f;
constexpr float kPhysicsMaxInertia = 1.0e24f;
constexpr float kPhysicsMinMassOrInertia = 1.0e-12f;

inline bool Physics_LengthOk(float metres) { return std::isfinite(metres) && std::fabs(metres) <= kPhysicsMaxLength; }
inline bool Physics_WithinOk(float value, float limit) { return std::isfinite(value) && std::fabs(value) <= limit; }
inline bool Physics_MassOk(float value, float limit) {
    return Physics_WithinOk(value, limit) && !(value > 0.0f && value < kPhysicsMinMassOrInertia);
}
