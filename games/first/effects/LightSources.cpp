// The light sources placed in rooms: lamps, windows, moons, signs. Each registers a light with the
// room's light controller and some keep changing it every step: they follow another instance,
// pulse, blink, flicker or drop out at random. The controller does all the drawing. Also here: the
// dark world's fade, which thins the darkness while the player's lantern shines.
#include "Files/Object/Function_Instance.h"
#include "Files/Support/Support_Math.h"
#include "games/first/characters/CharacterCode.h"

using namespace firstgame;

namespace {

constexpr double kOwnScale = -1000;  // the scale is the instance's image_xscale or image_yscale
constexpr double c_silver = 12632256, c_navy = 8388608;
constexpr double Rgb(int r, int g, int b) { return r + g * 256.0 + b * 65536.0; }

struct LightSpec {
    bool still;  // its own sprite stands on its first frame
    double sprite, xscale, yscale, colour, flick;
};

// clang-format off
constexpr LightSpec kCandle             = {true,  524, 1, 1, Rgb(158, 197, 197), 1};
constexpr LightSpec kUnderLight         = {true,  515, kOwnScale, kOwnScale, Rgb(220, 248, 186), 1};
constexpr LightSpec kUnderLightSmall1   = {true,  516, 0.7, 0.7, Rgb(220, 248, 186), 1};
constexpr LightSpec kCubeLight          = {false, 525, kOwnScale, kOwnScale, c_white, 1};
constexpr LightSpec kReverse1UnderLight = {true,  534, 0.25, 0.25, Rgb(240, 241, 249), 1};
constexpr LightSpec kReverse2UnderLight = {true,  532, 0.25, 0.25, Rgb(240, 241, 249), 1};
constexpr LightSpec kReverse3UnderLight = {false, 563, 1, 1, -4, 1};
constexpr LightSpec kReverseBegUnderLight = {true, 535, 0.25, 0.25, Rgb(240, 241, 249), 1};
constexpr LightSpec kWindowLight        = {true,  526, kOwnScale, kOwnScale, c_silver, 1};
constexpr LightSpec kWindowLightWide    = {true,  527, kOwnScale, kOwnScale, c_silver, 1};
constexpr LightSpec kBalconyLight       = {true,  529, 1, 1, c_silver, 1};
constexpr LightSpec kNexusLight         = {false, 530, 1, 1, c_white, 1};
constexpr LightSpec kWebPathLight       = {false, 544, 1, 1, c_silver, 1};
constexpr LightSpec kEntranceLight      = {true,  545, 1, 1, Rgb(175, 205, 250), 1};
constexpr LightSpec kMoonLight          = {true,  547, kOwnScale, kOwnScale, Rgb(220, 232, 242), 1};
constexpr LightSpec kMoonGlow           = {true,  548, kOwnScale, kOwnScale, Rgb(175, 205, 250), 1};
constexpr LightSpec kEyeMoonLight       = {true,  553, 0.25, 0.25625, Rgb(220, 232, 242), 1};
constexpr LightSpec kBetonElevatorLight = {false, 554, 0.25, 0.25, c_white, 1};
constexpr LightSpec kRestaurantDoorLight = {false, 556, 0, 0, Rgb(204, 41, 204), 1};
constexpr LightSpec kRestaurantLight    = {false, 557, kOwnScale, kOwnScale, Rgb(204, 41, 204), 0.999};
constexpr LightSpec kGuardianLight      = {false, 554, kOwnScale, kOwnScale, Rgb(248, 6, 46), 1.01};
constexpr LightSpec kSewerLight         = {false, 545, kOwnScale, kOwnScale, Rgb(175, 205, 250), 1};
constexpr LightSpec kSewerMonsterLight  = {false, 557, kOwnScale, kOwnScale, Rgb(255, 136, 136), 1};
constexpr LightSpec kBuildingLight      = {false, 520, kOwnScale, kOwnScale, c_navy, 1};
constexpr LightSpec kRoofLight          = {true,  515, kOwnScale, kOwnScale, Rgb(177, 233, 255), 1};
constexpr LightSpec kRoofLight1         = {false, 554, kOwnScale, kOwnScale, Rgb(177, 233, 255), 1};
constexpr LightSpec kDarkLightFlicking  = {false, 515, kOwnScale, kOwnScale, Rgb(220, 248, 186), 1};
constexpr LightSpec kDarkLightBlue      = {true,  515, kOwnScale, kOwnScale, Rgb(198, 247, 255), 1};
constexpr LightSpec kCyberHole          = {false, 559, kOwnScale, kOwnScale, Rgb(127, 0, 127), 1};
constexpr LightSpec kCyberLight         = {false, 560, kOwnScale, kOwnScale, Rgb(255, 229, 229), 0.99};
constexpr LightSpec kHomeTrainLight     = {true,  561, kOwnScale, kOwnScale, c_white, 1};
// clang-format on

double Scale(CInstance* self, double scale, BuiltinVariable own) { return scale == kOwnScale ? Get(self, own) : scale; }

// fake_light_ini(id, sprite, xs, ys, colour, flick);
void Register(CInstance* self, CInstance* other, double sprite, double xs, double ys, double colour, double flick) {
    CallScript(self, other, kFakeLightIni,
               {GetBuiltin(self, BV_id), Real(sprite), Real(xs), Real(ys), Real(colour), Real(flick)});
}
void Register(CInstance* self, CInstance* other, const LightSpec& light) {
    Register(self, other, light.sprite, Scale(self, light.xscale, BV_image_xscale),
             Scale(self, light.yscale, BV_image_yscale), light.colour, light.flick);
}
// fake_light_remove(id);
void Unregister(CInstance* self, CInstance* other) {
    CallScript(self, other, kFakeLightRemove, {GetBuiltin(self, BV_id)});
}

// image_speed = 0; image_index = 0;   (for the lights whose own image stands still)
void StandStill(CInstance* self, const LightSpec& light, DebugFrameGuard& frame) {
    if (!light.still) return;
    frame.SetLine(1);
    Set(self, BV_image_speed, 0);
    frame.SetLine(2);
    Set(self, BV_image_index, 0);
}

void CreateLight(CInstance* self, CInstance* other, const LightSpec& light, DebugFrameGuard& frame) {
    StandStill(self, light, frame);
    frame.SetLine(3);
    Register(self, other, light);
}

// The light re-registered with its table arguments, reading scale and position anew.
void Refresh(CInstance* self, CInstance* other, const LightSpec& light, DebugFrameGuard& frame) {
    frame.SetLine(1);
    Unregister(self, other);
    frame.SetLine(2);
    Register(self, other, light);
}

// Every fifth step the light is registered again at random scales in [low, high).
void FlickerEveryFifthStep(CInstance* self, CInstance* other, const LightSpec& light, double low, double high,
                           DebugFrameGuard& frame) {
    frame.SetLine(1);
    if (Less(Slot(self, VAR_lightCounter), Real(5)))
        Slot(self, VAR_lightCounter) = Real(SlotReal(self, VAR_lightCounter) + 1);
    frame.SetLine(2);
    if (Less(Slot(self, VAR_lightCounter), Real(5))) return;
    frame.SetLine(3);
    Unregister(self, other);
    frame.SetLine(4);
    const double xs = Math_RandomRange(low, high);
    const double ys = Math_RandomRange(low, high);
    Register(self, other, light.sprite, xs, ys, light.colour, 1);
    frame.SetLine(5);
    Slot(self, VAR_lightCounter) = Real(0);
}

}  // namespace

// The lights whose Create registers them and whose registration then stands, or is renewed by a
// Step of their own below.
#define FIRST_LIGHT_CREATE(object, spec)                                     \
    void zsl_Object_##object##_Create_0(CInstance* self, CInstance* other) { \
        DebugFrameGuard frame("zsl_Object_" #object "_Create_0");            \
        CreateLight(self, other, spec, frame);                               \
    }

FIRST_LIGHT_CREATE(obj_underLight, kUnderLight)
FIRST_LIGHT_CREATE(obj_underLightSmall1, kUnderLightSmall1)
FIRST_LIGHT_CREATE(obj_cubeLight, kCubeLight)
FIRST_LIGHT_CREATE(obj_reverse1UnderLight, kReverse1UnderLight)
FIRST_LIGHT_CREATE(obj_reverse2UnderLight, kReverse2UnderLight)
FIRST_LIGHT_CREATE(obj_reverse3UnderLight, kReverse3UnderLight)
FIRST_LIGHT_CREATE(obj_reverseBegUnderLight, kReverseBegUnderLight)
FIRST_LIGHT_CREATE(obj_windowLight, kWindowLight)
FIRST_LIGHT_CREATE(obj_windowLightWide, kWindowLightWide)
FIRST_LIGHT_CREATE(obj_balconyLight, kBalconyLight)
FIRST_LIGHT_CREATE(nexusLight, kNexusLight)
FIRST_LIGHT_CREATE(webPathLight, kWebPathLight)
FIRST_LIGHT_CREATE(entranceLight, kEntranceLight)
FIRST_LIGHT_CREATE(moonLight, kMoonLight)
FIRST_LIGHT_CREATE(moonGlow, kMoonGlow)
FIRST_LIGHT_CREATE(eyeMoonLight, kEyeMoonLight)
FIRST_LIGHT_CREATE(betonElevatorLight, kBetonElevatorLight)
FIRST_LIGHT_CREATE(restaurantLight, kRestaurantLight)
FIRST_LIGHT_CREATE(restaurantGuardianLight, kGuardianLight)
FIRST_LIGHT_CREATE(sewerLight, kSewerLight)
FIRST_LIGHT_CREATE(obj_roofLight, kRoofLight)
FIRST_LIGHT_CREATE(obj_roofLight1, kRoofLight1)
FIRST_LIGHT_CREATE(darkLightFlicking, kDarkLightFlicking)
FIRST_LIGHT_CREATE(darkLightBlue, kDarkLightBlue)
FIRST_LIGHT_CREATE(cyberHole, kCyberHole)
FIRST_LIGHT_CREATE(cyberLight, kCyberLight)
FIRST_LIGHT_CREATE(homeTrainLight, kHomeTrainLight)

// Lights that follow their own scale and position.
#define FIRST_LIGHT_REFRESH(object, spec)                                  \
    void zsl_Object_##object##_Step_0(CInstance* self, CInstance* other) { \
        DebugFrameGuard frame("zsl_Object_" #object "_Step_0");            \
        Refresh(self, other, spec, frame);                                 \
    }

FIRST_LIGHT_REFRESH(cyberHole, kCyberHole)
FIRST_LIGHT_REFRESH(cyberLight, kCyberLight)

// x = restaurantRobotGuardian.x; y = restaurantRobotGuardian.y; then the light is renewed.
void zsl_Object_restaurantGuardianLight_Step_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_restaurantGuardianLight_Step_0");
    frame.SetLine(1);
    SetBuiltin(self, BV_x, GetBuiltinOf(obj::restaurantRobotGuardian, BV_x));
    frame.SetLine(2);
    SetBuiltin(self, BV_y, GetBuiltinOf(obj::restaurantRobotGuardian, BV_y));
    Refresh(self, other, kGuardianLight, frame);
}

// Registered anew every step at scales jittering in [0.24, 0.25), drawn apart.
void zsl_Object_betonElevatorLight_Step_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_betonElevatorLight_Step_0");
    frame.SetLine(1);
    Unregister(self, other);
    frame.SetLine(2);
    const double xs = Math_RandomRange(0.24, 0.25);
    const double ys = Math_RandomRange(0.24, 0.25);
    Register(self, other, 554, xs, ys, Rgb(220, 232, 242), 1);
}

// Color_Index = irandom_range(0, 4); image_speed = 0; image_index = Color_Index; lightCounter = 0;
// then the light.
void zsl_Object_obj_candleLantern_Create_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_obj_candleLantern_Create_0");
    frame.SetLine(1);
    Slot(self, VAR_Color_Index) = Real(static_cast<double>(Math_IRandomRange(0, 4)));
    frame.SetLine(2);
    Set(self, BV_image_speed, 0);
    frame.SetLine(3);
    SetBuiltin(self, BV_image_index, Slot(self, VAR_Color_Index));
    frame.SetLine(4);
    Slot(self, VAR_lightCounter) = Real(0);
    frame.SetLine(5);
    Register(self, other, kCandle);
}

void zsl_Object_obj_candleLantern_Step_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_obj_candleLantern_Step_0");
    FlickerEveryFifthStep(self, other, kCandle, 0.89, 1, frame);
}

// A wisp burns where the candle stood.
void zsl_Object_obj_candleLantern_Destroy_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_obj_candleLantern_Destroy_0");
    frame.SetLine(1);
    Local x = GetBuiltin(self, BV_x), y = GetBuiltin(self, BV_y), layer = Text("virvatuliLayer"),
          object = Real(obj::virvatuliCallerClockSlowGarden), made;
    Call(self, other, FN_instance_create_layer, &made, {&x, &y, &layer, &object});
}

// lightCounter = 0; then the light.
void zsl_Object_sewerMonsterLight_Create_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_sewerMonsterLight_Create_0");
    frame.SetLine(1);
    Slot(self, VAR_lightCounter) = Real(0);
    frame.SetLine(2);
    Register(self, other, kSewerMonsterLight);
}

void zsl_Object_sewerMonsterLight_Step_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_sewerMonsterLight_Step_0");
    FlickerEveryFifthStep(self, other, kSewerMonsterLight, 1.89, 2, frame);
}

// lightCounter = 0;   (the light comes with the first step)
void zsl_Object_restaurantDoorLight_Create_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_restaurantDoorLight_Create_0");
    frame.SetLine(1);
    Slot(self, VAR_lightCounter) = Real(0);
}

// The light grows from nothing to its full size over 50 to 100 steps, then starts again.
void zsl_Object_restaurantDoorLight_Step_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_restaurantDoorLight_Step_0");
    frame.SetLine(1);
    Slot(self, VAR_lightCounter) = Real(SlotReal(self, VAR_lightCounter) + ChooseReal({0.01, 0.015, 0.02}));
    frame.SetLine(2);
    Unregister(self, other);
    const double size = SlotReal(self, VAR_lightCounter);
    Register(self, other, kRestaurantDoorLight.sprite, size, size, kRestaurantDoorLight.colour, 1);
    frame.SetLine(3);
    if (Less(Real(1), Slot(self, VAR_lightCounter))) Slot(self, VAR_lightCounter) = Real(0);
}

// lightCounter = 0; lightStop = random_range(120, 300); lightTime = random_range(300, 450); the light.
void zsl_Object_buildingLight_Create_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_buildingLight_Create_0");
    frame.SetLine(1);
    Slot(self, VAR_lightCounter) = Real(0);
    frame.SetLine(2);
    Slot(self, VAR_lightStop) = Real(Math_RandomRange(120, 300));
    frame.SetLine(3);
    Slot(self, VAR_lightTime) = Real(Math_RandomRange(300, 450));
    frame.SetLine(4);
    Register(self, other, kBuildingLight);
}

// On while the counter climbs to lightStop, off from there to lightTime, then on again.
void zsl_Object_buildingLight_Step_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_buildingLight_Step_0");
    frame.SetLine(1);
    if (Less(Slot(self, VAR_lightCounter), Slot(self, VAR_lightTime))) {
        Slot(self, VAR_lightCounter) =
            Real(SlotReal(self, VAR_lightCounter) + ChooseReal({0.8, 0.85, 0.9, 0.95, 1, 1.05, 1.1, 1.15, 1.2}));
    }
    frame.SetLine(2);
    if (!Less(Slot(self, VAR_lightCounter), Slot(self, VAR_lightTime))) {
        Register(self, other, kBuildingLight);
        Slot(self, VAR_lightCounter) = Real(0);
    }
    frame.SetLine(3);
    if (Less(Slot(self, VAR_lightStop), Slot(self, VAR_lightCounter))) Unregister(self, other);
}

// About one step in a hundred the light is off; otherwise it is renewed.
void zsl_Object_darkLightFlicking_Step_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_darkLightFlicking_Step_0");
    frame.SetLine(1);
    const ScriptValue r = Real(Math_RandomRange(0, 100));
    frame.SetLine(2);
    if (Less(Real(1), r)) {
        Refresh(self, other, kDarkLightFlicking, frame);
        return;
    }
    frame.SetLine(3);
    Unregister(self, other);
}

// Rides along with the layer "moonElevator"; no light.
void zsl_Object_moonElevatorLight_Step_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_moonElevatorLight_Step_0");
    Local layer = Text("moonElevator"), position;
    frame.SetLine(1);
    Call(self, other, FN_layer_get_x, &position, {&layer});
    Set(self, BV_x, Num(position) + 161);
    frame.SetLine(2);
    Call(self, other, FN_layer_get_y, &position, {&layer});
    Set(self, BV_y, Num(position) + 48);
}

// pitch = 1;
void zsl_Object_darkWorldLightController_Create_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_darkWorldLightController_Create_0");
    frame.SetLine(1);
    Slot(self, VAR_pitch) = Real(1);
}

// While the lantern shows sprite 522 the darkness thins to half and sound 35 rises; otherwise the
// room's own darkness and the sound's pitch 1 come back at once.
void zsl_Object_darkWorldLightController_Step_0(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Object_darkWorldLightController_Step_0");
    constexpr double kLanternSprite = 522, kDarkSound = 35;
    frame.SetLine(1);
    if (!ZSL_instance_exists(self, other, obj::lntrnEffectDark)) return;
    const ScriptValue sprite = GetBuiltinOf(obj::lntrnEffectDark, BV_sprite_index);
    frame.SetLine(2);
    if (!Equal(sprite, Real(kLanternSprite))) {
        frame.SetLine(3);
        SetSlotOn(obj::obj_light_ctrl, VAR_Blackness_Value, GetSlotOf(obj::obj_light_ctrl, VAR_originalValue));
        frame.SetLine(4);
        SetPitch(self, other, kDarkSound, 1);
        frame.SetLine(5);
        Slot(self, VAR_pitch) = Real(1);
        return;
    }
    frame.SetLine(6);
    const ScriptValue darkness = GetSlotOf(obj::obj_light_ctrl, VAR_Blackness_Value);
    if (!Less(Real(0.5), darkness)) return;
    frame.SetLine(7);
    SetSlotOn(obj::obj_light_ctrl, VAR_Blackness_Value, Real(Num(darkness) - 0.005));
    frame.SetLine(8);
    SetPitch(self, other, kDarkSound, SlotReal(self, VAR_pitch));
    frame.SetLine(9);
    Slot(self, VAR_pitch) = Real(SlotReal(self, VAR_pitch) + Math_RandomRange(0.0045, 0.005));
}

// Empty events: the elevator light's and the web-ring light's create, the dark-world controller's
// GUI drawing.
void zsl_Object_moonElevatorLight_Create_0(CInstance*, CInstance*) {}
void zsl_Object_obj_webRingLight_Create_0(CInstance*, CInstance*) {}
void zsl_Object_darkWorldLightController_Draw_64(CInstance*, CInstance*) {}
