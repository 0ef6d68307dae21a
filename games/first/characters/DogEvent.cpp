// The dog of the train station: once the view reaches it, it walks into its trigger, fries under a
// red light, dies, tilts over and stays on the last picture of its death. Seen once, it stays away
// until the dream is rolled again.
#include "Files/Graphics/DrawState.h"
#include "Files/Object/Function_Instance.h"
#include "Files/Support/Support_Math.h"
#include "Files/Variable/Variable_BuiltIn.h"
#include "games/first/characters/CharacterCode.h"

using namespace firstgame;

namespace {

constexpr double kDogPath = 18, kDyingSprite = 375, kStillFrame = 36;
constexpr double kFryLight = 540, kDeadLight = 541;
constexpr double kTouchSound = 70, kTouchSound2 = 71, kDeathSound = 72;
// Step_0 removes the dog once dogEvent is above 15; the room's end writes 80 after a death, which
// is well past that limit.
constexpr double kLastEvent = 15, kSeenEvent = 80;

bool Is(CInstance* self, GameVariable slot, double value) { return Equal(Slot(self, slot), Real(value)); }

// fake_light_ini(id, sprite, 1, 1, make_colour_rgb(109, 16, 16), flicker);
void RedLight(CInstance* self, CInstance* other, double sprite, double flicker) {
    // The instance's id goes first, and Step_0 hands the same id to the removal script to take
    // this light away again.
    CallScript(
        self, other, kFakeLightIni,
        {GetBuiltin(self, BV_id), Real(sprite), Real(1), Real(1), Real(Colour_MakeRGB(109, 16, 16)), Real(flicker)});
}

}  // namespace

void zsl_Object_dogNpc_Create_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_dogNpc_Create_0");
    // The order here fixes the reported lines: the five slots use 2 to 6, and the global after the
    // loop gets 7.
    const GameVariable zeroes[] = {VAR_frying, VAR_fryEnd, VAR_twitch, VAR_pathStarted, VAR_animationStop};
    frame.SetLine(1);
    Slot(self, VAR_fryValue) = Real(100);
    int32_t line = 2;
    for (GameVariable slot : zeroes) {
        frame.SetLine(line++);
        Slot(self, slot) = Real(0);
    }
    frame.SetLine(line);
    // Cleared with each new dog, so the room's end reacts only to a death that happened since this
    // creation.
    Global(VAR_dogEventSeen) = Real(0);
}

// The order of the blocks matters: the fry value is lowered first, then death is settled, and only
// then do the twitch, the tint and the still frame use the results of this same step.
void zsl_Object_dogNpc_Step_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_dogNpc_Step_0");
    // The left 70 % of view 0, full height.
    frame.SetLine(1);
    Local camera;
    Variable_GetValue(self, g_builtinVariableEntries[BV_view_camera].slot, 0, &camera);
    const double c = Num(camera);
    const double left = CallReal(self, other, FN_camera_get_view_x, {c});
    const double top = CallReal(self, other, FN_camera_get_view_y, {c});
    // For a view 320 wide at x 100, the right edge is 100 + 224 = 324, so the dog waits until the
    // view has moved well over it.
    const double right = left + CallReal(self, other, FN_camera_get_view_width, {c}) * 0.7;
    const double bottom = top + CallReal(self, other, FN_camera_get_view_height, {c});

    frame.SetLine(2);
    if (Less(Real(kLastEvent), Global(VAR_dogEvent))) {
        // No return follows, so the remaining blocks still run for this step.
        ZSL_instance_destroy(self, other, 0, nullptr);
    } else if (CallReal(self, other, FN_point_in_rectangle,
                        {Get(self, BV_x), Get(self, BV_y), left, top, right, bottom}) > 0.5 &&
               Is(self, VAR_pathStarted, 0)) {
        frame.SetLine(3);
        // The path runs at speed 1, stops at its end and is laid relative to where the dog stands.
        // Setting pathStarted keeps it from restarting on each step inside the rectangle.
        PathStart(self, other, kDogPath, 1, 0, false);
        Slot(self, VAR_pathStarted) = Real(1);
    }

    frame.SetLine(4);
    if (Is(self, VAR_frying, 1)) {
        // From 100 down to 5 in halves takes 190 steps.
        if (Less(Real(5), Slot(self, VAR_fryValue))) {
            frame.SetLine(5);
            Slot(self, VAR_fryValue) = Real(SlotReal(self, VAR_fryValue) - 0.5);
            Slot(self, VAR_twitch) = Real(1);
        }
        frame.SetLine(6);
        // Tested again after the subtraction, so the step that reaches 5 also begins the death.
        // Since frying stays 1, this block repeats on later steps, and the SoundPlaying test
        // prevents overlapping copies of the death sound.
        if (!Less(Real(5), Slot(self, VAR_fryValue))) {
            Slot(self, VAR_fryEnd) = Real(1);
            Set(self, BV_sprite_index, kDyingSprite);
            if (!SoundPlaying(self, other, kDeathSound)) PlaySound(self, other, kDeathSound, false);
        }
    }

    frame.SetLine(7);
    if (Is(self, VAR_fryEnd, 1)) {
        Slot(self, VAR_fryValue) = Real(5);
        // Must come before the twitch block below, which would otherwise overwrite the tilt with a
        // random angle.
        Slot(self, VAR_twitch) = Real(0);
        Global(VAR_dogEventSeen) = Real(1);
        frame.SetLine(8);
        // This repeats on each step after death. Removal goes first because both scripts get the
        // same id, and the reverse order would ask for removal just after the new light was made.
        CallScript(self, other, kFakeLightRemove, {GetBuiltin(self, BV_id)});
        RedLight(self, other, kDeadLight, 0.9);
        frame.SetLine(9);
        // The limit is tested before the subtraction, so the tilt ends slightly past it: from
        // angle 0, 33 steps give -9.9 and one more gives -10.2, where it rests.
        if (Less(Real(-10), GetBuiltin(self, BV_image_angle)))
            Set(self, BV_image_angle, Get(self, BV_image_angle) - 0.3);
    }

    frame.SetLine(10);
    if (Is(self, VAR_twitch, 1)) {
        // choose(random_range(0, 3), random_range(0, -3)): both are drawn before the choice.
        const double one = Math_RandomRange(0, 3), two = Math_RandomRange(0, -3);
        // The angle is replaced, not added to, so the shaking stays within 3 degrees either side
        // of upright.
        Set(self, BV_image_angle, ChooseReal({one, two}));
    }

    frame.SetLine(11);
    if (Is(self, VAR_frying, 1)) {
        // With hue and saturation at 0 the blend is a pure grey, so the sprite only darkens as the
        // value falls, and stays nearly black at 5.
        Set(self, BV_image_blend, CallReal(self, other, FN_make_color_hsv, {0, 0, SlotReal(self, VAR_fryValue)}));
    }

    frame.SetLine(12);
    // Written on every step, because the running animation would otherwise move on from this
    // picture.
    if (Is(self, VAR_animationStop, 1)) Set(self, BV_image_index, kStillFrame);
}

// Touching the trigger: frying, a red light with sprite 540, sounds 70 and 71.
void zsl_Object_dogNpc_Collision_a6f5049a_86e6_4df4_ab22_3eb8b99e18d1(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_dogNpc_Collision_a6f5049a_86e6_4df4_ab22_3eb8b99e18d1");
    frame.SetLine(1);
    // Only raises the flag; the countdown, twitch and tint it starts are all carried out by
    // Step_0.
    Slot(self, VAR_frying) = Real(1);
    frame.SetLine(2);
    RedLight(self, other, kFryLight, 0.7);
    frame.SetLine(3);
    PlaySound(self, other, kTouchSound, false);
    frame.SetLine(4);
    PlaySound(self, other, kTouchSound2, false);
}

// if (sprite_index == 375) animationStop = 1;
void zsl_Object_dogNpc_Other_7(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_dogNpc_Other_7");
    frame.SetLine(1);
    // This event comes at the end of any animation, so the sprite test keeps the walking loop from
    // freezing the dog.
    if (Equal(GetBuiltin(self, BV_sprite_index), Real(kDyingSprite))) Slot(self, VAR_animationStop) = Real(1);
}

// if (global.dogEventSeen == 1) global.dogEvent = 80; then the scene's three sounds stop.
void zsl_Object_dogNpc_Other_5(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_dogNpc_Other_5");
    frame.SetLine(1);
    // If the dog did not die, dogEvent keeps its value and the scene can still play on a later
    // visit. After a death, the next dog is created as usual and destroyed in its first step.
    if (Equal(Global(VAR_dogEventSeen), Real(1))) Global(VAR_dogEvent) = Real(kSeenEvent);
    frame.SetLine(2);
    StopSound(self, other, kDeathSound);
    frame.SetLine(3);
    StopSound(self, other, kTouchSound);
    frame.SetLine(4);
    StopSound(self, other, kTouchSound2);
}

void zsl_Object_dogControl_Collision_ccdc1f82_864c_4a0e_91a6_dd4b97f316bd(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_dogControl_Collision_ccdc1f82_864c_4a0e_91a6_dd4b97f316bd");
    frame.SetLine(1);
    // With no arguments the call destroys the calling instance, so this controller is gone after
    // its first touch.
    ZSL_instance_destroy(self, other, 0, nullptr);
}
