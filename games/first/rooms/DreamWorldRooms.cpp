// The dream worlds the hub opens: the ink world with its farm house and forest, the rain world, the
// clock world, and the dark world with its beach, bus and bird rooms. Their creation code picks the
// music and ambience, scales background layers, and sets up the doors, walkers, pick-ups and the
// darkness of their light controllers.
#include "games/first/characters/CharacterCode.h"

using namespace firstgame;

namespace {

constexpr double kInkMusic = 10, kRainMusic = 11, kUnderGroundMusic = 14, kDarkMusic = 35;
constexpr double kBeachSounds[] = {46, 43, 47};

// sprite = s; then the two speeds in the order given.
void Walker(CInstance* self, DebugFrameGuard& frame, double sprite, BuiltinVariable first, double firstSpeed,
            BuiltinVariable second, double secondSpeed) {
    frame.SetLine(1);
    Slot(self, VAR_sprite) = Real(sprite);
    frame.SetLine(2);
    Set(self, first, firstSpeed);
    frame.SetLine(3);
    Set(self, second, secondSpeed);
}

// The item variables of a pick-up, in the order the rooms set them.
void PickUp(CInstance* self, DebugFrameGuard& frame, const char* name, const char* description, double sprite,
            double script, double overWorldSprite) {
    frame.SetLine(1);
    Slot(self, VAR_myItemName) = Text(name);
    frame.SetLine(2);
    Slot(self, VAR_myItemAmount) = Text("");
    frame.SetLine(3);
    Slot(self, VAR_myItemDescription) = Text(description);
    frame.SetLine(4);
    Slot(self, VAR_myItemSprite) = Real(sprite);
    frame.SetLine(5);
    Slot(self, VAR_myItemScript) = Real(script);
    frame.SetLine(6);
    Slot(self, VAR_overWorldSprite) = Real(overWorldSprite);
}

}  // namespace

// audio_stop_all(); audio_play_sound(10, 100, true);
void zsl_Room_inkWorld_Create(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Room_inkWorld_Create");
    frame.SetLine(1);
    StopAllSounds(self, other);
    frame.SetLine(2);
    PlaySoundAt100(self, other, kInkMusic, true);
}
FIRST_ROOM_DOOR(inkWorld, 0, 31, 503, 510)
FIRST_ROOM_DOOR(inkWorld, 1, 11, 127, 117)
#define INK_WALKER(n)                                                          \
    void zsl_RoomCC_inkWorld_##n##_Create(CInstance* self, CInstance* other) { \
        DebugFrameGuard frame("zsl_RoomCC_inkWorld_" #n "_Create");            \
        Walker(self, frame, 347, BV_vspeed, 1, BV_hspeed, 1);                  \
    }
INK_WALKER(2)
INK_WALKER(3)
INK_WALKER(4)
INK_WALKER(5)
INK_WALKER(6)
INK_WALKER(7)
INK_WALKER(8)
INK_WALKER(9)
INK_WALKER(10)
INK_WALKER(11)
INK_WALKER(12)
INK_WALKER(13)
INK_WALKER(14)
INK_WALKER(15)
INK_WALKER(16)
#undef INK_WALKER
FIRST_ROOM_DOOR(inkWorld, 17, 12, 173, 88)
FIRST_ROOM_SPRITE(inkWorld, 18, 96)
FIRST_ROOM_DOOR(inkWorld, 19, 98, 2880, 416)

// audio_stop_all(); velmari.x = 128; velmari.y = 32;   (after the door placed the player)
void zsl_Room_inkFarmHouse_Create(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Room_inkFarmHouse_Create");
    frame.SetLine(1);
    StopAllSounds(self, other);
    frame.SetLine(2);
    SetBuiltinOn(obj::velmari, BV_x, Real(128));
    frame.SetLine(3);
    SetBuiltinOn(obj::velmari, BV_y, Real(32));
}
FIRST_ROOM_DOOR(inkFarmHouse, 0, 10, 3729, 716)
FIRST_ROOM_DOOR(inkFarmHouse, 1, 85, -62, 429)

void zsl_Room_inkForest_Create(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Room_inkForest_Create");
    frame.SetLine(1);
    StopAllSounds(self, other);
}
FIRST_ROOM_DOOR(inkForest, 0, 10, 1364, 334)
FIRST_ROOM_DOOR(inkForest, 1, 70, 950, 30)

// turn = 1; image_index = 1;
void zsl_RoomCC_inkForest_2_Create(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_RoomCC_inkForest_2_Create");
    frame.SetLine(1);
    Slot(self, VAR_turn) = Real(1);
    frame.SetLine(2);
    Set(self, BV_image_index, 1);
}

void zsl_RoomCC_inkForest_3_Create(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_RoomCC_inkForest_3_Create");
    PickUp(self, frame, "Ink", "Transform into an inkblot", 8, 6, 341);
}

// The rain music (another copy when it plays already), the underground's stopped, the birds' layer
// at half size.
void zsl_Room_rainWorld_Create(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Room_rainWorld_Create");
    frame.SetLine(1);
    PlaySoundAt100(self, other, kRainMusic, true);
    frame.SetLine(2);
    StopSound(self, other, kUnderGroundMusic);
    frame.SetLine(3);
    ScaleLayer(self, other, "vesiLintu", 0.5);
}
FIRST_ROOM_SPRITE(rainWorld, 0, 103)

void zsl_RoomCC_rainWorld_1_Create(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_RoomCC_rainWorld_1_Create");
    PickUp(self, frame, "Tear", "The Skies cry\r\nwith You", 430, 7, 513);
}
FIRST_ROOM_DOOR(rainWorld, 2, 20, 494, 45)
FIRST_ROOM_DOOR(rainWorld, 3, 20, 494, 45)
FIRST_ROOM_DOOR(rainWorld, 4, 8, 374, 179)
FIRST_ROOM_SPRITE(rainWorld, 5, 102)
FIRST_ROOM_SLOT(rainWorld, 6, VAR_turn, 1)

// One of the three clock tunes when none plays; the mist and grid layers scaled.
void zsl_Room_clockWorld_Create(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Room_clockWorld_Create");
    frame.SetLine(1);
    if (!SoundPlaying(self, other, 6) && !SoundPlaying(self, other, 7) && !SoundPlaying(self, other, 8)) {
        frame.SetLine(2);
        PlaySoundAt100(self, other, ChooseReal({6, 7, 8}), true);
    }
    frame.SetLine(3);
    Local mist = Text("mist"), grid = Text("grid"), mist1 = Text("mist1"), mistBack, gridBack, mist1Back;
    Call(self, other, FN_layer_background_get_id, &mistBack, {&mist});
    Call(self, other, FN_layer_background_get_id, &gridBack, {&grid});
    Call(self, other, FN_layer_background_get_id, &mist1Back, {&mist1});
    frame.SetLine(4);
    const std::pair<ScriptValue*, double> scales[] = {{&mistBack, 1.1}, {&gridBack, 1.25}, {&mist1Back, 1.5}};
    for (const auto& [background, factor] : scales) {
        Local scale = Real(factor), ignored;
        Call(self, other, FN_layer_background_xscale, &ignored, {background, &scale});
        Call(self, other, FN_layer_background_yscale, &ignored, {background, &scale});
    }
}
FIRST_ROOM_SPRITE(clockWorld, 0, 108)
FIRST_ROOM_DOOR(clockWorld, 1, 8, 598, 186)
FIRST_ROOM_DOOR(clockWorld, 2, 47, 167, 9)
FIRST_ROOM_SPRITE(clockWorld, 3, 107)

// The dark world's sound once when it is silent; the beach's ambience stopped.
void zsl_Room_darkWorld_Create(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Room_darkWorld_Create");
    frame.SetLine(1);
    ScaleLayer(self, other, "Backgrounds_1", 0.25);
    frame.SetLine(2);
    if (!SoundPlaying(self, other, kDarkMusic)) PlaySoundAt100(self, other, kDarkMusic, false);
    frame.SetLine(3);
    for (double sound : kBeachSounds) StopSound(self, other, sound);
}
FIRST_ROOM_LIGHT(darkWorld, 0, 0.94)
FIRST_ROOM_DOOR(darkWorld, 1, 16, 15, 135)
FIRST_ROOM_DOOR(darkWorld, 2, 18, 240, 495)
FIRST_ROOM_DOOR(darkWorld, 3, 17, 500, 300)

// Sound 43 lowered for good, the ambience started (another copy when it plays already), the dark
// world's sound stopped.
void zsl_Room_darkBeach_Create(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Room_darkBeach_Create");
    frame.SetLine(1);
    ScaleLayer(self, other, "Backgrounds_1", 0.25);
    frame.SetLine(2);
    SetPitch(self, other, 43, 0.75);
    frame.SetLine(3);
    for (double sound : kBeachSounds) PlaySoundAt100(self, other, sound, true);
    frame.SetLine(4);
    StopSound(self, other, kDarkMusic);
}
FIRST_ROOM_LIGHT(darkBeach, 0, 0.75)
FIRST_ROOM_DOOR(darkBeach, 1, 15, 1008, 960)
FIRST_ROOM_DOOR(darkBeach, 2, 74, 16, 420)

void zsl_RoomCC_darkWorldBus_0_Create(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_RoomCC_darkWorldBus_0_Create");
    Walker(self, frame, 370, BV_hspeed, 0, BV_vspeed, 0);
}
FIRST_ROOM_LIGHT(darkWorldBus, 1, 0.95)
FIRST_ROOM_DOOR(darkWorldBus, 2, 15, 16, 704)
FIRST_ROOM_DOOR(darkWorldBus, 3, 94, 992, 192)

// audio_stop_sound(36); audio_stop_sound(37);
void zsl_Room_darkWorldBird_Create(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Room_darkWorldBird_Create");
    frame.SetLine(1);
    StopSound(self, other, 36);
    frame.SetLine(2);
    StopSound(self, other, 37);
}
FIRST_ROOM_LIGHT(darkWorldBird, 0, 0.95)
FIRST_ROOM_DOOR(darkWorldBird, 1, 15, 528, 16)
FIRST_ROOM_DOOR(darkWorldBird, 2, 95, 448, 448)
