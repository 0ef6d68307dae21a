// Sounds made from script buffers, play queues and recording, on a mixer context of the test's own
// (it mixes only when the test asks) and capture devices of the test's own; their events arrive in
// the asynchronous phase the test runs.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Files/Buffer/Buffer_Manager.h"
#include "Files/IO/AsyncEventTesting.h"
#include "Files/Option/Options.h"
#include "Files/Runner/ModuleReset.h"
#include "Files/Sound/Audio_Main.h"
#include "Files/Sound/Mixer/AL.h"
#include "Files/Sound/Mixer/CaptureDevice.h"
#include "Files/Sound/Mixer/MixTesting.h"
#include "host/audio/AudioCapture.h"
#include "tests/support/ExitCatcher.h"
#include "Files/Buffer/Buffer_Module.h"

namespace {

using ::testing::HasSubstr;

constexpr int32_t kRate = 44100;

class BufferSounds : public AsyncEventRecorder {
protected:
    void SetUp() override {
        // The tests compare ids with the bases of their ranges, so the tables have to start empty.
        Runner_ResetAll();
        AsyncEventRecorder::SetUp();
        Buffer_InstallServices();
        g_Options.newAudio = true;
        device = MakeTestDevice(AL_FORMAT_STEREO_FLOAT32, kRate);
        context = alcCreateContext(device, nullptr);
        // The context is made current before Audio_Init so that the audio core starts on it.
        alcMakeContextCurrent(context);
        Audio_Init();
    }
    void TearDown() override {
        // Audio goes down first and the buffers last, because sounds play buffer memory in place
        // and hold counts on it.
        Audio_ResetState(true);
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(context);
        delete device;
        VLOpenAL_Reset();
        Buffer_Reset();
        AsyncEventRecorder::TearDown();
    }

    // A buffer holding bytes bytes, every one written.
    int32_t Bytes(int32_t bytes, uint8_t value = 128) {
        const int32_t index = Buffer_Create(bytes, eBuffer_Fixed, 1);
        IBuffer* buffer = Buffer_Get(index);
        std::memset(buffer->m_pData, value, static_cast<size_t>(bytes));
        // Writing through m_pData does not move the used size, and a buffer with none used would
        // be refused as empty. The default value 128 is silence in unsigned 8-bit samples.
        buffer->m_UsedSize = bytes;
        return index;
    }
    std::vector<float> Mix(int32_t frames) {
        // The test device is stereo, so a frame takes two floats, left then right.
        std::vector<float> out(static_cast<size_t>(frames) * 2);
        ALu_MixData(device, out.data(), frames);
        ALu_UpdateSources(device, frames);
        return out;
    }
    // Runs a step that must end the program with code 1 and returns only the console text it
    // added. The abort flag is cleared on both sides so that one fatal error does not carry over
    // into the next step.
    std::string Fatal(const std::function<void()>& step) {
        ExitCatcher exits;
        g_ErrorAborting = false;
        const size_t before = console.text.size();
        EXPECT_EQ(ExitCatcher::Run(step), 1);
        g_ErrorAborting = false;
        return console.text.substr(before);
    }

    ALCdevice_struct* device = nullptr;
    MixContext* context = nullptr;
};

TEST_F(BufferSounds, LengthRangeAndRateFollowTheArguments) {
    const int32_t b = Bytes(44100);
    const int32_t mono = Audio_CreateBufferSound(b, eBuffer_U8, 44100, 0, 0, 0);
    ASSERT_EQ(mono, kBufferSoundBase);
    EXPECT_FLOAT_EQ(Audio_GetSound(mono)->length, 1.0f);
    // The same 44100 bytes hold a second of 8-bit mono but 11025 frames of 16-bit stereo, a
    // quarter of a second.
    const int32_t stereo = Audio_CreateBufferSound(b, eBuffer_S16, 44100, 0, 0, 1);
    EXPECT_FLOAT_EQ(Audio_GetSound(stereo)->length, 0.25f);

    struct Case {
        int32_t offset, length, rate;
        float seconds;  // of a u8 mono sound, -1 when refused
    };
    // At 1000 Hz in 8-bit mono a byte lasts a millisecond, so the expected seconds below can be
    // read off the byte counts.
    const int32_t small = Bytes(250);
    const Case cases[] = {
        {-10, 0, 1000, 0.25f},         // a negative offset is 0, length 0 the rest
        {100, 0, 1000, 0.15f},         // the rest after the offset
        {100, 150, 1000, 0.15f},       // up to the end exactly
        {100, 200, 1000, -1},          // past the end
        {0, 250, 500, 0.25f},          // 500 Hz is raised to 1000
        {0, 240, 96000, 0.005f},       // 96000 Hz is lowered to 48000
        {251, 0, 1000, -1},            // an offset past the end
        {2147483000, 1000, 1000, -1},  // a sum that would wrap in 32 bits
        {10, -5, 1000, -1},
    };
    for (const Case& c : cases) {
        const int32_t id = Audio_CreateBufferSound(small, eBuffer_U8, c.rate, c.offset, c.length, 0);
        if (c.seconds < 0) {
            EXPECT_EQ(id, -1) << c.offset << "+" << c.length;
            continue;
        }
        ASSERT_NE(Audio_GetSound(id), nullptr) << c.offset << "+" << c.length;
        EXPECT_NEAR(Audio_GetSound(id)->length, c.seconds, 1e-6) << c.offset << "+" << c.length;
    }
    EXPECT_THAT(
        console.text,
        HasSubstr("audio_create_buffer_sound: not enough data in buffer to create sound with offset 100 length 200"));
    // In turn: a sample type that is not supported, a channel kind above 2, and an id no buffer
    // has.
    EXPECT_EQ(Audio_CreateBufferSound(small, eBuffer_S8, 1000, 0, 0, 0), -1);
    EXPECT_EQ(Audio_CreateBufferSound(small, eBuffer_U8, 1000, 0, 0, 3), -1);
    EXPECT_EQ(Audio_CreateBufferSound(99, eBuffer_U8, 1000, 0, 0, 0), -1);
    EXPECT_THAT(console.text, HasSubstr("audio_create_buffer_sound: Invalid buffer id: 99"));
}

TEST_F(BufferSounds, TheTableGrowsBySixteenAndFreedIdsComeBack) {
    const int32_t b = Bytes(100);
    for (int i = 0; i < 16; ++i) Audio_CreateBufferSound(b, eBuffer_U8, 1000, 0, 0, 0);
    EXPECT_EQ(g_Audio.bufferSounds.size(), 16u);
    // Sixteen sounds fill the first growth, so the seventeenth doubles the table and takes slot
    // 16.
    EXPECT_EQ(Audio_CreateBufferSound(b, eBuffer_U8, 1000, 0, 0, 0), kBufferSoundBase + 16);
    EXPECT_EQ(g_Audio.bufferSounds.size(), 32u);
    EXPECT_EQ(Audio_FreeBufferSound(kBufferSoundBase + 3), 1);
    EXPECT_EQ(Audio_FreeBufferSound(kBufferSoundBase + 3), 0);
    // The search starts at the front, so freed slot 3 is taken before the untouched slots from 17
    // on.
    EXPECT_EQ(Audio_CreateBufferSound(b, eBuffer_U8, 1000, 0, 0, 0), kBufferSoundBase + 3);
}

TEST_F(BufferSounds, ABufferUnderSoundsIsNeitherDeletedNorMovedUntilTheyAreFreed) {
    const int32_t b = Bytes(100);
    const int32_t first = Audio_CreateBufferSound(b, eBuffer_U8, 1000, 0, 0, 0);
    const int32_t second = Audio_CreateBufferSound(b, eBuffer_U8, 1000, 0, 50, 0);
    IBuffer* buffer = Buffer_Get(b);
    // Two sounds on one buffer count separately, even though their regions overlap.
    EXPECT_EQ(buffer->m_RefCount, 2);
    uint8_t* memory = buffer->m_pData;
    // The refused resize must leave both address and size alone, since the sounds still read this
    // memory.
    EXPECT_THAT(Fatal([&] { buffer->Resize(1000); }), HasSubstr("Cannot resize buffer, it's in use by 2 others"));
    EXPECT_EQ(buffer->m_pData, memory);
    EXPECT_EQ(buffer->m_Size, 100);
    Audio_FreeBufferSound(first);
    EXPECT_EQ(buffer->m_RefCount, 1);
    Audio_FreeBufferSound(second);
    EXPECT_EQ(buffer->m_RefCount, 0);
    // With both counts released the same resize goes through.
    EXPECT_TRUE(buffer->Resize(1000));
}

TEST_F(BufferSounds, ASinePlaysFromTheBufferInPlace) {
    // Two bytes a sample, so the buffer holds exactly one second.
    const int32_t b = Buffer_Create(kRate * 2, eBuffer_Fixed, 1);
    IBuffer* buffer = Buffer_Get(b);
    for (int32_t i = 0; i < kRate; ++i) {
        const auto value = static_cast<int16_t>(std::lround(16000 * std::sin(2 * M_PI * 441 * i / kRate)));
        // Write moves the used size along, so it need not be set by hand as in Bytes.
        buffer->Write(eBuffer_S16, BufferValue::Int(value));
    }
    const int32_t sound = Audio_CreateBufferSound(b, eBuffer_S16, kRate, 0, 0, 0);
    ASSERT_GE(Audio_PlaySound(sound, 1, 0), kFirstVoiceId);
    const std::vector<float> out = Mix(4410);  // a tenth of a second: 44.1 periods
    int changes = 0;
    // Steps over whole frames and so compares the left channel only.
    for (size_t i = 2; i < out.size(); i += 2) {
        if ((out[i] < 0) != (out[i - 2] < 0)) ++changes;
    }
    // A sine changes sign twice a period: 44.1 periods give about 88 changes, with 2 allowed for
    // the ends of the block.
    EXPECT_NEAR(changes, 88, 2);
}

TEST_F(BufferSounds, QueuedRegionsComeBackAsTheyFinishOrWhenTheQueueIsFreed) {
    const int32_t queue = Audio_CreatePlayQueue(eBuffer_U8, kRate, 0);
    ASSERT_EQ(queue, kPlayQueueBase);
    // At 44100 Hz in 8-bit mono, 441 bytes last 10 ms, the length of one mixed block below.
    const int32_t regions[] = {Bytes(441), Bytes(441), Bytes(441)};
    int32_t voice = -1;
    for (int32_t region : regions) voice = Audio_QueueSound(queue, region, 0, 0);
    EXPECT_GE(voice, kFirstVoiceId);
    // Queueing alone does not start the queue; this call does, and the one after it is refused
    // because the queue is already playing.
    EXPECT_GE(Audio_PlaySound(queue, 1, 0), kFirstVoiceId);
    EXPECT_EQ(Audio_PlaySound(queue, 1, 0), -1) << "a queue that plays does not start again";

    std::vector<Received> events;
    for (int frame = 0; frame < 10 && events.size() < 3; ++frame) {
        // The order matters: mixing finishes a region, the tick takes it back and posts its event,
        // and the asynchronous phase delivers it. Ten rounds leave room for three regions.
        Mix(441);
        Audio_Tick();
        for (const Received& event : RunAsyncPhase()) events.push_back(event);
    }
    ASSERT_EQ(events.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(events[i].event, kAsyncAudioPlayback);
        EXPECT_EQ(events[i]["queue_id"], queue);
        // Regions come back in the order they were queued.
        EXPECT_EQ(events[i]["buffer_id"], regions[i]);
        EXPECT_EQ(events[i]["queue_shutdown"], 0);
    }
    EXPECT_EQ(Buffer_Get(regions[0])->m_RefCount, 0) << "a finished region lets go of its buffer";

    const int32_t more[] = {Bytes(441), Bytes(441)};
    for (int32_t region : more) Audio_QueueSound(queue, region, 0, 0);
    // Nothing is mixed after these two are queued, so they come back only because freeing the
    // queue marks them finished, and they carry the shutdown flag.
    EXPECT_EQ(Audio_FreePlayQueue(queue), 1);
    events = RunAsyncPhase();
    ASSERT_EQ(events.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(events[i]["buffer_id"], more[i]);
        EXPECT_EQ(events[i]["queue_shutdown"], 1);
    }
    EXPECT_EQ(Buffer_Get(more[1])->m_RefCount, 0);
    // The slot is already empty, so a second free finds no queue.
    EXPECT_EQ(Audio_FreePlayQueue(queue), 0);
}

TEST(RingBuffer, HoldsOneByteLessThanItsSizeAndWraps) {
    RingBuffer ring(64000);
    std::vector<uint8_t> in(64000), out(64000);
    // The pattern repeats only after 256 bytes, so bytes that land slightly out of place show up
    // in the comparisons.
    for (size_t i = 0; i < in.size(); ++i) in[i] = static_cast<uint8_t>(i * 7);
    EXPECT_EQ(ring.Write(in.data(), 64000), 63999u);
    EXPECT_EQ(ring.Read(out.data(), 64000), 63999u);

    RingBuffer second(64000);
    second.Write(in.data(), 40000);
    second.Read(out.data(), 30000);
    EXPECT_EQ(second.Available(), 10000u);
    // After 40000 bytes in and 30000 out, 10000 wait, which leaves 63999 - 10000 = 53999 free. The
    // write is cut to that and runs past the end of the storage after 24000 bytes.
    EXPECT_EQ(second.Write(in.data(), 60000), 53999u);
    EXPECT_EQ(second.Available(), 63999u);
    ASSERT_EQ(second.Read(out.data(), 64000), 63999u);
    // The bytes left from the first write come out before those of the second.
    EXPECT_TRUE(std::equal(in.begin() + 30000, in.begin() + 40000, out.begin()));
    EXPECT_TRUE(std::equal(in.begin(), in.begin() + 53999, out.begin() + 10000)) << "the read ran around the end";
    EXPECT_EQ(second.Read(out.data(), 10), 0u);
}

TEST(CaptureConverter, FloatPacketsBecomeSixteenKilohertzMonoInPiecesThatFit) {
    RingBuffer ring(64000);
    CaptureConverter converter;
    // At 48000 Hz these 480 samples last 10 ms, which is 160 samples or 320 bytes at 16000 Hz.
    std::vector<float> mono48(480);
    for (size_t i = 0; i < mono48.size(); ++i) mono48[i] = static_cast<float>(i) / 1000.0f;
    ASSERT_TRUE(converter.Convert(mono48.data(), 480, 1, 32, 48000, false, ring));
    std::vector<int16_t> out(200);
    ASSERT_EQ(ring.Read(out.data(), 400), 320u) << "every third sample of 480";
    for (int i = 0; i < 160; ++i) EXPECT_EQ(out[i], static_cast<int16_t>(mono48[i * 3] * 32767.0f)) << i;

    const float stereo[] = {0.5f, -0.5f, 0.25f, 0.25f};
    ASSERT_TRUE(converter.Convert(stereo, 2, 2, 32, 16000, false, ring));
    ASSERT_EQ(ring.Read(out.data(), 400), 4u);
    // The two channels are averaged: 0.5 and -0.5 cancel to 0, while 0.25 and 0.25 stay 0.25.
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[1], static_cast<int16_t>(0.25f * 32767.0f));

    // A packet far longer than the output area arrives whole; capture off gives silence.
    std::vector<float> longPacket(10000, 0.5f);
    ASSERT_TRUE(converter.Convert(longPacket.data(), 10000, 1, 32, 16000, true, ring));
    // Filled with 7 beforehand, so the zeros counted below must have come from the ring.
    std::vector<int16_t> all(10000, 7);
    ASSERT_EQ(ring.Read(all.data(), 20000), 20000u);
    EXPECT_EQ(std::count(all.begin(), all.end(), 0), 10000);
    // A packet of six channels is refused.
    EXPECT_FALSE(converter.Convert(longPacket.data(), 10, 6, 32, 16000, false, ring));
}

class Recording : public BufferSounds {
protected:
    // The device already delivers 16000 Hz mono, so the number of samples fed is the number
    // recorded.
    void UseMicrophone() { HostAudioCapture_UseTestDevices({{"Test microphone", {16000, 1}}}); }
    void Feed(int32_t frames) {
        std::vector<float> samples(static_cast<size_t>(frames), 0.25f);
        ASSERT_TRUE(HostAudioCapture_FeedTestDevice("Test microphone", samples.data(), frames));
    }
};

TEST_F(Recording, WithoutACaptureDeviceNothingStarts) {
    HostAudioCapture_UseTestDevices({});
    EXPECT_EQ(Audio_GetRecorderCount(), 0);
    // Device 0 is within range even with no device present, so it gets a different message from
    // device 4.
    EXPECT_EQ(Audio_StartRecording(0), -1);
    EXPECT_THAT(console.text, HasSubstr("audio_start_recording: device 0 not available"));
    EXPECT_EQ(Audio_StartRecording(4), -1);
    EXPECT_THAT(console.text, HasSubstr("audio_start_recording: device 4 out of range"));
    EXPECT_EQ(Audio_GetRecorderInfo(0), -1);
    EXPECT_EQ(Audio_StopRecording(0), -1);
    EXPECT_THAT(console.text, HasSubstr("audio_stop_recording : recorder 0 is not currently recording"));
}

TEST_F(Recording, SamplesArriveOnceMoreThanATenthOfASecondWaits) {
    UseMicrophone();
    ASSERT_EQ(Audio_GetRecorderCount(), 1);
    const int32_t recorder = Audio_StartRecording(0);
    ASSERT_EQ(recorder, 0);
    EXPECT_EQ(Audio_StartRecording(0), -1);
    EXPECT_THAT(console.text, HasSubstr("audio_start_recording: device 0 already recording"));

    Feed(1000);
    Audio_Tick();
    EXPECT_TRUE(RunAsyncPhase().empty()) << "1000 samples are not yet a tenth of a second";
    // A tenth of a second is 1600 samples at 16000 Hz: 1000 stay below it, and 1700 in total go
    // past it.
    Feed(700);
    Audio_Tick();
    int32_t seenBuffer = -1;
    // The checks run inside the event because the buffer exists only until the event has been
    // handled.
    duringEvent = [&](const Received& event) {
        seenBuffer = static_cast<int32_t>(event["buffer_id"]);
        IBuffer* buffer = Buffer_Get(seenBuffer);
        ASSERT_NE(buffer, nullptr);
        // Both feeds arrive in one event: 1700 samples of two bytes are 3400 bytes.
        ASSERT_EQ(buffer->m_UsedSize, 3400);
        int16_t first = 0;
        std::memcpy(&first, buffer->m_pData, 2);
        EXPECT_EQ(first, static_cast<int16_t>(0.25f * 32767.0f));
    };
    const auto events = RunAsyncPhase();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].event, kAsyncAudioRecording);
    EXPECT_EQ(events[0]["data_len"], 3400);
    EXPECT_EQ(events[0]["channel_index"], recorder);
    EXPECT_EQ(Buffer_Get(seenBuffer), nullptr) << "the buffer is gone after its event";

    EXPECT_EQ(Audio_StopRecording(recorder), 0);
    EXPECT_FALSE(HostAudioCapture_FeedTestDevice("Test microphone", nullptr, 0)) << "the device is closed";
}

}  // namespace
