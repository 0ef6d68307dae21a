// Devices end to end: the host device on SDL's dummy driver, the fall-back to the null device and
// its real-time pacing, the WAV-file device against direct mixer calls, the test seam, contexts,
// start and stop, and the queries.
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include "Files/Sound/Mixer/ALCdevices.h"
#include "Files/Sound/Mixer/MixTesting.h"
#include "Platform/Thread.h"
#include "host/audio/AudioCapture.h"
#include "Platform/Timing.h"
#include "host/testing/TestSeams.h"

namespace {

// A file of this run's own: ctest runs each case alone and the whole program at the same time.
std::string UniqueWavPath(const char* name) {
    return ::testing::TempDir() + name + "-" + std::to_string(std::random_device{}()) + ".wav";
}

class Devices : public ::testing::Test {
protected:
    void SetUp() override { VLOpenAL_Reset(); }
    void TearDown() override {
        VLOpenAL_Exit();
        VLOpenAL_Reset();
        unsetenv("RUNNER_TEST_AUDIO");
        unsetenv("RUNNER_TEST_CLOCK");
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        HostTestSeams_Reload();
    }
    void UseSeam(const std::string& value) {
        setenv("RUNNER_TEST_AUDIO", value.c_str(), 1);
        HostTestSeams_Reload();
    }
    // Waits for a sign of progress, giving up after a generous time.
    template <typename Condition>
    bool WaitFor(Condition condition, int64_t limitMicroseconds = 10000000) {
        int64_t start = Timing_Time();
        while (!condition()) {
            if (Timing_Time() - start > limitMicroseconds) return false;
            Thread_Sleep(1);
        }
        return true;
    }
    static int32_t State(int32_t source) {
        int32_t state = 0;
        alGetSourcei(source, AL_SOURCE_STATE, &state);
        return state;
    }
};

TEST_F(Devices, HostDeviceMixesOnTheHostsAudioThread) {
    RecordedConsole warnings(ReleaseConsole);
    ASSERT_TRUE(VLOpenAL_Init(nullptr, nullptr));
    EXPECT_EQ(warnings.text, "");
    ALCdevice_struct* device = alcGetContextsDevice(alcGetCurrentContext());
    ASSERT_NE(dynamic_cast<ALCdevice_host*>(device), nullptr);
    EXPECT_EQ(device->format, AL_FORMAT_STEREO_FLOAT32);
    EXPECT_EQ(device->channelCount, 2);

    std::vector<int16_t> samples(48000, 1000);
    int32_t source = 0, buffer = 0;
    alGenSources(1, &source);
    alGenBuffers(1, &buffer);
    alBufferData(buffer, AL_FORMAT_MONO16, samples.data(), 96000, 48000);
    alSourcei(source, AL_BUFFER, buffer);
    alSourcePlay(source);
    EXPECT_TRUE(WaitFor([&] {
        int32_t offset = 0;
        alGetSourcei(source, AL_SAMPLE_OFFSET, &offset);
        return offset > 0;
    }));
    EXPECT_FALSE(VLOpenAL_Init(nullptr, nullptr));  // already started
    EXPECT_TRUE(VLOpenAL_Exit());
    EXPECT_FALSE(VLOpenAL_Exit());
    EXPECT_EQ(alcGetCurrentContext(), nullptr);
}

TEST_F(Devices, NoSoundCardFallsBackToTheNullDeviceWhichKeepsRealTime) {
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    RecordedConsole warnings(ReleaseConsole);
    ASSERT_TRUE(VLOpenAL_Init(nullptr, nullptr));
    EXPECT_EQ(warnings.text, "Could not initialize audio output device.  Falling back to use dummy output.\n");
    ALCdevice_struct* device = alcGetContextsDevice(alcGetCurrentContext());
    ASSERT_NE(dynamic_cast<ALCdevice_null*>(device), nullptr);
    EXPECT_EQ(device->format, AL_FORMAT_STEREO16);
    EXPECT_EQ(device->frequency, 48000);
    EXPECT_EQ(device->updateSize, 1600);
    EXPECT_EQ(alGetError(), AL_NO_ERROR);

    // One second of sound at the device rate ends no sooner than one second after it started, less
    // one 33.3 ms block: the device mixes no faster than real time. How much later it is seen to end
    // depends on when the device's thread and this one get the processor (a quarter of a second on a
    // busy machine), so the upper bound only catches a device running at half speed or slower.
    std::vector<int16_t> samples(48000, 1000);
    int32_t source = 0, buffer = 0;
    alGenSources(1, &source);
    alGenBuffers(1, &buffer);
    alBufferData(buffer, AL_FORMAT_MONO16, samples.data(), 96000, 48000);
    alSourcei(source, AL_BUFFER, buffer);
    int64_t start = Timing_Time();
    alSourcePlay(source);
    ASSERT_TRUE(WaitFor([&] { return State(source) == AL_STOPPED; }));
    int64_t elapsed = Timing_Time() - start;
    EXPECT_GE(elapsed, 1000000 - 33334);
    EXPECT_LT(elapsed, 2000000);
}

TEST_F(Devices, SeamChoosesTheNullDeviceWithoutAWarning) {
    UseSeam("null");
    RecordedConsole warnings(ReleaseConsole);
    ALCdevice_struct* device = alcOpenDevice(nullptr);
    EXPECT_NE(dynamic_cast<ALCdevice_null*>(device), nullptr);
    EXPECT_EQ(warnings.text, "");
    EXPECT_TRUE(alcCloseDevice(device));
}

TEST_F(Devices, WavDeviceFileHoldsWhatDirectMixingGives) {
    std::string path = UniqueWavPath("mixer_device_test");
    std::remove(path.c_str());
    UseSeam("wav:" + path);

    std::vector<uint8_t> sine = SineSamples16(440, 44100, 11025, 12000);
    std::vector<uint8_t> chord;
    for (size_t i = 0; i + 1 < sine.size(); i += 2) {  // stereo: the sine left, its half right
        chord.insert(chord.end(), {sine[i], sine[i + 1]});
        auto half = static_cast<int16_t>((sine[i] | sine[i + 1] << 8) / 2);
        PutLittleEndian(chord, static_cast<uint16_t>(half), 2);
    }
    // Plays both sounds from the same block on the current context.
    auto playBoth = [&](int32_t* sources) {
        int32_t buffers[2];
        alGenSources(2, sources);
        alGenBuffers(2, buffers);
        alBufferData(buffers[0], AL_FORMAT_MONO16, sine.data(), static_cast<int32_t>(sine.size()), 44100);
        alBufferData(buffers[1], AL_FORMAT_STEREO16, chord.data(), static_cast<int32_t>(chord.size()), 48000);
        alSourcei(sources[0], AL_BUFFER, buffers[0]);
        alSourcei(sources[1], AL_BUFFER, buffers[1]);
        alSource3f(sources[0], AL_POSITION, 3, 0, -1);
        alSourcef(sources[1], AL_PITCH, 0.8f);
        alSourcef(sources[1], AL_GAIN, 0.6f);
        MixContext* context = alcGetCurrentContext();
        MutexLock hold(context->mutex);  // no block is mixed between the two
        alSourcePlay(sources[0]);
        alSourcePlay(sources[1]);
    };

    ASSERT_TRUE(VLOpenAL_Init(nullptr, nullptr));
    ASSERT_NE(dynamic_cast<ALCdevice_wav*>(alcGetContextsDevice(alcGetCurrentContext())), nullptr);
    int32_t played[2];
    playBoth(played);
    ASSERT_TRUE(WaitFor([&] { return State(played[0]) == AL_STOPPED && State(played[1]) == AL_STOPPED; }));
    ASSERT_TRUE(VLOpenAL_Exit());

    std::ifstream file(path, std::ios::binary);
    ASSERT_TRUE(file.good());
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    ASSERT_GE(bytes.size(), 44u);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "RIFF");
    EXPECT_EQ(bytes[22], 2);  // channels
    EXPECT_EQ(bytes[24] | bytes[25] << 8, 48000 & 0xFFFF);
    EXPECT_EQ(bytes[34], 16);  // bits
    uint32_t dataBytes = bytes[40] | bytes[41] << 8 | bytes[42] << 16 | static_cast<uint32_t>(bytes[43]) << 24;
    ASSERT_EQ(dataBytes, bytes.size() - 44);
    std::vector<int16_t> written(dataBytes / 2);
    std::memcpy(written.data(), bytes.data() + 44, dataBytes);

    // The same sounds mixed by direct calls on a device of the same format.
    std::unique_ptr<ALCdevice_struct> direct(MakeTestDevice(AL_FORMAT_STEREO16));
    MixContext* context = alcCreateContext(direct.get(), nullptr);
    alcMakeContextCurrent(context);
    int32_t sources[2];
    playBoth(sources);
    std::vector<int16_t> expected;
    while (State(sources[0]) == AL_PLAYING || State(sources[1]) == AL_PLAYING) {
        int16_t block[3200];
        ALu_MixData(direct.get(), block, 1600);
        ALu_UpdateSources(direct.get(), 1600);
        expected.insert(expected.end(), block, block + 3200);
    }
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(context);

    // The file is silence up to the block where both started, then exactly those blocks, then silence.
    size_t first = 0;
    while (first < written.size() && written[first] == 0) ++first;
    first -= first % 3200;
    ASSERT_LE(first + expected.size(), written.size());
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), written.begin() + static_cast<long>(first)));
    for (size_t i = first + expected.size(); i < written.size(); ++i) ASSERT_EQ(written[i], 0) << i;
    std::remove(path.c_str());
}

// Under the fixed clock the WAV device mixes in the frame's step, every block due by then and no
// more, so a sound lands in the file exactly where the game's clock stood when it was played, however
// late the step runs in real time.
TEST_F(Devices, WavDeviceUnderTheFixedClockMixesOnTheFramesExactly) {
    std::string path = UniqueWavPath("mixer_frames_test");
    std::remove(path.c_str());
    setenv("RUNNER_TEST_CLOCK", "fixed", 1);
    UseSeam("wav:" + path);

    ASSERT_TRUE(VLOpenAL_Init(nullptr, nullptr));
    ASSERT_NE(dynamic_cast<ALCdevice_wav*>(alcGetContextsDevice(alcGetCurrentContext())), nullptr);
    std::vector<int16_t> level(4800, 1000);  // 0.1 s at the device rate
    int32_t source = 0, buffer = 0;
    alGenSources(1, &source);
    alGenBuffers(1, &buffer);
    alBufferData(buffer, AL_FORMAT_MONO16, level.data(), 9600, 48000);
    alSourcei(source, AL_BUFFER, buffer);

    HostTestClock_Advance(50000);  // 50 ms: one 33.3 ms block is due
    VLOpenAL_Update();
    Thread_Sleep(50);  // nothing mixes between the steps, however long they take
    VLOpenAL_SetTickTime(Timing_Time());
    alSourcePlay(source);
    VLOpenAL_Update();  // no new block is due yet
    EXPECT_EQ(State(source), AL_PLAYING);
    HostTestClock_Advance(100000);  // 150 ms: four blocks in all
    VLOpenAL_Update();
    ASSERT_TRUE(VLOpenAL_Exit());

    std::ifstream file(path, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    ASSERT_EQ(bytes.size(), 44u + 4 * 1600 * 4);
    std::vector<int16_t> left;
    for (size_t at = 44; at + 1 < bytes.size(); at += 4)
        left.push_back(static_cast<int16_t>(bytes[at] | bytes[at + 1] << 8));
    size_t first = 0;
    while (first < left.size() && left[first] == 0) ++first;
    EXPECT_EQ(first, 2400u);                                                  // 50 ms into the file
    for (size_t i = first; i < left.size(); ++i) ASSERT_NE(left[i], 0) << i;  // and it plays on to the end
    std::remove(path.c_str());
}

// Under the fixed clock the null device mixes on the frames too: a sound lasts as many frames of the
// game's clock as its length, however the real time runs between them.
TEST_F(Devices, NullDeviceUnderTheFixedClockMixesOnTheFrames) {
    setenv("RUNNER_TEST_CLOCK", "fixed", 1);
    UseSeam("null");
    ASSERT_TRUE(VLOpenAL_Init(nullptr, nullptr));
    ASSERT_NE(dynamic_cast<ALCdevice_null*>(alcGetContextsDevice(alcGetCurrentContext())), nullptr);
    std::vector<int16_t> level(4800, 1000);  // 0.1 s at the device rate
    int32_t source = 0, buffer = 0;
    alGenSources(1, &source);
    alGenBuffers(1, &buffer);
    alBufferData(buffer, AL_FORMAT_MONO16, level.data(), 9600, 48000);
    alSourcei(source, AL_BUFFER, buffer);
    VLOpenAL_SetTickTime(Timing_Time());
    alSourcePlay(source);
    int frames = 0;
    while (State(source) == AL_PLAYING && frames < 100) {
        Thread_Sleep(5);  // real time passing between frames mixes nothing
        HostTestClock_Advance(16667);
        VLOpenAL_Update();
        ++frames;
    }
    // 0.1 s is six frames of 16.7 ms: three blocks of 33.3 ms, the last mixed at the sixth frame.
    EXPECT_EQ(frames, 6);
}

TEST_F(Devices, UnwritableWavFileFallsBackToTheNullDevice) {
    UseSeam("wav:" + ::testing::TempDir() + "no-such-folder/out.wav");
    RecordedConsole warnings(ReleaseConsole);
    ALCdevice_struct* device = alcOpenDevice(nullptr);
    EXPECT_NE(dynamic_cast<ALCdevice_null*>(device), nullptr);
    EXPECT_EQ(dynamic_cast<ALCdevice_wav*>(device), nullptr);
    EXPECT_NE(warnings.text.find("Falling back"), std::string::npos);
    alcCloseDevice(device);
}

TEST_F(Devices, QueriesAndStartArguments) {
    HostAudioCapture_UseTestDevices({});  // a machine without a microphone
    RecordedConsole output(OutputConsole);
    EXPECT_EQ(alcGetString(nullptr, ALC_DEVICE_SPECIFIER), nullptr);
    ALCdevice_struct device;
    EXPECT_STREQ(alcGetString(&device, ALC_DEVICE_SPECIFIER), "VLOpenAL Device");
    EXPECT_EQ(alcGetString(&device, 0x1234), nullptr);
    const char* captureList = alcGetString(nullptr, ALC_CAPTURE_DEVICE_SPECIFIER);
    ASSERT_NE(captureList, nullptr);
    EXPECT_EQ(captureList[0], '\0');  // no capture device: an empty list
    EXPECT_EQ(alcGetString(&device, ALC_CAPTURE_DEVICE_SPECIFIER), nullptr);
    int32_t samples = -1;
    alcGetIntegerv(&device, ALC_CAPTURE_SAMPLES, 1, &samples);
    EXPECT_EQ(samples, 0);
    alcGetIntegerv(&device, 0x999, 1, &samples);
    EXPECT_EQ(output.text,
              "VLOpenAl alcGetString currently does not support parameter 4660\n"
              "VLOpenAl alcGetString currently does not support getting the name of a device\n"
              "VLOpenAl alcGetIntegerv currently does not support parameter 2457\n");
    EXPECT_EQ(alcCaptureOpenDevice("microphone", 44100, AL_FORMAT_MONO16, 1024), nullptr);

    int count = 0;
    char* arguments[1] = {nullptr};
    EXPECT_FALSE(VLOpenAL_Init(&count, nullptr));
    EXPECT_FALSE(VLOpenAL_Init(nullptr, arguments));
    EXPECT_FALSE(VLOpenAL_Exit());
}

TEST_F(Devices, HostFormatsMapToMixerFormats) {
    struct Case {
        bool isFloat;
        int32_t bits, channels, format;
    };
    const Case cases[] = {
        {true, 32, 2, AL_FORMAT_STEREO_FLOAT32},  {true, 32, 1, AL_FORMAT_MONO_FLOAT32},
        {true, 32, 6, AL_FORMAT_51CHN32},         {true, 32, 7, AL_FORMAT_61CHN32},
        {true, 32, 8, AL_FORMAT_71CHN32},         {false, 16, 2, AL_FORMAT_STEREO16},
        {false, 16, 4, AL_FORMAT_QUAD16},         {false, 8, 2, AL_FORMAT_STEREO8},
        {false, 8, 1, AL_FORMAT_MONO8},           {false, 24, 2, AL_FORMAT_STEREO_FLOAT32},
        {false, 32, 2, AL_FORMAT_STEREO_FLOAT32},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WaveFormatToALFormat(c.isFloat, c.bits, c.channels), c.format) << c.bits << " " << c.channels;
    }
}

}  // namespace
