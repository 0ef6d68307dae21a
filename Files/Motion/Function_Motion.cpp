// Motion built-ins: they change the calling instance's motion or move it, and return nothing.

#include "Files/Motion/Function_Motion.h"

#include "Files/Code/ArgumentFetch.h"
#include "Files/Code/Code_Function.h"
#include "Files/Code/ScriptValue.h"
#include "Files/Motion/MotionCommands.h"
#include "Files/Path/Path_Follow.h"

namespace {

// Unpacks script arguments and hands them to the motion workers, the path follower or the
// instance's own setters. Each function acts on the calling instance alone and does nothing, not
// even reading its arguments, when there is none. The result is left as the caller prepared it.
// Three tables at the end give the functions their script names, split so that other groups can be
// registered between them.
void F_MoveRandom(ScriptValue&, CInstance* self, CInstance*, int, ScriptValue* args) {
    if (self) Motion_Random(self, VLGetInt32(args, 0), VLGetInt32(args, 1));
}

void F_MoveSnap(ScriptValue&, CInstance* self, CInstance*, int, ScriptValue* args) {
    if (self) Motion_Snap(self, VLGetFloat(args, 0), VLGetFloat(args, 1));
}

void F_MoveTowardsPoint(ScriptValue&, CInstance* self, CInstance*, int, ScriptValue* args) {
    if (self) Motion_TowardsPoint(self, VLGetFloat(args, 0), VLGetFloat(args, 1), VLGetFloat(args, 2));
}

// Chooses by the present position: a caller that is free there moves until contact, and one
// already overlapping moves out instead. Both calls consider solid instances only and pass -1
// where move_contact_solid and move_outside_solid pass the script's second argument.
void F_MoveContact(ScriptValue&, CInstance* self, CInstance*, int, ScriptValue* args) {
    if (!self) return;
    const float direction = VLGetFloat(args, 0);
    if (Motion_IsFree(self, self->x, self->y, false))
        Motion_Contact(self, direction, -1, false);
    else
        Motion_Outside(self, direction, -1, false);
}

// The template flag is fixed per table row, so the solid and the all variant share one body; false
// means solid instances only.
template <bool All>
void F_MoveContactWith(ScriptValue&, CInstance* self, CInstance*, int, ScriptValue* args) {
    if (self) Motion_Contact(self, VLGetFloat(args, 0), VLGetFloat(args, 1), All);
}

template <bool All>
void F_MoveOutsideOf(ScriptValue&, CInstance* self, CInstance*, int, ScriptValue* args) {
    if (self) Motion_Outside(self, VLGetFloat(args, 0), VLGetFloat(args, 1), All);
}

// The script's argument is passed on as a flag, while All comes from the table row; move_bounce
// and move_bounce_solid both use the false variant and behave the same.
template <bool All>
void F_MoveBounce(ScriptValue&, CInstance* self, CInstance*, int, ScriptValue* args) {
    if (self) Motion_Bounce(self, VLGetBool(args, 0), All);
}

void F_MoveWrap(ScriptValue&, CInstance* self, CInstance*, int, ScriptValue* args) {
    if (self) Motion_MoveWrap(self, VLGetBool(args, 0), VLGetBool(args, 1), VLGetFloat(args, 2));
}

// Replaces both direction and speed, in that order, whereas F_MotionAdd passes its pair to
// AddMotion.
void F_MotionSet(ScriptValue&, CInstance* self, CInstance*, int, ScriptValue* args) {
    if (!self) return;
    self->SetDirection(VLGetFloat(args, 0));
    self->SetSpeed(VLGetFloat(args, 1));
}

void F_MotionAdd(ScriptValue&, CInstance* self, CInstance*, int, ScriptValue* args) {
    if (self) self->AddMotion(VLGetFloat(args, 0), VLGetFloat(args, 1));
}

// The script's order differs from the worker's: its third argument goes last, and its fourth is
// inverted on the way. For example, the arguments (2, 4, 1, true) become path 2, speed 4, the
// fixed 1 and 0, false, then 1.
void F_PathStart(ScriptValue&, CInstance* self, CInstance*, int, ScriptValue* args) {
    if (!self) return;
    Instance_StartPath(self, VLGetInt32(args, 0), VLGetFloat(args, 1), 1.0f, 0.0f, !VLGetBool(args, 3),
                       VLGetInt32(args, 2));
}

// Goes through the same entry point as starting a path, with index -1 and speed 0, so both cases
// are handled in one place.
void F_PathEnd(ScriptValue&, CInstance* self, CInstance*, int, ScriptValue*) {
    if (self) Instance_StartPath(self, -1, 0.0f, 1.0f, 0.0f, false, 0);
}

}  // namespace

// The group's motion runs, between which the placement and distance built-ins stand
// (Collision_PlaceBuiltins, Collision_DistanceBuiltins).
constexpr BuiltinRow kMotionBuiltins[] = {
    {"move_random", F_MoveRandom, 2},
};
const BuiltinTable Motion_Builtins = kMotionBuiltins;

// The counts must match what the functions read, as none of them checks how many arguments
// arrived.
constexpr BuiltinRow kMotionMoveBuiltins[] = {
    {"move_snap", F_MoveSnap, 2},
    {"move_towards_point", F_MoveTowardsPoint, 3},
    {"move_contact", F_MoveContact, 1},
    {"move_contact_solid", F_MoveContactWith<false>, 2},
    {"move_contact_all", F_MoveContactWith<true>, 2},
    {"move_outside_solid", F_MoveOutsideOf<false>, 2},
    {"move_outside_all", F_MoveOutsideOf<true>, 2},
    {"move_bounce", F_MoveBounce<false>, 1},
    {"move_bounce_solid", F_MoveBounce<false>, 1},
    {"move_bounce_all", F_MoveBounce<true>, 1},
    {"move_wrap", F_MoveWrap, 3},
    {"motion_set", F_MotionSet, 2},
    {"motion_add", F_MotionAdd, 2},
};
const BuiltinTable Motion_MoveBuiltins = kMotionMoveBuiltins;

// F_PathStart reads indices 0 to 3, hence 4; F_PathEnd reads none.
constexpr BuiltinRow kMotionPathBuiltins[] = {
    {"path_start", F_PathStart, 4},
    {"path_end", F_PathEnd, 0},
};
const BuiltinTable Motion_PathBuiltins = kMotionPathBuiltins;
