// test-runs: parts
// Positional music in the running game: the emitters' falloff as the mixer applies it (read from the
// mixer's source and heard in a render through the WAV device), when a source starts and stops, and
// where the listener stands inside and outside a listening zone.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>

#include "Files/Sound/Audio_Main.h"
#include "Files/Sound/Mixer/AL.h"
#include "Files/Sound/Mixer/ALu.h"
#include "games/second/testing/SecondWorldFixture.h"
#include "tests/support/ScopedEnvironment.h"

using namespace secondgame;

namespace {

constexpr int kSound = 40;  // a half-second tone of the data file, not one the rooms play

class SecondAudio : public SecondWorldTest {
protected:
    // The share of its own gain that the mixer gives the sound's first voice where the listener is,
    // summed in power over the outputs.
    static float HeardGain(int sound) {
        CAudioVoice* voice = Audio_FindVoiceBySound(sound);
        if (!voice) return -1;
        const int32_t name = Audio_VoiceSource(voice);
        MixContextLock lock;
        MixContext* context = lock.context;
        MixSource* source = context ? context->FindSource(name) : nullptr;
        if (!source) return -1;
        float gains[kMaxOutputChannels] = {}, pitch = 0;
        ALu_CalcSourceGains(source, context, alcGetContextsDevice(context), 1.0f, gains, &pitch);
        float power = 0;
        for (float g : gains) power += g * g;
        return std::sqrt(power);
    }
    static bool Playing(int sound) {
        return ScriptValue_ToReal(CallBuiltin("audio_is_playing", {ScriptValue::Real(sound)})) > 0.5;
    }
    CInstance* MakeEmitter(double x, double y, int sound) {
        CInstance* emitter = Make(obj::musicEmitter, x, y);
        SetVar(emitter, VAR_soundId, sound);  // as a room's creation code does, after the create event
        return emitter;
    }
    CAudioEmitter& EmitterOf(CInstance* instance) {
        return *g_Audio.emitters[static_cast<size_t>(Var(instance, VAR_soundEmitter))];
    }
};

// The create event sets the falloff from the scale the instance has then; the model is the
// unclamped exponent one, for every source.
TEST_F(SecondAudio, FalloffComesFromTheHorizontalScale) {
    DrawNoPixels();
    EnterQuietly(room::room_dockBuilding);
    const struct { double scale, reference, maximum; } cases[] = {{1, 8, 9}, {10, 80, 90}, {0.5, 4, 4.5}};
    for (const auto& c : cases) {
        CInstance* emitter = Make(obj::musicEmitter, 100, 100);
        Set(emitter, BV_image_xscale, c.scale);
        zsl_Object_musicEmitter_Create_0(emitter, emitter);  // again, with the scale placed
        const CAudioEmitter& e = EmitterOf(emitter);
        EXPECT_FLOAT_EQ(e.referenceDistance, c.reference) << c.scale;
        EXPECT_FLOAT_EQ(e.maxDistance, c.maximum) << c.scale;
        EXPECT_FLOAT_EQ(e.falloffFactor, 6) << c.scale;
        EXPECT_EQ(e.x, 100);
        EXPECT_EQ(e.y, 100);
    }
    EXPECT_EQ(g_Audio.falloffModel, 5);
    EXPECT_EQ(Var(Make(obj::musicEmitter, 0, 0), VAR_soundId), 1) << "the default sound";
}

// Twice the reference distance gives 1/64 of the gain, four times 1/4096; nearer than the
// reference the voice is held at its full gain. The source starts a step after its create event,
// loops past the sound's length, and stays where it was made when the instance moves.
TEST_F(SecondAudio, ListenerDistanceSetsTheGain) {
    DrawNoPixels();
    EnterQuietly(room::room_dockBuilding);
    Make(obj::audioListener, 0, 0);
    CInstance* emitter = MakeEmitter(400, 300, kSound);
    PutPlayer(392, 300);  // at the reference distance: the full gain
    EXPECT_FALSE(Playing(kSound)) << "nothing plays in the create step";
    ASSERT_FALSE(Step(1)) << Console();
    ASSERT_TRUE(Playing(kSound)) << Console();
    ASSERT_FALSE(Step(1)) << "the mixer takes the listener's place at the next audio tick";
    ASSERT_TRUE(Audio_FindVoiceBySound(kSound)->loop);
    const float full = HeardGain(kSound);
    ASSERT_GT(full, 0);
    const struct { double distance, share; } cases[] = {{8, 1}, {16, 1.0 / 64}, {32, 1.0 / 4096}};
    for (const auto& c : cases) {
        PutPlayer(400 - c.distance, 300);
        ASSERT_FALSE(Step(2)) << Console();
        EXPECT_NEAR(HeardGain(kSound) / full, c.share, c.share * 1e-3) << c.distance;
    }
    // Nearer, the unclamped falloff would give 64 times the gain: the voice's maximum holds it.
    PutPlayer(396, 300);
    ASSERT_FALSE(Step(2)) << Console();
    EXPECT_LE(HeardGain(kSound), full * 1.0001f);
    // Moving the instance leaves the sound where it was made.
    PutPlayer(384, 300);
    Set(emitter, BV_x, 800);
    ASSERT_FALSE(Step(2)) << Console();
    EXPECT_NEAR(HeardGain(kSound) / full, 1.0 / 64, 1e-5);
    EXPECT_EQ(EmitterOf(emitter).x, 400);
    // Two seconds on, the half-second sound still plays.
    ASSERT_FALSE(Step(120)) << Console();
    EXPECT_TRUE(Playing(kSound));
}

// The teaser room's sources set their own scale, sound and falloff and play a step later through
// the music source's events; the one that follows the teaser's character moves, its sound does not.
TEST_F(SecondAudio, TheTeaserRoomsSourcesPlayTheirOwnSounds) {
    DrawNoPixels();
    EnterQuietly(room::room_tamsel);
    CallBuiltin("instance_activate_object", {ScriptValue::Real(obj::tamsel)});
    const struct {
        int object;
        double scale, sound, reference;
    } sources[] = {{obj::tamselMus, 64, 25, 512}, {obj::tamselLightMus, 64, 26, 512}, {obj::vorskMus, 128, 27, 1024}};
    std::vector<CInstance*> made;
    for (const auto& s : sources) {
        CInstance* source = Make(s.object, 100, 100);
        made.push_back(source);
        EXPECT_EQ(Get(source, BV_image_xscale), s.scale);
        EXPECT_EQ(Get(source, BV_image_yscale), s.scale);
        EXPECT_EQ(Var(source, VAR_soundId), s.sound);
        EXPECT_FLOAT_EQ(EmitterOf(source).referenceDistance, s.reference);
        EXPECT_FLOAT_EQ(EmitterOf(source).maxDistance, s.reference * 9 / 8);
    }
    ASSERT_FALSE(Step(1)) << Console();
    for (const auto& s : sources) EXPECT_TRUE(Playing(static_cast<int>(s.sound))) << s.sound;
    EXPECT_EQ(Get(made[0], BV_x), Builtin(obj::tamsel, BV_x));
    EXPECT_EQ(EmitterOf(made[0]).x, 100);
    GotoRoom(room::room_skyDock);
    ASSERT_FALSE(Step(2)) << Console();
    for (const auto& s : sources) EXPECT_FALSE(Playing(static_cast<int>(s.sound))) << s.sound;
}

// Stopping goes by the sound: one emitter destroyed, or the room ended, silences every source of it.
TEST_F(SecondAudio, EndingOneSourceStopsEverySourceOfItsSound) {
    DrawNoPixels();
    const char* const ways[] = {"destroy the first", "destroy the second", "end the room"};
    for (const char* way : ways) {
        SCOPED_TRACE(way);
        EnterQuietly(room::room_dockBuilding);
        Make(obj::audioListener, 0, 0);
        CInstance* first = MakeEmitter(100, 100, kSound);
        CInstance* second = MakeEmitter(900, 500, kSound);
        ASSERT_FALSE(Step(1)) << Console();
        int voices = 0;
        for (auto& voice : g_Audio.voices) voices += voice->active && voice->soundId == kSound;
        ASSERT_EQ(voices, 2);
        if (std::strcmp(way, "end the room") == 0) {
            GotoRoom(room::room_skyDock);
        } else {
            Instance_Destroy(way[8] == 'f' ? first : second);
        }
        ASSERT_FALSE(Step(2)) << Console();
        EXPECT_FALSE(Playing(kSound));
        TearDown();
        SetUp();
    }
}

// Inside a listening zone the listener is at the view centre; in the first step outside it is back
// on the player. Without a target it stays where it was.
TEST_F(SecondAudio, ListeningZoneHoldsTheListenerAtTheViewCentre) {
    DrawNoPixels();
    EnterQuietly(room::room_dockBuilding);
    CInstance* listener = Make(obj::audioListener, 0, 0);
    PutView(100, 50, 480, 270);
    PutPlayer(700, 700);
    Make(obj::localAudioListener, 500, 500);  // a 16-pixel square from its corner
    const struct {
        double x, y, heardX, heardY;
    } walk[] = {{700, 700, 700, 700}, {505, 505, 340, 185}, {490, 490, 340, 185}, {470, 470, 470, 470}};
    for (const auto& at : walk) {
        PutPlayer(at.x, at.y);
        ASSERT_FALSE(Step(1)) << Console();
        EXPECT_EQ(g_Audio.listener->x, at.heardX) << at.x;
        EXPECT_EQ(g_Audio.listener->y, at.heardY) << at.y;
    }
    EXPECT_FLOAT_EQ(g_Audio.listener->lookY, 1);
    EXPECT_FLOAT_EQ(g_Audio.listener->upZ, 1);
    SetVar(listener, VAR_follow, -4);
    PutPlayer(900, 900);
    ASSERT_FALSE(Step(1)) << Console();
    EXPECT_EQ(g_Audio.listener->x, 470) << "no target: the last place";
    EXPECT_EQ(ConsoleCount("ERROR!!!"), 0) << Console();
}

// What the WAV device mixed: a half second each with the listener at the reference distance, at
// twice and at four times it. The parts shrink by the falloff's factors.
TEST_F(SecondAudio, RenderFallsOffWithDistance) {
    DrawNoPixels();
    // Outside the test's folder, which the teardown that closes the device removes.
    const std::filesystem::path wav =
        std::filesystem::temp_directory_path() / ("second-heard-" + std::to_string(std::random_device{}()) + ".wav");
    std::optional<ScopedEnvironment> device(std::in_place, "RUNNER_TEST_AUDIO", ("wav:" + wav.string()).c_str());
    EnterQuietly(room::room_dockBuilding);
    Make(obj::audioListener, 0, 0);
    MakeEmitter(400, 300, kSound);
    const double distances[] = {8, 16, 32};
    for (double d : distances) {
        PutPlayer(400, 300 - d);  // straight ahead of the listener's look, so every part pans alike
        ASSERT_FALSE(Step(30)) << Console();
    }
    TearDown();  // closes the device, which completes the file
    device.reset();
    std::ifstream in(wav, std::ios::binary);
    ASSERT_TRUE(in) << wav;
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::filesystem::remove(wav);
    SetUp();
    ASSERT_GT(bytes.size(), 44u);
    uint16_t tag, channels, bits;
    uint32_t rate;
    std::memcpy(&tag, &bytes[20], 2);
    std::memcpy(&channels, &bytes[22], 2);
    std::memcpy(&rate, &bytes[24], 4);
    std::memcpy(&bits, &bytes[34], 2);
    ASSERT_TRUE((tag == 3 && bits == 32) || (tag == 1 && bits == 16)) << tag << " " << bits;
    const size_t frameBytes = channels * bits / 8, frames = (bytes.size() - 44) / frameBytes;
    auto sample = [&](size_t frame, int channel) -> double {
        const uint8_t* at = &bytes[44 + frame * frameBytes + channel * bits / 8];
        if (tag == 3) {
            float f;
            std::memcpy(&f, at, 4);
            return f;
        }
        int16_t s;
        std::memcpy(&s, at, 2);
        return s / 32768.0;
    };
    // The middle of each half second, by the frames the game ran (60 a second).
    auto rms = [&](int part) {
        const size_t from = rate * (4 + 30 * part + 8) / 60, to = rate * (4 + 30 * part + 22) / 60;
        double sum = 0;
        size_t n = 0;
        for (size_t f = from; f < to && f < frames; ++f, ++n) {
            for (int c = 0; c < channels; ++c) sum += sample(f, c) * sample(f, c);
        }
        return n ? std::sqrt(sum / n) : 0.0;
    };
    const double near = rms(0);
    ASSERT_GT(near, 0.01) << "the source is heard at its reference distance";
    EXPECT_NEAR(rms(1) / near, 1.0 / 64, 0.1 / 64);
    // A 4096th lies below what 16-bit samples hold: there the far part must round to silence.
    const double lsb = tag == 1 ? 2.0 / 32768 : 0;
    EXPECT_NEAR(rms(2), near / 4096, near / 4096 * 0.1 + lsb);
}

}  // namespace
