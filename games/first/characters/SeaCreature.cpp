// The sea creature at the end of the dream: it reaches for the player with a tentacle, gives the
// soul and the three main abilities, then withdraws and swims away. Once the soul is had, every
// piece of it is gone on arrival; the gate's barrier opens for a player who holds the abilities.
#include "Files/Compiled/CompiledKit.h"
#include "Files/Object/Function_Instance.h"
#include "games/first/characters/CharacterCode.h"
#include "games/first/player/Inventory.h"

using namespace firstgame;

namespace {

// Plays a one-time encounter as a relay between instances that watch for overlap and destroy
// events. The controller waits for the player, holds them and creates the reaching tentacle; when
// that tentacle overlaps the controller, each notices it in its own Step, the controller handing
// out the gifts and the tentacle arming its withdrawal. The tentacle's end sends the creature off,
// and the creature's end removes the controller. The gotSoul flag set with the gifts makes the
// pieces destroy themselves in Create on a later visit.
constexpr double kReachPath = 13, kWithdrawPath = 14, kDeparturePath = 15;
constexpr double kGiftSound = 53, kSoulSprite = 453, kSoulScript = 10, kWall = 39;

bool Is(CInstance* self, GameVariable slot, double value) { return Equal(Slot(self, slot), Real(value)); }

// if (global.gotSoul == 1) instance_destroy();
void GoneOnceGiven(CInstance* self, CInstance* other) {
    if (Equal(Global(VAR_gotSoul), Real(1))) ZSL_instance_destroy(self, other, 0, nullptr);
}

// The tentacles' fade, unclamped: out by 0.004, in by 0.006; gone when no longer above 0.
void TentacleFade(CInstance* self, CInstance* other, DebugFrameGuard& frame, bool reaching) {
    frame.SetLine(1);
    const ScriptValue alpha = GetBuiltin(self, BV_image_alpha);
    // Both fades work from the alpha read at the top, and fadeOut selects one of them, so at most
    // one applies in a step. Fading in ends at 1.002 after 167 steps; fading out from there takes
    // 251.
    if (!Is(self, VAR_fadeOut, 0) && Less(Real(0), alpha)) Set(self, BV_image_alpha, Num(alpha) - 0.004);
    frame.SetLine(2);
    if (Is(self, VAR_fadeOut, 0) && Less(alpha, Real(1))) Set(self, BV_image_alpha, Num(alpha) + 0.006);
    if (reaching) {
        frame.SetLine(3);
        // The tentacle's own collisionDone keeps alarm 1 from being set back to 70 in every step
        // of the overlap. The controller has a slot of the same name, but uses it for the player's
        // arrival.
        if (Is(self, VAR_collisionDone, 0) &&
            Meeting(self, other, Get(self, BV_x), Get(self, BV_y), obj::mirvoController)) {
            Slot(self, VAR_collisionDone) = Real(1);
            AlarmSet(self, other, 1, 70);
        }
    }
    frame.SetLine(4);
    // This test must come after the fade-in: a new tentacle has alpha 0 and is raised to 0.006
    // above, and would otherwise be destroyed in its first step. Alpha is read afresh here for the
    // same reason.
    if (!Less(Real(0), GetBuiltin(self, BV_image_alpha))) ZSL_instance_destroy(self, other, 0, nullptr);
}

void Withdraw(CInstance* self, CInstance* other) {
    // The path is relative, so each tentacle withdraws from where it is and all of them can share
    // one path.
    PathStart(self, other, kWithdrawPath, 0.6, 0, false);
    Slot(self, VAR_fadeOut) = Real(1);
}

}  // namespace

void zsl_Object_mirvo_Create_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_mirvo_Create_0");
    frame.SetLine(1);
    Slot(self, VAR_fadeOut) = Real(0);
    frame.SetLine(2);
    GoneOnceGiven(self, other);
}

void zsl_Object_mirvo_Step_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_mirvo_Step_0");
    frame.SetLine(1);
    if (Is(self, VAR_fadeOut, 1)) Set(self, BV_image_alpha, Get(self, BV_image_alpha) - 0.01);
    frame.SetLine(2);
    if (Equal(GetBuiltin(self, BV_image_alpha), Real(0))) ZSL_instance_destroy(self, other, 0, nullptr);
}

// Ends the relay: with the creature gone, the controller and its overlap tests go too. This also
// runs when Create destroys the creature because the soul is already had.
void zsl_Object_mirvo_Destroy_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_mirvo_Destroy_0");
    frame.SetLine(1);
    ScriptValue controller = Real(obj::mirvoController);
    ZSL_instance_destroy(self, other, 1, &controller);
}

void zsl_Object_mirvoTentacle_Create_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_mirvoTentacle_Create_0");
    frame.SetLine(1);
    Set(self, BV_image_alpha, 0);
    frame.SetLine(2);
    Slot(self, VAR_collisionDone) = Real(0);
    frame.SetLine(3);
    Slot(self, VAR_fadeOut) = Real(0);
    frame.SetLine(4);
    // The tentacle fades in while it waits, so it is a little over half visible, about 0.54, when
    // the reach begins.
    AlarmSet(self, other, 0, 90);
    frame.SetLine(5);
    GoneOnceGiven(self, other);
}

void zsl_Object_mirvoTentacle_Alarm_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_mirvoTentacle_Alarm_0");
    frame.SetLine(1);
    PathStart(self, other, kReachPath, 0.5, 0, true);
}

void zsl_Object_mirvoTentacle_Step_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_mirvoTentacle_Step_0");
    TentacleFade(self, other, frame, true);
}

// Seventy steps after the touch every tentacle withdraws and fades.
void zsl_Object_mirvoTentacle_Alarm_1(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_mirvoTentacle_Alarm_1");
    frame.SetLine(1);
    Withdraw(self, other);
    frame.SetLine(2);
    // The decorative tentacles have no trigger of their own and depend on this loop; within it,
    // self stands for the tentacle being visited.
    WithIterator_Run(self, other, obj::mirvoTentacleDecorative, [&] { Withdraw(self, other); });
}

// The reaching tentacle gone, the creature swims away.
void zsl_Object_mirvoTentacle_Destroy_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_mirvoTentacle_Destroy_0");
    frame.SetLine(1);
    // Setting fadeOut here is what lets the creature's Step begin its fade, by 0.01 a step, as it
    // follows the path.
    WithIterator_Run(self, other, obj::mirvo, [&] {
        PathStart(self, other, kDeparturePath, 0.75, 0, true);
        Slot(self, VAR_fadeOut) = Real(1);
    });
}

void zsl_Object_mirvoTentacleDecorative_Create_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_mirvoTentacleDecorative_Create_0");
    frame.SetLine(1);
    Set(self, BV_image_alpha, 1);
    frame.SetLine(2);
    Slot(self, VAR_fadeOut) = Real(0);
    frame.SetLine(3);
    GoneOnceGiven(self, other);
}

// Passing false leaves out the touch test, so these tentacles start at full alpha and stay there
// until the reaching one sets their fadeOut.
void zsl_Object_mirvoTentacleDecorative_Step_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_mirvoTentacleDecorative_Step_0");
    TentacleFade(self, other, frame, false);
}

void zsl_Object_mirvoController_Create_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_mirvoController_Create_0");
    frame.SetLine(1);
    Slot(self, VAR_collisionDone) = Real(0);
    frame.SetLine(2);
    Slot(self, VAR_effectGiven) = Real(0);
    frame.SetLine(3);
    GoneOnceGiven(self, other);
}

void zsl_Object_mirvoController_Step_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_mirvoController_Step_0");
    frame.SetLine(1);
    // The latch allows one tentacle per encounter; without it another would be created in every
    // step the player spends in the zone.
    if (Is(self, VAR_collisionDone, 0) && Meeting(self, other, Get(self, BV_x), Get(self, BV_y), obj::velmari)) {
        // The player stands in the zone: the tentacle comes, the player is held.
        frame.SetLine(2);
        Slot(self, VAR_collisionDone) = Real(1);
        frame.SetLine(3);
        Local x = Real(288), y = Real(567), layer = Text("mirvoLayer"), object = Real(obj::mirvoTentacle), created;
        Call(self, other, FN_instance_create_layer, &created, {&x, &y, &layer, &object});
        frame.SetLine(4);
        // The player stays held from here until the gift branch below clears the flag, so the
        // release depends on the tentacle reaching this controller.
        Global(VAR_still) = Real(1);
    }
    frame.SetLine(5);
    if (Is(self, VAR_effectGiven, 0) && Meeting(self, other, Get(self, BV_x), Get(self, BV_y), obj::mirvoTentacle)) {
        // The touch: the soul, its text box, the sound, the abilities; the player walks again.
        frame.SetLine(6);
        // Set first, as the overlap lasts for many steps and the gifts must be handed out once.
        Slot(self, VAR_effectGiven) = Real(1);
        frame.SetLine(7);
        AddItem(self, other, Local(Text("Soul")), Local(Text("")), "You're ready now.", kSoulSprite, kSoulScript);
        frame.SetLine(8);
        CallReal(self, other, FN_instance_create_depth,
                 {PlayerGet(BV_x), PlayerGet(BV_y), -1000, double(obj::obj_textBox)});
        frame.SetLine(9);
        // The text box has to exist before its item name can be set, so this follows the creation
        // above.
        SetSlotOn(obj::obj_textBox, VAR_myItemName, Local(Text("Soul")));
        frame.SetLine(10);
        PlaySound(self, other, kGiftSound, false);
        int32_t line = 11;
        // gotSoul is the flag GoneOnceGiven reads in Create; pieces already present are not
        // affected and finish their withdrawal.
        for (GameVariable flag : {VAR_gotTear, VAR_gotInk, VAR_gotLantern, VAR_gotSoul}) {
            frame.SetLine(line++);
            Global(flag) = Real(1);
        }
        frame.SetLine(line);
        Global(VAR_still) = Real(0);
    }
}

// The barrier opens only for a player who already holds the three main abilities.
void zsl_Object_mirvoGate_Create_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_mirvoGate_Create_0");
    frame.SetLine(1);
    // The flag is read only at creation, so gaining it later has no effect on a gate that already
    // exists. It is a different flag from the four the controller sets.
    if (!Equal(Global(VAR_gotMain), Real(1))) return;
    frame.SetLine(2);
    Local name = Text("barrierAsset"), layer, hidden = Real(0), ignored;
    Call(self, other, FN_layer_get_id, &layer, {&name});
    Call(self, other, FN_layer_set_visible, &ignored, {&layer, &hidden});
    frame.SetLine(3);
    // Hiding the layer changes only what is seen; the wall is a separate instance and must be
    // destroyed as well. The one nearest to the gate is taken, so the gate has to be placed
    // closest to its own wall.
    ScriptValue wall = Real(CallReal(self, other, FN_instance_nearest, {Get(self, BV_x), Get(self, BV_y), kWall}));
    ZSL_instance_destroy(self, other, 1, &wall);
}
