// The particle built-ins keep their places in the "Physics.." group; their bodies do nothing until
// the particle system of the physics world lands.

#include "Files/Physics/Function_Physics.h"

namespace {

void F_ParticleLater(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {}

const BuiltinRow kRows[] = {
    {"physics_particle_create", F_ParticleLater, 8},
    {"physics_particle_delete", F_ParticleLater, 1},
    {"physics_particle_delete_region_circle", F_ParticleLater, 3},
    {"physics_particle_delete_region_box", F_ParticleLater, 4},
    {"physics_particle_delete_region_poly", F_ParticleLater, 1},
    {"physics_particle_set_flags", F_ParticleLater, 2},
    {"physics_particle_set_category_flags", F_ParticleLater, 2},
    {"physics_particle_draw", F_ParticleLater, 4},
    {"physics_particle_draw_ext", F_ParticleLater, 9},
    {"physics_particle_count", F_ParticleLater, 0},
    {"physics_particle_get_data", F_ParticleLater, 2},
    {"physics_particle_get_data_particle", F_ParticleLater, 3},
    {"physics_particle_group_begin", F_ParticleLater, 12},
    {"physics_particle_group_circle", F_ParticleLater, 2},
    {"physics_particle_group_box", F_ParticleLater, 3},
    {"physics_particle_group_polygon", F_ParticleLater, 1},
    {"physics_particle_group_add_point", F_ParticleLater, 3},
    {"physics_particle_group_end", F_ParticleLater, 0},
    {"physics_particle_group_join", F_ParticleLater, 2},
    {"physics_particle_group_delete", F_ParticleLater, 1},
    {"physics_particle_group_count", F_ParticleLater, 1},
    {"physics_particle_group_get_data", F_ParticleLater, 3},
    {"physics_particle_group_get_mass", F_ParticleLater, 1},
    {"physics_particle_group_get_inertia", F_ParticleLater, 1},
    {"physics_particle_group_get_centre_x", F_ParticleLater, 1},
    {"physics_particle_group_get_centre_y", F_ParticleLater, 1},
    {"physics_particle_group_get_vel_x", F_ParticleLater, 1},
    {"physics_particle_group_get_vel_y", F_ParticleLater, 1},
    {"physics_particle_group_get_ang_vel", F_ParticleLater, 1},
    {"physics_particle_group_get_x", F_ParticleLater, 1},
    {"physics_particle_group_get_y", F_ParticleLater, 1},
    {"physics_particle_group_get_angle", F_ParticleLater, 1},
    {"physics_particle_set_group_flags", F_ParticleLater, 2},
    {"physics_particle_get_group_flags", F_ParticleLater, 1},
    {"physics_particle_get_max_count", F_ParticleLater, 0},
    {"physics_particle_get_radius", F_ParticleLater, 0},
    {"physics_particle_get_density", F_ParticleLater, 0},
    {"physics_particle_get_damping", F_ParticleLater, 0},
    {"physics_particle_get_gravity_scale", F_ParticleLater, 0},
    {"physics_particle_set_max_count", F_ParticleLater, 1},
    {"physics_particle_set_radius", F_ParticleLater, 1},
    {"physics_particle_set_density", F_ParticleLater, 1},
    {"physics_particle_set_damping", F_ParticleLater, 1},
    {"physics_particle_set_gravity_scale", F_ParticleLater, 1},
};

}  // namespace

const BuiltinTable PhysicsParticle_Builtins = kRows;
