#pragma once
// The second game's story rooms with only the instances a case makes: the world fixture, plus the
// voices started between two probes, alarms, the first instance of an object, and a small window.

#include <filesystem>
#include <fstream>

#include "Files/Sound/Audio_Main.h"
#include "games/second/testing/SecondWorldFixture.h"

class SecondStoryTest : public SecondWorldTest {
protected:
    static constexpr int kEnter = 13, kLeft = 37, kUp = 38, kRight = 39, kDown = 40;

    // A save with a small window, which keeps every frame's drawing through the shaders quick.
    void SetUp() override {
        SecondWorldTest::SetUp();
        const std::filesystem::path area = m_dir / "save" / "NightSurface";
        std::filesystem::create_directories(area);
        std::ofstream(area / "savedata.ini", std::ios::binary)
            << "[settings]\r\nresWidth=\"854.000000\"\r\nresHeight=\"480.000000\"\r\n";
    }

    // The next voice id, found by playing and stopping a short sound: the difference of two probes,
    // less one, counts the voices started between them.
    static int32_t NextVoice() {
        const int32_t voice = Audio_PlaySound(56, 1, 0);
        Audio_StopSound(voice);
        return voice;
    }
    static bool Playing(int sound) { return Audio_IsPlaying(sound); }

    static double AlarmOf(CInstance* instance, int alarm) {
        return ScriptValue_ToReal(CallBuiltin("alarm_get", {ScriptValue::Real(alarm)}, instance));
    }
    static void SetAlarmOf(CInstance* instance, int alarm, double steps) {
        CallBuiltin("alarm_set", {ScriptValue::Real(alarm), ScriptValue::Real(steps)}, instance);
    }

    // The first instance of an object; null when there is none.
    static CInstance* First(int object) {
        ScriptValue id = CallBuiltin("instance_find", {ScriptValue::Real(object), ScriptValue::Real(0)});
        return Instance_FindById(ScriptValue_ToInt32(id));
    }
};
