#pragma once
// What the rooms' set-up code shares. Most of it is a list of constant settings written into the
// instance being created (or into the global object): a number, a light colour (a 64-bit integer
// 0xAABBGGRR) or a light kind (a string), each a statement of its own. Room creation code scales
// background layers, tunes sounds and plays them through the built-ins.

#include <cstdint>
#include <initializer_list>

#include "games/second/GameCode.h"

namespace secondgame::rooms {

struct Setting {
    enum Kind : uint8_t { Number, Colour, Kind_String };
    GameVariable slot;
    bool global;
    Kind kind;
    double number;
    int64_t colour;
    const char* text;
};

constexpr Setting Set(GameVariable slot, double value) { return {slot, false, Setting::Number, value, 0, nullptr}; }
constexpr Setting SetGlobal(GameVariable slot, double value) {
    return {slot, true, Setting::Number, value, 0, nullptr};
}
constexpr Setting SetColour(uint32_t colour) {
    return {VAR_Light_Color, false, Setting::Colour, 0, static_cast<int64_t>(colour), nullptr};
}
constexpr Setting SetType(const char* kind) { return {VAR_Light_Type, false, Setting::Kind_String, 0, 0, kind}; }

// Writes the settings in order, one statement each, under the function's debug frame.
void Apply(CInstance* self, const char* function, std::initializer_list<Setting> settings);

// Room creation code: each call is one statement on the caller's frame, which counts the lines.
class RoomCode {
public:
    RoomCode(CInstance* self, CInstance* other, const char* function)
        : m_self(self), m_other(other), m_frame(function) {}
    // element = layer_background_get_id(layer); layer_background_xscale(element, scale); ..._yscale(...)
    void ScaleLayer(const char* layer, double scale);
    // element = layer_background_get_id(layer); layer_background_alpha(element, alpha);
    void LayerAlpha(const char* layer, double alpha);
    void Pitch(double sound, double pitch);           // audio_sound_pitch(sound, pitch);
    void PlayOnce(double sound);                      // audio_play_sound(sound, 1, false);
    void StopSound(double sound);                     // audio_stop_sound(sound);
    void SetGlobal(GameVariable slot, double value);  // global.<slot> = value;
    void Save();                                      // save();

private:
    void Next() { m_frame.SetLine(++m_line); }
    ScriptValue ElementOf(const char* layer);

    CInstance* m_self;
    CInstance* m_other;
    DebugFrameGuard m_frame;
    int32_t m_line = 0;
};

}  // namespace secondgame::rooms

// One instance's code that only writes settings.
#define GAME2_SETTINGS(function, ...) \
    void function(CInstance* self, CInstance*) { ::secondgame::rooms::Apply(self, #function, {__VA_ARGS__}); }

// The four afterimage followers that open a room, and the four slower ones that close it:
// (alarmTime, alpha) each, alarmTime first.
#define GAME2_FOLLOWER(room, n, time, alpha_) \
    GAME2_SETTINGS(zsl_RoomCC_##room##_##n##_Create, rooms::Set(VAR_alarmTime, time), rooms::Set(VAR_alpha, alpha_))
#define GAME2_FOLLOWER_QUARTET(room, a, b, c, d) \
    GAME2_FOLLOWER(room, a, 15, 0.075)           \
    GAME2_FOLLOWER(room, b, 25, 0.0025)          \
    GAME2_FOLLOWER(room, c, 10, 0.1)             \
    GAME2_FOLLOWER(room, d, 20, 0.05)
#define GAME2_TRAILING_QUARTET(room, a, b, c, d) \
    GAME2_FOLLOWER(room, a, 75, 0.075)           \
    GAME2_FOLLOWER(room, b, 125, 0.0025)         \
    GAME2_FOLLOWER(room, c, 50, 0.1)             \
    GAME2_FOLLOWER(room, d, 100, 0.05)
// The view offsets the side rooms start with: the followed point left of centre and at the top.
#define GAME2_START_OFFSETS(room, n)                                                           \
    GAME2_SETTINGS(zsl_RoomCC_##room##_##n##_Create, rooms::SetGlobal(VAR_viewOffsetHor, 0.4), \
                   rooms::SetGlobal(VAR_viewOffsetVer, 0))
// What the side rooms' first six instances set: the screen zone, four followers, the offsets.
#define GAME2_SIDE_ROOM_OPENING(room)                                                                                  \
    GAME2_SETTINGS(zsl_RoomCC_##room##_0_Create, rooms::Set(VAR_vignetteAlpha, 1), rooms::Set(VAR_scanlineAlpha, 0.1)) \
    GAME2_FOLLOWER_QUARTET(room, 1, 2, 3, 4)                                                                           \
    GAME2_START_OFFSETS(room, 5)
