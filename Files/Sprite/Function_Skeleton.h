/*
 * Declares the handlers that scripts reach by name through the Skeleton_Builtins table. They share
 * one signature so that the table can hold them all: arguments arrive in args, argc says how many
 * were passed, and the value goes back through result. Some work on the skeleton of self, while
 * others look up a sprite, a list or an instance from an index in args. The other parameter is
 * there for the signature, and no handler reads it. State set on an instance's skeleton is
 * separate from the sprite's shared data, which the list and draw calls use.
 */
#pragma once
// The skeleton built-ins, a run of the graphics group between the surface built-ins and the SWF
// settings.

#include "Files/Code/Code_Function.h"

// skeleton_animation_set … skeleton_find_slot, with the skeleton blend-mode switch of the draw state.
extern const BuiltinTable Skeleton_Builtins;

// On success this also rewinds the caller's image index to 0; the _ext form does so only for track
// 0.
void F_SkeletonAnimationSet(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_SkeletonAnimationSetExt(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
// Serves two script names; called directly, it needs argc to be 1 for the track to be read.
void F_SkeletonAnimationGet(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_SkeletonAnimationMix(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_SkeletonAnimationClear(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_SkeletonAnimationGetFrame(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_SkeletonAnimationSetFrame(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_SkeletonAnimationGetDuration(ScriptValue& result, CInstance* self, CInstance* other, int argc,
                                    ScriptValue* args);
void F_SkeletonAnimationGetFrames(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
// The sprite is argument 0 and the list argument 1, an order shared by the skin, bone, slot and
// slot data calls below.
void F_SkeletonAnimationList(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_SkeletonSkinSet(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_SkeletonSkinGet(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_SkeletonSkinList(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_SkeletonBoneList(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_SkeletonSlotList(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_SkeletonSlotData(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
// Takes the list as argument 0, since the skeleton is the caller's own.
void F_SkeletonSlotDataInstance(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
// Accepts either an attachment name or a sprite index as its second argument.
void F_SkeletonAttachmentSet(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_SkeletonAttachmentGet(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_SkeletonAttachmentCreate(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_SkeletonAttachmentCreateColour(ScriptValue& result, CInstance* self, CInstance* other, int argc,
                                      ScriptValue* args);
void F_SkeletonCollisionDrawSet(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
// The four bone calls return -1 without a skeleton, 0 when the call fails and 1 when it succeeds.
void F_SkeletonBoneDataGet(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_SkeletonBoneDataSet(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_SkeletonBoneStateGet(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_SkeletonBoneStateSet(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_SkeletonSlotColourSet(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_SkeletonSlotColourGet(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_SkeletonSlotAlphaGet(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_SkeletonGetMinMax(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_SkeletonGetNumBounds(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_SkeletonGetBounds(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
// Leaves result untouched, so the caller must have initialised it.
void F_SkeletonFindSlot(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_DrawSkeleton(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_DrawSkeletonTime(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
// Reads up to 11 arguments, but only as far as argc allows.
void F_DrawSkeletonInstance(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_DrawSkeletonCollision(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
// The draw state's skeleton blend-mode switch.
void F_DrawEnableSkeletonBlendModes(ScriptValue& result, CInstance* self, CInstance* other, int argc,
                                    ScriptValue* args);
void F_DrawGetEnableSkeletonBlendModes(ScriptValue& result, CInstance* self, CInstance* other, int argc,
                                       ScriptValue* args);
