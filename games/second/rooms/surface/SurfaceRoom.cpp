// The main level: its room code, which puts back the sounds other rooms lowered and stops the
// staircase's sound, and the code of every placed instance, made from the level's tables in
// games/second/data/surface (the same rows the data file places the instances from).
#include "games/second/rooms/RoomCode.h"

namespace secondgame {

namespace {

// What a special instance's code writes, statement by statement.
struct Statement {
    // The kind decides which of the other fields Run reads. Number uses slot and number, Frame and
    // Sprite use number alone, TextValue uses slot and text, and StorySound uses none of them. A
    // new kind needs its own case in Run, since the switch has no default and would pass over it
    // silently.
    enum Kind : uint8_t { Number, Frame, Sprite, TextValue, StorySound };
    Kind kind;
    // Read for Number and TextValue only. The other kinds still have to fill it, because the
    // macros below build each Statement by position.
    GameVariable slot;
    double number;
    // A null pointer for every kind except TextValue, so no other case in Run may read it.
    const char* text;
};

// Applies the statements in list order, so a later one overwrites an earlier one that writes to
// the same place. The debug frame covers the whole call and carries the name of the instance's own
// function, not Run.
void Run(CInstance* self, const char* function, std::initializer_list<Statement> statements) {
    DebugFrameGuard frame(function);
    int32_t line = 0;
    for (const Statement& statement : statements) {
        frame.SetLine(++line);
        switch (statement.kind) {
            case Statement::Number: Slot(self, statement.slot) = Real(statement.number); break;
            // The picture frame and the sprite are built-in variables of the instance, so they go
            // through SetBuiltin and not through a slot.
            case Statement::Frame: SetBuiltin(self, BV_image_index, Real(statement.number)); break;
            case Statement::Sprite: SetBuiltin(self, BV_sprite_index, Real(statement.number)); break;
            case Statement::TextValue: {
                Local text = Text(statement.text);
                Slot(self, statement.slot) = text;
                break;
            }
            // if (global.suicide == 0) soundId = 6; else soundId = 7;
            case Statement::StorySound:
                // The global is read once, when the creation code runs, so a later change of it
                // does not alter this instance's soundId. A value of 0 gives 6 and anything else
                // gives 7.
                Slot(self, VAR_soundId) = Real(Equal(Global(VAR_suicide), Real(0)) ? 6 : 7);
                break;
        }
    }
}

}  // namespace

// audio_sound_pitch(5, 1); audio_sound_pitch(14, 1); audio_sound_pitch(40, 1); audio_stop_sound(8);
void zsl_Room_surfaceRoom_Create(CInstance* self, CInstance* other) {
    // The frame name is handed to RoomCode here, so this function needs no DebugFrameGuard of its
    // own.
    rooms::RoomCode code(self, other, "zsl_Room_surfaceRoom_Create");
    code.Pitch(5, 1);
    code.Pitch(14, 1);
    code.Pitch(40, 1);
    code.StopSound(8);
}

// Lights: settings over the object's defaults, before its create event builds the light.
#define KIND(kind) rooms::SetType(kind)
// These shorthands have to be defined before Lights.def is included, because its rows are expanded
// at that point.
#define COLOUR(colour) rooms::SetColour(colour)
#define RANGE(value) rooms::Set(VAR_Light_Range, value)
#define INTENSITY(value) rooms::Set(VAR_Light_Intensity, value)
#define WIDTH(value) rooms::Set(VAR_Light_Width, value)
#define SHADOW(value) rooms::Set(VAR_Light_Shadow_Length, value)
#define ANGLE(value) rooms::Set(VAR_Light_Angle, value)
#define DIRECTION(value) rooms::Set(VAR_Light_Direction, value)
// Only n and the settings are used here; object, x and y are dropped. The number becomes part of
// the function name, so n = 12 defines zsl_RoomCC_surfaceRoom_12_PreCreate, and a repeated number
// in the table would define the same function twice.
#define SURFACE_LIGHT(n, object, x, y, ...) GAME2_SETTINGS(zsl_RoomCC_surfaceRoom_##n##_PreCreate, __VA_ARGS__)
#include "games/second/data/surface/Lights.def"
#undef SURFACE_LIGHT

// Scenery: horizontalParallax, verticalParallax, scale, spriteId (, alpha).
#define SURFACE_SCENERY(n, object, x, y, width, height, sprite, hor, ver, scale_)                \
    GAME2_SETTINGS(zsl_RoomCC_surfaceRoom_##n##_Create, rooms::Set(VAR_horizontalParallax, hor), \
                   rooms::Set(VAR_verticalParallax, ver), rooms::Set(VAR_scale, scale_),         \
                   rooms::Set(VAR_spriteId, sprite))
// Leaves the scale slot unwritten, which differs from passing a scale of 1: the instance keeps
// whatever value it already has.
#define SURFACE_SCENERY_UNSCALED(n, object, x, y, width, height, sprite, hor, ver)               \
    GAME2_SETTINGS(zsl_RoomCC_surfaceRoom_##n##_Create, rooms::Set(VAR_horizontalParallax, hor), \
                   rooms::Set(VAR_verticalParallax, ver), rooms::Set(VAR_spriteId, sprite))
#define SURFACE_SCENERY_ALPHA(n, object, x, y, width, height, sprite, hor, ver, scale_, alpha_)  \
    GAME2_SETTINGS(zsl_RoomCC_surfaceRoom_##n##_Create, rooms::Set(VAR_horizontalParallax, hor), \
                   rooms::Set(VAR_verticalParallax, ver), rooms::Set(VAR_scale, scale_),         \
                   rooms::Set(VAR_spriteId, sprite), rooms::Set(VAR_alpha, alpha_))
#include "games/second/data/surface/Scenery.def"
#undef SURFACE_SCENERY
#undef SURFACE_SCENERY_UNSCALED
#undef SURFACE_SCENERY_ALPHA

// Sound sources: soundId.
#define SURFACE_SOURCE(n, object, x, y, sound) \
    GAME2_SETTINGS(zsl_RoomCC_surfaceRoom_##n##_Create, rooms::Set(VAR_soundId, sound))
#include "games/second/data/surface/Sources.def"
#undef SURFACE_SOURCE

// Camera zones: viewOffsetHor, viewOffsetVer, mySpeed.
#define SURFACE_CAMERA_ZONE(n, object, x, y, width, height, hor, ver, speed)                \
    GAME2_SETTINGS(zsl_RoomCC_surfaceRoom_##n##_Create, rooms::Set(VAR_viewOffsetHor, hor), \
                   rooms::Set(VAR_viewOffsetVer, ver), rooms::Set(VAR_mySpeed, speed))
#include "games/second/data/surface/CameraZones.def"
#undef SURFACE_CAMERA_ZONE

// Screen zones: vignetteAlpha, scanlineAlpha, scanlineSize, view_width, view_height.
#define SURFACE_SCREEN_ZONE(n, object, x, y, width, height, vignette, scanline, view)            \
    GAME2_SETTINGS(zsl_RoomCC_surfaceRoom_##n##_Create, rooms::Set(VAR_vignetteAlpha, vignette), \
                   rooms::Set(VAR_scanlineAlpha, scanline), rooms::Set(VAR_scanlineSize, 1),     \
                   rooms::Set(VAR_view_width, view), rooms::Set(VAR_view_height, view))
#include "games/second/data/surface/ScreenZones.def"
#undef SURFACE_SCREEN_ZONE

// The special instances.
#define SET(variable, value) \
    Statement { Statement::Number, VAR_##variable, value, nullptr }
// VAR_alpha only fills the slot position here and in SPRITE. Run ignores it for both kinds, so the
// instance's alpha is not touched.
#define FRAME(value) \
    Statement { Statement::Frame, VAR_alpha, value, nullptr }
#define SPRITE(value) \
    Statement { Statement::Sprite, VAR_alpha, value, nullptr }
// The number is an unused 0, and the text goes in the last field.
#define TEXT(variable, value) \
    Statement { Statement::TextValue, VAR_##variable, 0, value }
#define STORY_SOUND() \
    Statement { Statement::StorySound, VAR_soundId, 0, nullptr }
// The same n is pasted into the function name and turned into a string for the debug frame, so the
// two cannot drift apart. These functions end in _Create like those of the scenery, source and
// zone tables, so a number must be unique across all of them.
#define SURFACE_SPECIAL(n, object, x, y, ...)                               \
    void zsl_RoomCC_surfaceRoom_##n##_Create(CInstance* self, CInstance*) { \
        Run(self, "zsl_RoomCC_surfaceRoom_" #n "_Create", {__VA_ARGS__});   \
    }
#include "games/second/data/surface/Specials.def"
#undef SURFACE_SPECIAL

}  // namespace secondgame
