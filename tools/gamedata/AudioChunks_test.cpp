// The sound chunks as the tool writes and prints them, and the placeholder tones.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tools/gamedata/GameData.h"
#include "tools/gamedata/Tone.h"

namespace {

// Skips the first 44 bytes, the WAV header here, and joins each following pair of bytes low byte
// first. An odd last byte is left out because the loop needs at + 1 to exist.
std::vector<int16_t> Samples16(const std::vector<uint8_t>& wav) {
    std::vector<int16_t> out;
    for (size_t at = 44; at + 1 < wav.size(); at += 2) out.push_back(static_cast<int16_t>(wav[at] | wav[at + 1] << 8));
    return out;
}

TEST(Tones, WavesHaveTheirSizeFrequencyAndAmplitude) {
    ToneSpec sine;
    sine.frequency = 100;
    sine.seconds = 0.5;
    sine.rate = 8000;
    sine.amplitude = 0.5;
    std::vector<int16_t> samples = Samples16(Tone_Wav(sine));
    // Half a second at 8000 samples a second on one channel gives 4000 samples.
    ASSERT_EQ(samples.size(), 4000u);
    int changes = 0, peak = 0;
    for (size_t i = 1; i < samples.size(); ++i) {
        changes += (samples[i] < 0) != (samples[i - 1] < 0);
        peak = std::max(peak, std::abs(static_cast<int>(samples[i])));
    }
    // 100 Hz for 0.5 s is 50 cycles with two sign changes each, hence 100. The tolerance of one
    // allows for a crossing that falls on either end of the buffer.
    EXPECT_NEAR(changes, 100, 1);
    // Half of the 16-bit full scale is about 16384, and the tolerance absorbs rounding.
    EXPECT_NEAR(peak, 16384, 2);

    ToneSpec square = sine;
    square.wave = "square";
    square.channels = 2;
    square.bits = 8;
    const std::vector<uint8_t> wav = Tone_Wav(square);
    // The same 4000 moments now take two channels of one byte each, so 8000 bytes follow the
    // header.
    ASSERT_EQ(wav.size(), 44u + 8000u);
    EXPECT_EQ(wav[44], wav[45]) << "both channels carry the wave";
    // 8-bit WAV samples are unsigned with silence at 128, so a positive half amplitude lies 64
    // above it.
    EXPECT_EQ(wav[44], 128 + 64);

    ToneSpec silence = sine;
    silence.wave = "silence";
    for (int16_t s : Samples16(Tone_Wav(silence))) ASSERT_EQ(s, 0);
}

TEST(SoundChunks, TheDumpShowsSoundsTheirDataAndGroups) {
    std::vector<uint8_t> file;
    std::string error;
    ASSERT_TRUE(GameData_Build(R"({"chunks": [
        {"tag": "SOND", "sounds": [{"name": "snd_a", "gain": 0.5}, null, {"name": "snd_b", "kind": 103, "data_index": 0}]},
        {"tag": "AGRP", "groups": ["audiogroup_default"]},
        {"tag": "AUDO", "entries": [{"tone": {"rate": 22050, "channels": 2, "seconds": 0.1}}, null, {"hex": "01 02 03"}]}]})",
                               file, error))
        << error;
    GameFileBlock block = GameFileBlock::View(file.data(), file.size());
    std::string text;
    ASSERT_TRUE(GameData_Dump(block, text)) << text;
    // Holes keep their index, so snd_b is 2 although only snd_a is a real sound before it. The
    // tone's size is 0.1 * 22050 = 2205 frames of 4 bytes, 8820, plus the 44-byte header: 8864.
    for (const char* line : {"0 \"snd_a\" kind 0 (plain) file \"snd_a.wav\" gain 0.5 group 0 data 0", "1 (none)",
                             "2 \"snd_b\" kind 103 (decompress-on-load)", "0 \"audiogroup_default\"",
                             "0 bytes 8864 wav tag 1 channels 2 rate 22050 bits 16", "2 bytes 3"}) {
        EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
    }
    ASSERT_FALSE(
        GameData_Build(R"({"chunks": [{"tag": "AUDO", "entries": [{"tone": {"wave": "saw"}}]}]})", file, error));
    EXPECT_NE(error.find("\"wave\" must be"), std::string::npos) << error;
}

// An audio group's file holds the AUDO body with offsets from its own start; group 0 has none.
TEST(SoundChunks, AudioGroupFilesHoldTheirEntriesWithOffsetsFromTheirOwnStart) {
    std::vector<uint8_t> file;
    std::vector<GameDataSideFile> sides;
    std::string error;
    ASSERT_TRUE(
        GameData_Build(R"({"chunks": [], "audio_group_files": [{"group": 3, "entries": [null, {"hex": "0a 0b 0c"}]}]})",
                       file, sides, error))
        << error;
    ASSERT_EQ(sides.size(), 1u);
    EXPECT_EQ(sides[0].name, "audiogroup3.dat");
    const std::vector<uint8_t>& bytes = sides[0].bytes;
    auto word = [&](size_t at) { return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | bytes[at + 3] << 24; };
    ASSERT_EQ(bytes.size(), 35u);  // header, count, two offsets, one entry of 4 + 3 bytes
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "FORM");
    // A size field leaves out its own tag and size word: 35 - 8 = 27 here, and 35 - 16 = 19 for
    // AUDO below.
    EXPECT_EQ(static_cast<size_t>(word(4)), bytes.size() - 8);
    EXPECT_EQ(std::string(bytes.begin() + 8, bytes.begin() + 12), "AUDO");
    EXPECT_EQ(static_cast<size_t>(word(12)), bytes.size() - 16);
    EXPECT_EQ(word(16), 2);
    EXPECT_EQ(word(20), 0) << "a hole";
    // The offset counts from the start of this side file: 16 bytes of headers, the count and two
    // offsets give 28. The length word stands there, and the data follows at 32.
    const size_t entry = static_cast<size_t>(word(24));
    EXPECT_EQ(word(entry), 3);
    EXPECT_EQ(bytes[entry + 4], 0x0a);
    EXPECT_EQ(bytes[entry + 6], 0x0c);

    // The error must name the array element, so that a description with several groups shows which
    // one was refused.
    ASSERT_FALSE(
        GameData_Build(R"({"chunks": [], "audio_group_files": [{"group": 0, "entries": []}]})", file, sides, error));
    EXPECT_NE(error.find("audio_group_files[0]"), std::string::npos) << error;
}

}  // namespace
