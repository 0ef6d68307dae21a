// The Physics area's named constants: joint and debug-drawing selectors.
#include "Files/Base/AreaModule.h"
#include "Files/Physics/Physics_Module.h"

namespace {

// Two separate sets share the table, so a value means something only within its own set: 1 is both
// a joint selector and a drawing flag. The joint selectors are plain codes from 0 to 18. The
// drawing flags are powers of two and can be combined, so shapes with joints is 1 | 2 = 3.
const ConstantRow kRows[] = {
    {"phy_joint_anchor_1_x", 0},
    {"phy_joint_anchor_1_y", 1},
    {"phy_joint_anchor_2_x", 2},
    {"phy_joint_anchor_2_y", 3},
    {"phy_joint_reaction_force_x", 4},
    {"phy_joint_reaction_force_y", 5},
    {"phy_joint_reaction_torque", 6},
    {"phy_joint_angle", 8},
    {"phy_joint_motor_speed", 7},
    {"phy_joint_motor_torque", 9},
    {"phy_joint_max_motor_torque", 10},
    {"phy_joint_translation", 11},
    {"phy_joint_speed", 12},
    {"phy_joint_motor_force", 13},
    {"phy_joint_max_motor_force", 14},
    {"phy_joint_length_1", 15},
    {"phy_joint_length_2", 16},
    {"phy_joint_damping_ratio", 17},
    {"phy_joint_frequency", 18},
    {"phy_debug_render_shapes", 1},
    {"phy_debug_render_joints", 2},
    {"phy_debug_render_coms", 4},
    {"phy_debug_render_aabb", 8},
    {"phy_debug_render_obb", 16},
    {"phy_debug_render_core_shapes", 32},
    {"phy_debug_render_collision_pairs", 64},
};

}  // namespace

// A const at namespace scope is private to its source file unless declared extern, and
// Physics_Module.cpp needs its address.
extern const ConstantTable Physics_Constants = kRows;
