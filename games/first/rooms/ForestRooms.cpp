// The rooms east of the city: the forest entrance and its airlock, the flame course crossed with
// the dash, the moon farm, the forest path, the electric world, the sky-city port and the sky city.
// Far background layers are sized once at room start; the course's flames get their rhythms.
#include "Files/Graphics/DrawState.h"
#include "games/first/characters/CharacterCode.h"
#include "games/first/rooms/RoomCode.h"

using namespace firstgame;

namespace {

// One row of a ScaleLayers list. The name is a plain pointer that the row does not own, so it must
// outlive the call; the string literals used here do.
struct LayerScale {
    const char* layer;
    double factor;
};

void ScaleLayers(CInstance* self, CInstance* other, DebugFrameGuard& frame, std::initializer_list<LayerScale> layers) {
    int32_t line = 1;
    for (const LayerScale& scale : layers) {
        frame.SetLine(line++);
        ScaleLayer(self, other, scale.layer, scale.factor);
    }
}

// The pitch is a factor, so 1 is the sound's normal pitch, 0.5 plays it an octave lower, and the
// setting stays until something sets it again.
void Pitch(CInstance* self, CInstance* other, double sound, double pitch) {
    CallReal(self, other, FN_audio_sound_pitch, {sound, pitch});
}

}  // namespace

void zsl_Room_forestEntrance_Create(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Room_forestEntrance_Create");
    ScaleLayers(self, other, frame,
                {{"cloudLayer1", 0.1},
                 {"cloudLayer2", 0.15},
                 {"cloudLayer3", 0.2},
                 {"treeLayer1", 0.4},
                 {"treeLayer2", 0.5},
                 {"treeLayer3", 0.6},
                 {"treeLayer4", 0.7},
                 {"treeLayer5", 0.8},
                 {"treeLayer6", 0.9}});
    frame.SetLine(10);
    StopAllSounds(self, other);
}
// Each macro line defines one function named after the room and the number n, so n must be unique
// within the room across lights, doors and slots alike. This one writes 0.75 to the instance's
// Blackness_Value.
FIRST_ROOM_LIGHT(forestEntrance, 0, 0.75)
FIRST_ROOM_DOOR(forestEntrance, 1, 91, 176, 192)
FIRST_ROOM_DOOR(forestEntrance, 2, 84, 992, 176)

// The airlock's hum: sounds 43, 45 and 72 at lowered pitches, looping, started without a test.
void zsl_Room_forestEntranceDecontamination_Create(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Room_forestEntranceDecontamination_Create");
    frame.SetLine(1);
    // The three pitches are set before the loops start, so the hum is never heard at normal pitch
    // first. The change outlasts the room: for 43 and 45, zsl_Object_pitchNormalise_Other_5 sets
    // the pitch back to 1.
    Pitch(self, other, 43, 0.5);
    frame.SetLine(2);
    Pitch(self, other, 45, 0.75);
    frame.SetLine(3);
    Pitch(self, other, 72, 0.025);
    int32_t line = 4;
    for (double sound : {43, 45, 72}) {
        frame.SetLine(line++);
        PlaySound(self, other, sound, true);
    }
    frame.SetLine(7);
    // Ends only sound 38, the loop that zsl_Room_skyCity_Create starts; a stop of everything here
    // would also kill the hum just started.
    StopSound(self, other, 38);
}
FIRST_ROOM_LIGHT(forestEntranceDecontamination, 0, 0.75)
FIRST_ROOM_DOOR(forestEntranceDecontamination, 1, 90, 1936, 528)
FIRST_ROOM_DOOR(forestEntranceDecontamination, 2, 92, 16, 704)

void zsl_Room_dashRoom_Create(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Room_dashRoom_Create");
    ScaleLayers(self, other, frame, {{"Backgrounds_1", 0.25}});
    frame.SetLine(2);
    // Silences whatever the previous room left looping, since sounds carry on across a room change
    // until they are stopped.
    StopAllSounds(self, other);
}
// The flames' rests between flares; their first rest is always the Create default.
FIRST_ROOM_SLOT(dashRoom, 0, VAR_alarmLenght, 14)
FIRST_ROOM_SLOT(dashRoom, 1, VAR_alarmLenght, 16)
FIRST_ROOM_SLOT(dashRoom, 2, VAR_alarmLenght, 25)
FIRST_ROOM_SLOT(dashRoom, 3, VAR_alarmLenght, 13)
FIRST_ROOM_SLOT(dashRoom, 4, VAR_alarmLenght, 13)
FIRST_ROOM_SLOT(dashRoom, 5, VAR_alarmLenght, 13)
FIRST_ROOM_SLOT(dashRoom, 6, VAR_alarmLenght, 13)
FIRST_ROOM_SLOT(dashRoom, 7, VAR_alarmLenght, 13)
FIRST_ROOM_SLOT(dashRoom, 8, VAR_alarmLenght, 15)
FIRST_ROOM_SLOT(dashRoom, 9, VAR_alarmLenght, 13)
FIRST_ROOM_SLOT(dashRoom, 10, VAR_alarmLenght, 14)
FIRST_ROOM_SLOT(dashRoom, 11, VAR_alarmLenght, 11)
FIRST_ROOM_SLOT(dashRoom, 12, VAR_alarmLenght, 12)
FIRST_ROOM_SLOT(dashRoom, 13, VAR_alarmLenght, 14)
FIRST_ROOM_SLOT(dashRoom, 14, VAR_alarmLenght, 18)
FIRST_ROOM_SLOT(dashRoom, 15, VAR_alarmLenght, 32)
// The turning flames' degrees a step.
FIRST_ROOM_SLOT(dashRoom, 16, VAR_mySpeed, 4)
FIRST_ROOM_SLOT(dashRoom, 17, VAR_mySpeed, 4)
FIRST_ROOM_SLOT(dashRoom, 18, VAR_mySpeed, 4)
FIRST_ROOM_SLOT(dashRoom, 19, VAR_mySpeed, 4)
FIRST_ROOM_SLOT(dashRoom, 20, VAR_mySpeed, 2)
FIRST_ROOM_SLOT(dashRoom, 21, VAR_mySpeed, 2)
FIRST_ROOM_SLOT(dashRoom, 22, VAR_mySpeed, 2)
FIRST_ROOM_SLOT(dashRoom, 23, VAR_mySpeed, 2)
FIRST_ROOM_SLOT(dashRoom, 24, VAR_mySpeed, 0.5)
FIRST_ROOM_SLOT(dashRoom, 25, VAR_mySpeed, 0.5)
FIRST_ROOM_SLOT(dashRoom, 26, VAR_mySpeed, 0.5)
FIRST_ROOM_SLOT(dashRoom, 27, VAR_mySpeed, 0.5)
FIRST_ROOM_LIGHT(dashRoom, 28, 0.25)
FIRST_ROOM_DOOR(dashRoom, 29, 91, 650, 200)
FIRST_ROOM_DOOR(dashRoom, 30, 93, 496, 736)
FIRST_ROOM_DOOR(dashRoom, 31, 74, 1008, 432)

void zsl_Room_moonFarm_Create(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Room_moonFarm_Create");
    frame.SetLine(1);
    // This loop outlives the room; zsl_Room_skyCity_Create and zsl_Object_rainSoundEnd_Other_5 are
    // among the places that stop sound 49.
    PlaySound(self, other, 49, true);
}
// The arguments after n are the target room, then the arrival x and y. Here the instance gets
// targetroom 92, targetX 272 and targetY 16; the code only stores them and moves nobody.
FIRST_ROOM_DOOR(moonFarm, 0, 92, 272, 16)
FIRST_ROOM_DOOR(moonFarm, 1, 97, 608, 16)

void zsl_Room_forestPath_Create(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Room_forestPath_Create");
    // Factors above 1 enlarge these layers, unlike the shrunken backdrops of the other rooms.
    ScaleLayers(self, other, frame,
                {{"parallaxShade", 1.25}, {"parallaxShade1", 1.35}, {"parallaxShade2", 1.5}, {"statue", 1.3}});
    frame.SetLine(5);
    StopSound(self, other, 35);
    frame.SetLine(6);
    // Played once, not looped, so it ends by itself unless it is stopped earlier, as
    // zsl_Room_reverseConstructionSite_Create does.
    PlaySound(self, other, 46, false);
}
FIRST_ROOM_DOOR(forestPath, 0, 17, 16, 224)
FIRST_ROOM_DOOR(forestPath, 1, 28, 1008, 320)

void zsl_Room_electricWorld_Create(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Room_electricWorld_Create");
    ScaleLayers(self, other, frame, {{"cyberBackground", 0.1}, {"computerBackground", 0.075}, {"skyBackground", 0.05}});
    frame.SetLine(4);
    // Sounds 36 and 37 loop past the end of this room. The sky-city port and the sky city both
    // stop them by number, so a loop added here needs a matching stop there.
    PlaySound(self, other, 36, true);
    frame.SetLine(5);
    PlaySound(self, other, 37, true);
    frame.SetLine(6);
    StopSound(self, other, 38);
    frame.SetLine(7);
    StopSound(self, other, 35);
    frame.SetLine(8);
    Global(VAR_camera) = Real(0);
}

// color = make_colour_rgb(5, 0, 0); Blackness_Value = 0.1;
void zsl_RoomCC_electricWorld_0_Create(CInstance* self, CInstance*) {
    DebugFrameGuard frame("zsl_RoomCC_electricWorld_0_Create");
    frame.SetLine(1);
    // Written out by hand because FIRST_ROOM_LIGHT sets only the darkness, and this light also
    // needs a colour. Red 5 with no green or blue is almost black with a faint red tint.
    Slot(self, VAR_color) = Real(Colour_MakeRGB(5, 0, 0));
    frame.SetLine(2);
    Slot(self, VAR_Blackness_Value) = Real(0.1);
}
// Numbering starts at 1 because the light above already holds number 0 in this room.
FIRST_ROOM_DOOR(electricWorld, 1, 96, 550, 316)
FIRST_ROOM_DOOR(electricWorld, 2, 18, 240, 75)

void zsl_Room_skyCityPort_Create(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Room_skyCityPort_Create");
    int32_t line = 1;
    // Stops by number rather than stopping everything, so other sounds carry on into the port.
    for (double sound : {36, 37, 38}) {
        frame.SetLine(line++);
        StopSound(self, other, sound);
    }
}
FIRST_ROOM_DOOR(skyCityPort, 0, 95, 736, 912)
FIRST_ROOM_DOOR(skyCityPort, 1, 97, 530, 1933)

void zsl_Room_skyCity_Create(CInstance* self, CInstance* other) {
    DebugFrameGuard frame("zsl_Room_skyCity_Create");
    ScaleLayers(self, other, frame,
                {{"ligthBackground", 0.1},
                 {"skyBackground_1", 0.2},
                 {"clouds1", 0.25},
                 {"clouds2", 0.33},
                 {"clouds3", 0.5},
                 {"cloudMist3", 0.29},
                 {"cloudMist1", 0.43},
                 {"cloudMist2", 0.75}});
    frame.SetLine(9);
    // The test keeps a loop that is already running; without it, entering while 38 still plays
    // would lay a second voice over the first.
    if (!SoundPlaying(self, other, 38)) PlaySound(self, other, 38, true);
    int32_t line = 10;
    for (double sound : {36, 37, 49}) {
        frame.SetLine(line++);
        StopSound(self, other, sound);
    }
}
FIRST_ROOM_DOOR(skyCity, 0, 96, 544, 16)
FIRST_ROOM_DOOR(skyCity, 1, 93, 480, 16)
