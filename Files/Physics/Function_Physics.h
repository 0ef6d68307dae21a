#pragma once
// The "Physics.." group's built-ins, three tables in registration order: the world, fixture and
// body built-ins (physics_world_create ... physics_set_restitution), the joint built-ins
// (physics_joint_distance_create ... physics_joint_delete) and the particle built-ins
// (physics_particle_create ... physics_particle_set_gravity_scale).

#include "Files/Code/Code_Function.h"

extern const BuiltinTable Physics_Builtins;
extern const BuiltinTable PhysicsJoint_Builtins;
extern const BuiltinTable PhysicsParticle_Builtins;
