/*
 * Carries out room set-up as numbered statements, by two routes. Apply walks a constant list and
 * writes each entry to the instance or the global object, while RoomCode's methods call engine
 * functions or write a global at once. Both advance a debug frame's line before each statement, so
 * the order of entries and calls fixes the line numbers.
 */
#include "games/second/rooms/RoomCode.h"

namespace secondgame::rooms {

void Apply(CInstance* self, const char* function, std::initializer_list<Setting> settings) {
    DebugFrameGuard frame(function);
    int32_t line = 0;
    for (const Setting& setting : settings) {
        frame.SetLine(++line);
        ScriptValue& slot = setting.global ? Global(setting.slot) : Slot(self, setting.slot);
        switch (setting.kind) {
            case Setting::Number: slot = Real(setting.number); break;
            // SetColour widened the value from uint32_t, so 0xFFFFFFFF is stored as 4294967295,
            // not -1.
            case Setting::Colour: slot = ScriptValue::Int64(setting.colour); break;
            case Setting::Kind_String: {
                Local text = Text(setting.text);
                slot = text;
                break;
            }
        }
    }
}

ScriptValue RoomCode::ElementOf(const char* layer) {
    Local name = Text(layer);
    ScriptValue element;
    Call(m_self, m_other, FN_layer_background_get_id, &element, {&name});
    return element;
}

void RoomCode::ScaleLayer(const char* layer, double scale) {
    Next();
    Local element = ElementOf(layer);
    Next();
    Local value = Real(scale), ignored;
    Call(m_self, m_other, FN_layer_background_xscale, &ignored, {&element, &value});
    Next();
    Call(m_self, m_other, FN_layer_background_yscale, &ignored, {&element, &value});
}

void RoomCode::LayerAlpha(const char* layer, double alpha) {
    Next();
    Local element = ElementOf(layer);
    Next();
    Local value = Real(alpha), ignored;
    Call(m_self, m_other, FN_layer_background_alpha, &ignored, {&element, &value});
}

void RoomCode::Pitch(double sound, double pitch) {
    Next();
    Local index = Real(sound), value = Real(pitch), ignored;
    Call(m_self, m_other, FN_audio_sound_pitch, &ignored, {&index, &value});
}

void RoomCode::PlayOnce(double sound) {
    Next();
    Local index = Real(sound), priority = Real(1), loop = Real(0), ignored;
    Call(m_self, m_other, FN_audio_play_sound, &ignored, {&index, &priority, &loop});
}

void RoomCode::StopSound(double sound) {
    Next();
    Local index = Real(sound), ignored;
    Call(m_self, m_other, FN_audio_stop_sound, &ignored, {&index});
}

// Writes the global at once, unlike the free SetGlobal, which only builds a Setting for Apply.
void RoomCode::SetGlobal(GameVariable slot, double value) {
    Next();
    Global(slot) = Real(value);
}

void RoomCode::Save() {
    Next();
    Local ignored;
    zsl_Script_save(m_self, m_other, &ignored, 0, nullptr);
}

}  // namespace secondgame::rooms
