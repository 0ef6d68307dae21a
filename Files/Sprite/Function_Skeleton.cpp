// The script-facing skeleton built-ins: animations, skins, attachments, bones, slots, bounds and the
// skeleton draw calls. Most act on the calling instance's skeleton; without one they do nothing and
// leave their default result.

#include "Files/Sprite/Function_Skeleton.h"

#include <cmath>
#include <string>
#include <vector>

#include "Files/Base/Console.h"
#include "Files/Base/ErrorReport.h"
#include "Files/Code/ArgumentFetch.h"
#include "Files/Code/BuiltinResult.h"
#include "Files/DataStructures/DsCore.h"
#include "Files/DataStructures/DsList.h"
#include "Files/Graphics/DrawState.h"
#include "Files/Object/Instance.h"
#include "Files/Sprite/SkeletonSprite.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/Sprite_Main.h"

namespace {

// Shared by ListOf and F_SkeletonSlotDataInstance, so a bad list index reads the same from either.
constexpr const char* kNoList = "Data structure with index does not exist.";

// Folds three cases into one null: no caller, a caller without a skeleton instance, and a skeleton
// instance whose own skeleton is not there. A non-null result also proves that self is not null,
// which is why the functions below use self without another check.
CSkeletonInstance* SelfSkeleton(CInstance* self) {
    CSkeletonInstance* skeleton = self ? Skeleton_OfInstance(self) : nullptr;
    return skeleton && skeleton->skeleton ? skeleton : nullptr;
}

// Copies: the fetchers' text of a number lives in a scratch area that the next fetch reuses.
std::string Text(ScriptValue* args, int i) { return VLGetString(args, i); }
// Looks at the stored kind without converting, so a number is told apart from text even though
// Text could turn it into a string.
bool IsText(const ScriptValue* args, int i) { return args[i].kind == VALUE_STRING; }

// The skeleton data of a sprite argument, null unless it is a skeleton sprite with data.
CSkeletonSprite* SpriteSkeleton(ScriptValue* args, int i) {
    // The sprite lookup may find nothing and its result is passed on unchecked, as in
    // F_SkeletonFindSlot, so Skeleton_SpriteData has to accept null.
    CSkeletonSprite* skeleton = Skeleton_SpriteData(Sprite_Data(VLGetInt32(args, i)));
    return skeleton && skeleton->IsValid() ? skeleton : nullptr;
}

CDS_List* ListArg(ScriptValue* args, int i) { return DsList_Find(VLGetInt32(args, i)); }

void SetText(ScriptValue& result, const std::string& text) { Result_SetString(result, text.c_str()); }

// A list built-in over a sprite's skeleton data; result -1 either way.
template <typename Fill>
void ListOf(ScriptValue& result, ScriptValue* args, const char* notSkeleton, Fill fill) {
    // The result is set before any check, so each early return leaves -1. The list is looked up
    // before the sprite: when both are wrong, only the list is reported. The fill runs last and
    // can rely on both pointers.
    Result_SetReal(result, -1);
    CDS_List* list = ListArg(args, 1);
    if (!list) {
        Error_Report(kNoList, false);
        return;
    }
    CSkeletonSprite* skeleton = SpriteSkeleton(args, 0);
    if (!skeleton) {
        Error_Report(notSkeleton, false);
        return;
    }
    fill(skeleton, list);
}

// Tests the index against argc before touching args, so arguments that were not passed are never
// read.
float Arg(ScriptValue* args, int argc, int i, float fallback) { return i < argc ? VLGetFloat(args, i) : fallback; }

}  // namespace

// Gives 0 when there is no skeleton and 1 once the animation is set, while the _ext form below
// uses -1 for the first case.
void F_SkeletonAnimationSet(ScriptValue& result, CInstance* self, CInstance*, int, ScriptValue* args) {
    Result_SetReal(result, 0);
    CSkeletonInstance* skeleton = SelfSkeleton(self);
    if (!skeleton) return;
    const std::string name = Text(args, 0);
    skeleton->SetAnimation(name.c_str());
    // The instance's image index and the frame of track 0 are two records of one position. Both go
    // back to 0, otherwise the new animation would begin with the old one's frame in one of them.
    self->imageIndex = 0;
    skeleton->SetTrackFrame(0, 0);
    Result_SetReal(result, 1);
}

void F_SkeletonAnimationSetExt(ScriptValue& result, CInstance* self, CInstance*, int, ScriptValue* args) {
    Result_SetReal(result, -1);
    CSkeletonInstance* skeleton = SelfSkeleton(self);
    if (!skeleton) return;
    const std::string name = Text(args, 0);
    const int track = VLGetInt32(args, 1);
    skeleton->SetAnimationOnTrack(name.c_str(), track);
    // Only track 0 is tied to the instance's image index. Setting an animation on track 2, for
    // example, leaves the image index and the frame of track 0 as they were.
    if (track == 0) {
        self->imageIndex = 0;
        skeleton->SetTrackFrame(0, 0);
    }
    Result_SetReal(result, 1);
}

// One body for both names: the track is read only when exactly one argument is passed.
void F_SkeletonAnimationGet(ScriptValue& result, CInstance* self, CInstance*, int argc, ScriptValue* args) {
    CSkeletonInstance* skeleton = SelfSkeleton(self);
    // The two script names reach this line with different counts: skeleton_animation_get passes
    // none and gets track 0, skeleton_animation_get_ext passes its track.
    const int track = argc == 1 ? VLGetInt32(args, 0) : 0;
    SetText(result, skeleton ? skeleton->GetAnimationName(track) : "");
}

// Takes the two animation names and the mix value for going from the first to the second. The pair
// is ordered, so the way back needs a call of its own.
void F_SkeletonAnimationMix(ScriptValue& result, CInstance* self, CInstance*, int, ScriptValue* args) {
    Result_SetReal(result, -1);
    CSkeletonInstance* skeleton = SelfSkeleton(self);
    if (!skeleton) return;
    // Both names are needed at the same time, so each is copied: were both arguments numbers, the
    // second fetch would overwrite the text of the first.
    const std::string from = Text(args, 0), to = Text(args, 1);
    skeleton->SetMix(from.c_str(), to.c_str(), VLGetFloat(args, 2));
    Result_SetReal(result, 1);
}

// The result is 0 with or without a skeleton, so a script cannot tell from it whether a track was
// cleared.
void F_SkeletonAnimationClear(ScriptValue& result, CInstance* self, CInstance*, int, ScriptValue* args) {
    Result_SetReal(result, 0);
    if (CSkeletonInstance* skeleton = SelfSkeleton(self)) skeleton->ClearTrack(VLGetInt32(args, 0));
}

// Returns -1 when the caller has no skeleton, which keeps that case apart from frame 0.
void F_SkeletonAnimationGetFrame(ScriptValue& result, CInstance* self, CInstance*, int, ScriptValue* args) {
    Result_SetReal(result, -1);
    if (CSkeletonInstance* skeleton = SelfSkeleton(self))
        Result_SetReal(result, skeleton->GetTrackFrame(VLGetInt32(args, 0)));
}

// Moves the given track only. Unlike F_SkeletonAnimationSet it leaves the instance's image index
// alone, even for track 0.
void F_SkeletonAnimationSetFrame(ScriptValue& result, CInstance* self, CInstance*, int, ScriptValue* args) {
    Result_SetReal(result, 0);
    if (CSkeletonInstance* skeleton = SelfSkeleton(self))
        skeleton->SetTrackFrame(VLGetInt32(args, 0), VLGetFloat(args, 1));
}

void F_SkeletonAnimationGetDuration(ScriptValue& result, CInstance* self, CInstance*, int, ScriptValue* args) {
    Result_SetReal(result, 0);
    // The name is fetched before the skeleton is looked for, so the argument is converted even
    // when the result stays 0.
    const std::string name = Text(args, 0);
    if (CSkeletonInstance* skeleton = SelfSkeleton(self))
        Result_SetReal(result, skeleton->GetAnimationDuration(name.c_str()));
}

// Works like the duration query above, with 0 for a caller without a skeleton, but asks for the
// animation's length in frames.
void F_SkeletonAnimationGetFrames(ScriptValue& result, CInstance* self, CInstance*, int, ScriptValue* args) {
    Result_SetReal(result, 0);
    const std::string name = Text(args, 0);
    if (CSkeletonInstance* skeleton = SelfSkeleton(self))
        Result_SetReal(result, skeleton->GetAnimationFrames(name.c_str()));
}

// Reads a sprite index and a list index, and the names go into the list. The caller is not used,
// so an instance without a skeleton can ask about any skeleton sprite. The skin, bone and slot
// lists below follow the same pattern.
void F_SkeletonAnimationList(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    ListOf(result, args, "skeleton_animation_list: Sprite is not a Skeleton",
           [](CSkeletonSprite* s, CDS_List* list) { s->ListAnimations(list); });
}

// Returns 1 once the name has been handed on. Whatever SetSkin makes of that name is not looked
// at, so 1 does not prove that such a skin exists.
void F_SkeletonSkinSet(ScriptValue& result, CInstance* self, CInstance*, int, ScriptValue* args) {
    Result_SetReal(result, -1);
    CSkeletonInstance* skeleton = SelfSkeleton(self);
    if (!skeleton) return;
    const std::string name = Text(args, 0);
    skeleton->SetSkin(name.c_str());
    Result_SetReal(result, 1);
}

// Gives an empty string when the caller has no skeleton, so the result is text in both cases.
void F_SkeletonSkinGet(ScriptValue& result, CInstance* self, CInstance*, int, ScriptValue*) {
    CSkeletonInstance* skeleton = SelfSkeleton(self);
    SetText(result, skeleton ? skeleton->GetSkinName() : "");
}

void F_SkeletonSkinList(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    ListOf(result, args, "skeleton_skin_list: Sprite is not a Skeleton",
           [](CSkeletonSprite* s, CDS_List* list) { s->ListSkins(list); });
}

void F_SkeletonBoneList(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    ListOf(result, args, "skeleton_bone_list: Sprite is not a Skeleton",
           [](CSkeletonSprite* s, CDS_List* list) { s->ListBones(list); });
}

void F_SkeletonSlotList(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    ListOf(result, args, "skeleton_slot_list: Sprite is not a Skeleton",
           [](CSkeletonSprite* s, CDS_List* list) { s->ListSlots(list); });
}

void F_SkeletonSlotData(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    // ListOf returns nothing and leaves -1 in the result. The flag, set inside the fill, tells
    // this function that both lookups worked and that the result may become 1.
    bool filled = false;
    ListOf(result, args, "skeleton_slot_map: Sprite is not a Skeleton", [&](CSkeletonSprite* s, CDS_List* list) {
        s->ListSlotData(list);
        filled = true;
    });
    if (filled) Result_SetReal(result, 1);
}

// The instance form of the call above. Its list is argument 0, where the sprite form has it as
// argument 1, so it cannot go through ListOf. A bad list is reported; a missing skeleton just
// leaves -1.
void F_SkeletonSlotDataInstance(ScriptValue& result, CInstance* self, CInstance*, int, ScriptValue* args) {
    Result_SetReal(result, -1);
    CDS_List* list = ListArg(args, 0);
    if (!list) {
        Error_Report(kNoList, false);
        return;
    }
    CSkeletonInstance* skeleton = SelfSkeleton(self);
    if (!skeleton) return;
    skeleton->ListSlotData(list);
    Result_SetReal(result, 1);
}

// The second argument picks one of three ways: text names an attachment, a number that is a sprite
// index uses that sprite, and any other number passes a null name for the slot. The result is 1
// after each of them.
void F_SkeletonAttachmentSet(ScriptValue& result, CInstance* self, CInstance*, int, ScriptValue* args) {
    Result_SetReal(result, -1);
    CSkeletonInstance* skeleton = SelfSkeleton(self);
    if (!skeleton) return;
    const std::string slot = Text(args, 0);
    if (IsText(args, 1)) {
        const std::string name = Text(args, 1);
        skeleton->SetAttachment(slot.c_str(), name.c_str(), false);
    } else if (CSprite* sprite = Sprite_Data(VLGetInt32(args, 1))) {
        const char* name = sprite->name ? sprite->name : "";
        // The sprite's name serves as the attachment's name. The attachment is added only when the
        // lookup finds none, so a later call with the same sprite reuses it and does not pick up
        // an origin changed since. A new one uses frame 0, the sprite's origin, scale 1, no
        // rotation, white and full alpha.
        if (!skeleton->FindAttachmentName(slot.c_str(), name)) {
            skeleton->AddSpriteAttachment(name, sprite, 0, float(sprite->xOrigin), float(sprite->yOrigin), 1, 1, 0,
                                          0xFFFFFFFFu, 1);
        }
        skeleton->SetAttachment(slot.c_str(), name, false);
    } else {
        skeleton->SetAttachment(slot.c_str(), nullptr, false);
    }
    Result_SetReal(result, 1);
}

void F_SkeletonAttachmentGet(ScriptValue& result, CInstance* self, CInstance*, int, ScriptValue* args) {
    CSkeletonInstance* skeleton = SelfSkeleton(self);
    // The slot name is fetched even without a skeleton; in that case the result is an empty
    // string.
    const std::string slot = Text(args, 0);
    SetText(result, skeleton ? skeleton->GetAttachmentName(slot.c_str()) : "");
}

namespace {

// Shared body of the two create built-ins, which differ only in where colour and alpha come from.
// A missing sprite or a negative frame leaves -1 without a message, while a sprite that is not a
// bitmap is named on the console. The result is 1 only after the attachment was added.
void CreateAttachment(ScriptValue& result, CInstance* self, ScriptValue* args, uint32_t colour, float alpha) {
    Result_SetReal(result, -1);
    CSkeletonInstance* skeleton = SelfSkeleton(self);
    if (!skeleton) return;
    // The copy has to outlive the fetches of seven more arguments before it is used.
    const std::string name = Text(args, 0);
    CSprite* sprite = Sprite_Data(VLGetInt32(args, 1));
    const int frame = VLGetInt32(args, 2);
    if (!sprite || frame < 0) return;
    if (sprite->kind != kSpriteBitmap) {
        ReleaseConsole->Output("ERROR: Sprite '%s' is not valid for use as an attachment (must be a bitmap)\n",
                               sprite->name ? sprite->name : "");
        return;
    }
    skeleton->AddSpriteAttachment(name.c_str(), sprite, frame, VLGetFloat(args, 3), VLGetFloat(args, 4),
                                  VLGetFloat(args, 5), VLGetFloat(args, 6), VLGetFloat(args, 7), colour, alpha);
    Result_SetReal(result, 1);
}

}  // namespace

void F_SkeletonAttachmentCreate(ScriptValue& result, CInstance* self, CInstance*, int, ScriptValue* args) {
    // White at full alpha leaves the sprite's own colours as they are.
    CreateAttachment(result, self, args, 0xFFFFFFFFu, 1.0f);
}

void F_SkeletonAttachmentCreateColour(ScriptValue& result, CInstance* self, CInstance*, int, ScriptValue* args) {
    // Arguments 8 and 9 are read here and not in the shared body, because the plain form is
    // registered with 8 arguments, 0 to 7, and has none there.
    CreateAttachment(result, self, args, VLGetUint32(args, 8), VLGetFloat(args, 9));
}

// The switch is stored on the caller's skeleton instance, so it affects that instance and not
// others with the same sprite.
void F_SkeletonCollisionDrawSet(ScriptValue& result, CInstance* self, CInstance*, int, ScriptValue* args) {
    Result_SetReal(result, -1);
    CSkeletonInstance* skeleton = SelfSkeleton(self);
    if (!skeleton) return;
    skeleton->drawBounds = VLGetBool(args, 0);
    Result_SetReal(result, 1);
}

namespace {

// Common frame of the four bone built-ins. It gives three results: -1 when the caller has no
// skeleton, 0 when the bone call returned false and 1 when it returned true. Argument 1 is passed
// on as a plain integer; it is not looked up here.
template <typename Call>
void BoneCall(ScriptValue& result, CInstance* self, ScriptValue* args, Call call) {
    Result_SetReal(result, -1);
    CSkeletonInstance* skeleton = SelfSkeleton(self);
    if (!skeleton) return;
    const std::string bone = Text(args, 0);
    Result_SetReal(result, call(skeleton, bone.c_str(), VLGetInt32(args, 1)) ? 1 : 0);
}

}  // namespace

// This and the next three hand BoneCall a lambda that picks the member function. The lambdas
// capture nothing, so the skeleton, the bone name and the number all come from BoneCall.
void F_SkeletonBoneDataGet(ScriptValue& result, CInstance* self, CInstance*, int, ScriptValue* args) {
    BoneCall(result, self, args, [](CSkeletonInstance* s, const char* b, int m) { return s->GetBoneData(b, m); });
}
void F_SkeletonBoneDataSet(ScriptValue& result, CInstance* self, CInstance*, int, ScriptValue* args) {
    BoneCall(result, self, args, [](CSkeletonInstance* s, const char* b, int m) { return s->SetBoneData(b, m); });
}
void F_SkeletonBoneStateGet(ScriptValue& result, CInstance* self, CInstance*, int, ScriptValue* args) {
    BoneCall(result, self, args, [](CSkeletonInstance* s, const char* b, int m) { return s->GetBoneState(b, m); });
}
void F_SkeletonBoneStateSet(ScriptValue& result, CInstance* self, CInstance*, int, ScriptValue* args) {
    BoneCall(result, self, args, [](CSkeletonInstance* s, const char* b, int m) { return s->SetBoneState(b, m); });
}

void F_SkeletonSlotColourSet(ScriptValue& result, CInstance* self, CInstance*, int, ScriptValue* args) {
    Result_SetReal(result, -1);
    CSkeletonInstance* skeleton = SelfSkeleton(self);
    if (!skeleton) return;
    const std::string slot = Text(args, 0);
    skeleton->SetSlotColour(slot.c_str(), VLGetUint32(args, 1));
    // The alpha goes in after the colour, so the third argument has the last word on the slot's
    // alpha.
    skeleton->SetSlotAlpha(slot.c_str(), VLGetFloat(args, 2));
    Result_SetReal(result, 1);
}

void F_SkeletonSlotColourGet(ScriptValue& result, CInstance* self, CInstance*, int, ScriptValue* args) {
    Result_SetReal(result, -1);
    CSkeletonInstance* skeleton = SelfSkeleton(self);
    if (!skeleton) return;
    const std::string slot = Text(args, 0);
    // Script numbers are doubles, which hold every 32-bit colour exactly, up to 4294967295 for
    // 0xFFFFFFFF.
    Result_SetReal(result, static_cast<double>(skeleton->GetSlotColour(slot.c_str())));
}

void F_SkeletonSlotAlphaGet(ScriptValue& result, CInstance* self, CInstance*, int, ScriptValue* args) {
    // -1 lies outside the usual alpha range of 0 to 1, so a script can tell a missing skeleton
    // from a fully transparent slot.
    Result_SetReal(result, -1);
    CSkeletonInstance* skeleton = SelfSkeleton(self);
    if (!skeleton) return;
    const std::string slot = Text(args, 0);
    Result_SetReal(result, skeleton->GetSlotAlpha(slot.c_str()));
}

void F_SkeletonGetMinMax(ScriptValue& result, CInstance* self, CInstance*, int, ScriptValue*) {
    float box[4] = {0, 0, 0, 0};
    CSkeletonInstance* skeleton = SelfSkeleton(self);
    // The box is zeroed again on failure, because GetMinMax gets the addresses of its elements and
    // may have written some before it gave up. The script gets an array of four numbers in either
    // case.
    if (!skeleton || !skeleton->GetMinMax(&box[0], &box[1], &box[2], &box[3])) box[0] = box[1] = box[2] = box[3] = 0;
    ScriptValue_Free(&result);
    ScriptValue_MakeRealArray(&result, {box[0], box[1], box[2], box[3]});
}

// A caller without a skeleton counts as having 0 bounds, so a script loop over them simply does
// not run.
void F_SkeletonGetNumBounds(ScriptValue& result, CInstance* self, CInstance*, int, ScriptValue*) {
    CSkeletonInstance* skeleton = SelfSkeleton(self);
    Result_SetReal(result, skeleton ? skeleton->GetNumBounds() : 0);
}

// Builds one flat array: the count at 0, the name at 1 and the point values from 2 on. Eight
// values, for example, fill elements 2 to 9 and make an array of ten.
void F_SkeletonGetBounds(ScriptValue& result, CInstance* self, CInstance*, int, ScriptValue* args) {
    CSkeletonInstance* skeleton = SelfSkeleton(self);
    std::string name;
    int count = 0;
    std::vector<float> points;
    ScriptValue_Free(&result);
    if (!skeleton || !skeleton->GetBounds(VLGetInt32(args, 0), &name, &count, &points)) {
        // Each pair is a number and a text, and a null text marks the element as a number. Failure
        // gives a 0 and an empty string, so a script can read the first two elements without
        // checking.
        ScriptValue_MakeMixedArray(&result, {{0, nullptr}, {0, ""}});
        return;
    }
    ScriptValue_MakeMixedArray(&result, {{double(count), nullptr}, {0, name.c_str()}});
    for (size_t i = 0; i < points.size(); ++i) {
        ScriptValue item = ScriptValue::Real(points[i]);
        // The offset of 2 skips the count and the name written above.
        Array_SetValue(&result, &item, static_cast<int32_t>(2 + i));
    }
}

// Writes no result; the slots found go into the list given as argument 2. A missing skeleton, list
// or sprite data ends the call without a report.
void F_SkeletonFindSlot(ScriptValue&, CInstance* self, CInstance*, int, ScriptValue* args) {
    CSkeletonInstance* skeleton = SelfSkeleton(self);
    CDS_List* list = ListArg(args, 2);
    CSprite* sprite = self ? Sprite_Data(self->spriteIndex) : nullptr;
    CSkeletonSprite* data = Skeleton_SpriteData(sprite);
    // Once skeleton is known to be set, self is too, and the lines below depend on that.
    if (!skeleton || !list || !data) return;
    const float frames = skeleton->GetFrameCount(sprite, 0);
    float frame = self->GetImageIndex();
    // Wraps the frame into the range from 0 up to the frame count. With 10 frames, 23.5 becomes
    // 23.5 - 10 * 2 = 3.5, and -1 becomes -1 + 10 = 9, because floor rounds down for negatives
    // too. The test above avoids dividing by zero.
    if (frames > 0) frame -= frames * std::floor(frame / frames);
    // The skeleton is placed as the instance stands, with its position, scale and angle; the
    // script supplies only the point to test.
    data->FindSlots(self, nullptr, nullptr, frame, self->x, self->y, self->imageXScale, self->imageYScale,
                    self->imageAngle, VLGetFloat(args, 0), VLGetFloat(args, 1), list);
}

// ---- draw calls ------------------------------------------------------------------------------

namespace {

// An empty text stands for "not given".
const char* Given(const std::string& text) { return text.empty() ? nullptr : text.c_str(); }

}  // namespace

// The result is -1 whether or not anything was drawn, and a sprite that is not a usable skeleton
// is skipped without a message.
void F_DrawSkeleton(ScriptValue& result, CInstance* self, CInstance*, int, ScriptValue* args) {
    Result_SetReal(result, -1);
    const int index = VLGetInt32(args, 0);
    CSkeletonSprite* skeleton = SpriteSkeleton(args, 0);
    if (!skeleton) return;
    // Named strings are needed here: Given returns a pointer into them, and it must stay valid
    // until the draw call returns.
    const std::string animation = Text(args, 1), skin = Text(args, 2);
    // The caller is handed on only when its own sprite is the one being drawn. For any other
    // sprite its skeleton state would not belong to the data, so the draw gets null.
    CInstance* instance = self && self->spriteIndex == index ? self : nullptr;
    skeleton->DrawAnimation(Given(animation), Given(skin), float(VLGetInt32(args, 3)), VLGetFloat(args, 4),
                            VLGetFloat(args, 5), VLGetFloat(args, 6), VLGetFloat(args, 7), VLGetFloat(args, 8),
                            VLGetUint32(args, 9), VLGetFloat(args, 10), instance);
}

// Differs from F_DrawSkeleton in that argument 3 is a time, kept as a float, and that the caller
// plays no part in the draw.
void F_DrawSkeletonTime(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    Result_SetReal(result, -1);
    CSkeletonSprite* skeleton = SpriteSkeleton(args, 0);
    if (!skeleton) return;
    const std::string animation = Text(args, 1), skin = Text(args, 2);
    skeleton->DrawAtTime(Given(animation), Given(skin), VLGetFloat(args, 3), VLGetFloat(args, 4), VLGetFloat(args, 5),
                         VLGetFloat(args, 6), VLGetFloat(args, 7), VLGetFloat(args, 8), VLGetUint32(args, 9),
                         VLGetFloat(args, 10));
}

// Registered with four arguments; the rest fall back to a plain draw when not passed.
void F_DrawSkeletonInstance(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    Result_SetReal(result, -1);
    const int id = VLGetInt32(args, 0);
    CInstance* instance = Instance_FindById(id);
    if (!instance) {
        ReleaseConsole->Output("skeleton_draw_instance: could not find specified instance %d\n", id);
        return;
    }
    CSkeletonInstance* source = Skeleton_OfInstance(instance);
    // The same two-step test as in SelfSkeleton, made on the instance named by the script, and
    // with a console message for failure.
    if (!source || !source->skeleton) {
        ReleaseConsole->Output("skeleton_draw_instance: specified instance %d does not have skeleton data\n", id);
        return;
    }
    // Two sources meet here: the skeleton state comes from the instance, the shared data from the
    // sprite it has now. If that sprite has no valid skeleton data, nothing is drawn and nothing
    // is reported.
    CSkeletonSprite* skeleton = Skeleton_SpriteData(Sprite_Data(instance->spriteIndex));
    if (!skeleton || !skeleton->IsValid()) return;
    const std::string animation = argc > 1 ? Text(args, 1) : "", skin = argc > 2 ? Text(args, 2) : "";
    // With just the four registered arguments, the draw goes to (0, 0) at scale 1, unrotated, in
    // white and at full alpha. Each later argument replaces one of these values, in order.
    skeleton->DrawInstanceCopy(source, Given(animation), Given(skin), float(argc > 3 ? VLGetInt32(args, 3) : 0),
                               Arg(args, argc, 4, 0), Arg(args, argc, 5, 0), Arg(args, argc, 6, 1),
                               Arg(args, argc, 7, 1), Arg(args, argc, 8, 0),
                               argc > 9 ? VLGetUint32(args, 9) : 0xFFFFFFFFu, Arg(args, argc, 10, 1));
}

// Takes an animation but no skin, colour or alpha. Unlike in F_DrawSkeleton, the argument after
// the animation is read as a float.
void F_DrawSkeletonCollision(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    Result_SetReal(result, -1);
    CSkeletonSprite* skeleton = SpriteSkeleton(args, 0);
    if (!skeleton) return;
    const std::string animation = Text(args, 1);
    skeleton->DrawCollision(Given(animation), VLGetFloat(args, 2), VLGetFloat(args, 3), VLGetFloat(args, 4),
                            VLGetFloat(args, 5), VLGetFloat(args, 6), VLGetFloat(args, 7));
}

void F_DrawEnableSkeletonBlendModes(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    // The switch lives in the global draw state, so it holds for later skeleton draws of all
    // instances until it is set again.
    g_DrawState.skeletonBlendModes = VLGetBool(args, 0);
    Result_SetReal(result, -1.0);
}

void F_DrawGetEnableSkeletonBlendModes(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    Result_SetReal(result, g_DrawState.skeletonBlendModes ? 1.0 : 0.0);
}

// Each row gives the script name, its handler and the number of arguments it is registered with.
// Both spellings of colour share a handler, and so do skeleton_animation_get and its _ext form,
// which the handler tells apart by argc.
constexpr BuiltinRow kSkeletonBuiltins[] = {
    // skeletal animation
    {"skeleton_animation_set", F_SkeletonAnimationSet, 1},
    {"skeleton_animation_get", F_SkeletonAnimationGet, 0},
    {"skeleton_animation_mix", F_SkeletonAnimationMix, 3},
    {"skeleton_animation_set_ext", F_SkeletonAnimationSetExt, 2},
    {"skeleton_animation_get_ext", F_SkeletonAnimationGet, 1},
    {"skeleton_animation_get_duration", F_SkeletonAnimationGetDuration, 1},
    {"skeleton_animation_get_frames", F_SkeletonAnimationGetFrames, 1},
    {"skeleton_animation_clear", F_SkeletonAnimationClear, 1},
    {"skeleton_skin_set", F_SkeletonSkinSet, 2},
    {"skeleton_skin_get", F_SkeletonSkinGet, 2},
    {"skeleton_attachment_set", F_SkeletonAttachmentSet, 2},
    {"skeleton_attachment_get", F_SkeletonAttachmentGet, 2},
    {"skeleton_attachment_create", F_SkeletonAttachmentCreate, 8},
    {"skeleton_attachment_create_colour", F_SkeletonAttachmentCreateColour, 10},
    {"skeleton_attachment_create_color", F_SkeletonAttachmentCreateColour, 10},
    {"skeleton_collision_draw_set", F_SkeletonCollisionDrawSet, 1},
    {"skeleton_bone_data_get", F_SkeletonBoneDataGet, 2},
    {"skeleton_bone_data_set", F_SkeletonBoneDataSet, 2},
    {"skeleton_bone_state_get", F_SkeletonBoneStateGet, 2},
    {"skeleton_bone_state_set", F_SkeletonBoneStateSet, 2},
    {"draw_skeleton", F_DrawSkeleton, 11},
    {"draw_skeleton_time", F_DrawSkeletonTime, 11},
    {"draw_skeleton_instance", F_DrawSkeletonInstance, 4},
    {"draw_skeleton_collision", F_DrawSkeletonCollision, 9},
    // draw state
    {"draw_enable_skeleton_blendmodes", F_DrawEnableSkeletonBlendModes, 1},
    {"draw_get_enable_skeleton_blendmodes", F_DrawGetEnableSkeletonBlendModes, 0},
    // skeletal animation
    {"skeleton_animation_list", F_SkeletonAnimationList, 2},
    {"skeleton_skin_list", F_SkeletonSkinList, 2},
    {"skeleton_bone_list", F_SkeletonBoneList, 2},
    {"skeleton_slot_list", F_SkeletonSlotList, 2},
    {"skeleton_slot_data", F_SkeletonSlotData, 2},
    {"skeleton_slot_data_instance", F_SkeletonSlotDataInstance, 1},
    {"skeleton_slot_colour_set", F_SkeletonSlotColourSet, 3},
    {"skeleton_slot_color_set", F_SkeletonSlotColourSet, 3},
    {"skeleton_slot_colour_get", F_SkeletonSlotColourGet, 1},
    {"skeleton_slot_color_get", F_SkeletonSlotColourGet, 1},
    {"skeleton_slot_alpha_get", F_SkeletonSlotAlphaGet, 1},
    {"skeleton_animation_get_frame", F_SkeletonAnimationGetFrame, 1},
    {"skeleton_animation_set_frame", F_SkeletonAnimationSetFrame, 2},
    {"skeleton_get_minmax", F_SkeletonGetMinMax, 0},
    {"skeleton_get_num_bounds", F_SkeletonGetNumBounds, 0},
    {"skeleton_get_bounds", F_SkeletonGetBounds, 1},
    {"skeleton_find_slot", F_SkeletonFindSlot, 3},
};
// A const at namespace scope is private to its source file unless an extern declaration comes
// first, so this definition relies on the include of the header to be visible elsewhere.
const BuiltinTable Skeleton_Builtins = kSkeletonBuiltins;
