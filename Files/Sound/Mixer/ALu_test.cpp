// The software mixer rendered into memory: resampling and pitch, gains and panning, ramps and
// clamping, late starts, loops and the ends of buffers.
#include "Files/Sound/Mixer/MixTesting.h"
#include "Files/Sound/Mixer/WavReader.h"

namespace {

// 1 / sqrt(2), the gain each of two outputs gets from a source without a direction; the squares of
// both add up to 1.
constexpr float kHalfRoot2 = 0.70710678f;

class Mixer : public MixTest {
protected:
    // A float buffer holding the same value in every frame.
    int32_t Constant(float value, int32_t frames, int32_t frequency = 48000) {
        // The samples stay in the fixture, so the pointer given to NewBuffer remains valid after
        // this returns. The size passed on is in bytes, four for each float.
        auto& block = m_blocks.emplace_back(static_cast<size_t>(frames), value);
        return NewBuffer(AL_FORMAT_MONO_FLOAT32, block.data(), frames * 4, frequency);
    }
    // Everything is set before alSourcePlay, so the first block already uses this gain. With
    // direct set, panning and distance drop out and each output holds simply sample times gain,
    // which lets tests compare exact values.
    int32_t Play(int32_t buffer, float gain = 1.0f, bool direct = false) {
        int32_t s = NewSource();
        alSourcei(s, AL_BUFFER, buffer);
        alSourcef(s, AL_GAIN, gain);
        alSourcei(s, AL_DIRECT_CHANNELS_VL, direct);
        alSourcePlay(s);
        return s;
    }
    // Growing the outer vector moves the inner ones, but their heap data keeps its address, so
    // sample pointers handed out earlier still hold.
    std::vector<std::vector<float>> m_blocks;
};

TEST_F(Mixer, SineFromAWavImagePlaysAtPitchOneAndTwo) {
    const double amplitude = 16000;
    std::vector<uint8_t> image = WavImage(1, 1, 44100, 16, SineSamples16(440, 44100, 44100, amplitude));
    int32_t buffer = VLOpenAL_CreateBufferFromWav(image.data(), static_cast<uint32_t>(image.size()));
    ASSERT_NE(buffer, 0);

    int32_t s = Play(buffer);
    std::vector<float> second;
    for (int block = 0; block < 30; ++block) {
        // MixFloat returns interleaved stereo, so 1600 frames give 3200 floats; 30 blocks make
        // 48000 frames, one second at the device's rate.
        auto out = MixFloat(1600);
        second.insert(second.end(), out.begin(), out.end());
    }
    // The source sits at the listener and reaches both outputs at 0.7071: 0.7071 * 16000 / 32768
    // is about 0.3453.
    float expectedPeak = kHalfRoot2 * static_cast<float>(amplitude / 32768);
    for (int channel = 0; channel < 2; ++channel) {
        // A 440 Hz sine crosses zero twice a period, which makes 880 changes in the second; the
        // tolerance covers the edges of the stretch.
        EXPECT_NEAR(SignChanges(second, 2, channel), 880, 2);
        float peak = 0;
        for (size_t i = channel; i < second.size(); i += 2) peak = std::max(peak, std::fabs(second[i]));
        EXPECT_NEAR(peak, expectedPeak, expectedPeak * 0.002f);
    }

    // Twice the pitch: twice the sign changes a second, over in half the time.
    alSourceStop(s);
    alSourcef(s, AL_PITCH, 2.0f);
    alSourcePlay(s);
    std::vector<float> played;
    int blocks = 0;
    // The limit of 200 blocks ends the loop with a failed count, not a hang, if the source never
    // stops.
    while (State(s) == AL_PLAYING && blocks < 200) {
        auto out = MixFloat(480);
        played.insert(played.end(), out.begin(), out.end());
        ++blocks;
    }
    EXPECT_EQ(blocks, 51);  // 10 ms blocks; the last one holds the end at 0.5 s
    // Cuts the 51 * 480 = 24480 frames down to the 24000 of the first half second, leaving out the
    // silence after the end.
    played.resize(24000 * 2);
    EXPECT_NEAR(SignChanges(played, 2, 0), 880, 2);  // 1760 a second
    EXPECT_NEAR(SignChanges(played, 2, 1), 880, 2);
}

TEST_F(Mixer, GainsFollowDistanceModelsConeAndPanning) {
    // One row of settings and the stereo gains they must give. The angles are in degrees, over the
    // full cone.
    struct Case {
        const char* what;
        float x;
        int32_t model;
        float reference, maxDistance, rolloff;
        float coneInner, coneOuter, coneGain;
        float listenerGain;
        bool direct;
        float left, right;
    };
    // At x 0.5 with a reference of 1, the inverse model gives 1 / (1 + (0.5 - 1)) = 2, capped at
    // 1. Half of that is spread over both outputs at 0.7071 each, about 0.354, and the other half
    // goes to the right only, which makes about 0.854 there.
    const float ambientHalf = kHalfRoot2 * 0.5f;
    // Worked by hand: inverse 1 / (1 + (10 - 1)) = 0.1; linear 1 - (10 - 1) / (21 - 1) = 0.55;
    // exponent (4 / 2)^-2 = 0.25. Between the cones, 180 lies halfway from 90 to 270, so the gain
    // is halfway from 1 to 0.2, which is 0.6. The cone rows use model none, so that distance does
    // not alter the result.
    const Case cases[] = {
        {"inverse clamped at x 10", 10, AL_INVERSE_DISTANCE_CLAMPED, 1, FLT_MAX, 1, 360, 360, 0, 1, false, 0, 0.1f},
        {"linear clamped", 10, AL_LINEAR_DISTANCE_CLAMPED, 1, 21, 1, 360, 360, 0, 1, false, 0, 0.55f},
        {"exponent", 4, AL_EXPONENT_DISTANCE, 2, FLT_MAX, 2, 360, 360, 0, 1, false, 0, 0.25f},
        {"model none", 10, AL_NONE, 1, FLT_MAX, 1, 360, 360, 0, 1, false, 0, 1},
        {"inverse inside the reference: capped at the maximum gain, half direct", 0.5f, AL_INVERSE_DISTANCE, 1, FLT_MAX,
         1, 360, 360, 0, 1, false, ambientHalf, 0.5f + ambientHalf},
        {"between the cone angles", 10, AL_NONE, 10, FLT_MAX, 1, 90, 270, 0.2f, 1, false, 0, 0.6f},
        {"outside the cone", 10, AL_NONE, 10, FLT_MAX, 1, 30, 90, 0.2f, 1, false, 0, 0.2f},
        {"listener gain", 10, AL_NONE, 1, FLT_MAX, 1, 360, 360, 0, 0.5f, false, 0, 0.5f},
        {"direct flag: the same gain everywhere", 10, AL_INVERSE_DISTANCE_CLAMPED, 1, FLT_MAX, 1, 360, 360, 0, 1, true,
         0.1f, 0.1f},
        {"left of the listener", -10, AL_INVERSE_DISTANCE_CLAMPED, 1, FLT_MAX, 1, 360, 360, 0, 1, false, 0.1f, 0},
        {"at the listener", 0, AL_INVERSE_DISTANCE_CLAMPED, 1, FLT_MAX, 1, 360, 360, 0, 1, false, kHalfRoot2,
         kHalfRoot2},
    };
    for (const Case& c : cases) {
        int32_t s = NewSource();
        alSource3f(s, AL_POSITION, c.x, 0, 0);
        alSource3f(s, AL_DIRECTION, 1, 0, 0);  // facing away from the listener: 180 degrees
        alSourcei(s, AL_DISTANCE_MODEL, c.model);
        alSourcef(s, AL_REFERENCE_DISTANCE, c.reference);
        alSourcef(s, AL_MAX_DISTANCE, c.maxDistance);
        alSourcef(s, AL_ROLLOFF_FACTOR, c.rolloff);
        alSourcef(s, AL_CONE_INNER_ANGLE, c.coneInner);
        alSourcef(s, AL_CONE_OUTER_ANGLE, c.coneOuter);
        alSourcef(s, AL_CONE_OUTER_GAIN, c.coneGain);
        alSourcei(s, AL_DIRECT_CHANNELS_VL, c.direct);
        alListenerf(AL_GAIN, c.listenerGain);
        ASSERT_EQ(alGetError(), AL_NO_ERROR) << c.what;
        float gains[kMaxOutputChannels];
        // Starts at a wrong value, so the check for 1 below also proves that the call wrote it. No
        // row sets a pitch or a velocity, hence 1.
        float pitchFactor = 0;
        // Asks for the gains directly; the source has no buffer and never plays.
        ALu_CalcSourceGains(context->FindSource(s), context, device, 1.0f, gains, &pitchFactor);
        EXPECT_NEAR(gains[0], c.left, 1e-5) << c.what;
        EXPECT_NEAR(gains[1], c.right, 1e-5) << c.what;
        EXPECT_FLOAT_EQ(pitchFactor, 1.0f) << c.what;
        alListenerf(AL_GAIN, 1);
    }
}

TEST_F(Mixer, StereoSourcesSpreadOverTheOutputs) {
    // Each channel of a stereo source feeds the outputs on its own side.
    struct Case {
        // The left vector holds, for each output, the share it takes of the source's left channel.
        int32_t outputs;
        std::vector<float> left;
    };
    const Case cases[] = {
        {1, {0.5f}},
        {2, {1, 0}},
        {4, {1, 0, 1, 0}},
        {6, {1, 0, 0.5f, 0.5f, 1, 0}},
        {7, {1, 0, 0.5f, 0.5f, 1, 0, 0}},  // seven outputs spread as six
        {8, {1, 0, 0.5f, 0.5f, 1, 0, 1, 0}},
    };
    for (const Case& c : cases) {
        for (int32_t j = 0; j < c.outputs; ++j) {
            EXPECT_EQ(ALu_StereoSpread(c.outputs, 0, j), c.left[j]) << c.outputs << " outputs, channel " << j;
            // The right channel mirrors the left: odd and even outputs swap, the centre pair stays.
            bool centre = c.outputs >= 6 && (j == 2 || j == 3);
            // Flipping the lowest bit pairs 0 with 1, 4 with 5 and 6 with 7. Output 6 of seven has
            // no partner, since 7 is out of range, and a single output is its own mirror.
            int32_t mirror = c.outputs == 1 || centre || (c.outputs == 7 && j == 6) ? j : j ^ 1;
            EXPECT_EQ(ALu_StereoSpread(c.outputs, 1, mirror), c.left[j]) << c.outputs << " outputs, channel " << j;
        }
    }

    // On a 5.1 device a stereo source at the listener sends its left channel to front and back left.
    UseDevice(AL_FORMAT_51CHN32);
    // Two equal frames, because a buffer plays one frame less than it holds; that leaves exactly
    // the one frame mixed below.
    const float frames[4] = {0.5f, -0.25f, 0.5f, -0.25f};
    Play(NewBuffer(AL_FORMAT_STEREO_FLOAT32, frames, sizeof frames, 48000));
    auto out = MixFloat(1);
    // Spread over six outputs, each gets 1 / sqrt(6), about 0.408, so that the squares again add
    // up to 1.
    float ambient = 1 / std::sqrt(6.0f);
    EXPECT_NEAR(out[0], 0.5f * ambient, 1e-6);
    EXPECT_NEAR(out[1], -0.25f * ambient, 1e-6);
    // The centre takes half of each channel: 0.5 * 0.5 - 0.25 * 0.5 = 0.125, before the ambient
    // gain.
    EXPECT_NEAR(out[2], 0.125f * ambient, 1e-6);
    EXPECT_NEAR(out[3], 0.125f, 1e-6);  // the low-frequency speaker takes the whole gain
    EXPECT_NEAR(out[4], 0.5f * ambient, 1e-6);
}

TEST_F(Mixer, GainChangesRampAndNewSourcesStartAtTheirGain) {
    int32_t s = Play(Constant(1.0f, 48000), 1.0f, true);
    auto first = MixFloat(1600);
    EXPECT_EQ(first[0], 1.0f);
    EXPECT_EQ(first[3199], 1.0f);
    alSourcef(s, AL_GAIN, 0.0f);
    auto ramp = MixFloat(1600);
    // The ramp spans the whole block, so frame 800 is at 0.5. Index 2 * k is the left sample of
    // frame k.
    for (int k = 0; k < 1600; k += 100) EXPECT_NEAR(ramp[2 * k], 1.0f - k / 1600.0f, 1e-4) << k;
    auto after = MixFloat(1600);
    // Compared exactly: once the ramp is over, the gain must be the target itself, with no
    // remainder left from the steps.
    for (float v : after) ASSERT_EQ(v, 0.0f);

    // Played again at another gain: the first block starts at that gain, not ramping from the old one.
    alSourceStop(s);
    alSourcef(s, AL_GAIN, 0.25f);
    alSourcePlay(s);
    auto restarted = MixFloat(1600);
    EXPECT_EQ(restarted[0], 0.25f);
    // Index 1600 is the left sample of frame 800; the same value in mid-block shows that no ramp
    // is running.
    EXPECT_EQ(restarted[1600], 0.25f);
}

TEST_F(Mixer, SixteenBitOutputIsClamped) {
    struct Case {
        float each;  // three direct sources of this value are summed
        int16_t expected;
    };
    // Three times 0.5 is 1.5, beyond full scale, so it must stop at the limit and not wrap around
    // to the other sign. Three times 0.25 / 3 is 0.25, or 8192 of 32768.
    const Case cases[] = {{0.5f, 32767}, {-0.5f, -32768}, {0.25f / 3, 8192}, {-0.25f / 3, -8192}};
    for (const Case& c : cases) {
        // Set up anew for each row: sources still sounding from the first row would cancel those
        // of the second, 1.5 - 1.5 = 0.
        UseDevice(AL_FORMAT_STEREO16);
        for (int i = 0; i < 3; ++i) Play(Constant(c.each, 100), 1.0f, true);
        int16_t out[4] = {};
        ALu_MixData(device, out, 2);
        for (int16_t v : out) EXPECT_NEAR(v, c.expected, 1) << c.each;
    }
}

TEST_F(Mixer, ABufferEndsOneFrameShortAndTheSourceStops) {
    int16_t samples[100];
    for (int i = 0; i < 100; ++i) samples[i] = static_cast<int16_t>(i * 100);
    int32_t buffer = NewBuffer(AL_FORMAT_MONO16, samples, sizeof samples, 48000);
    int32_t s = Play(buffer);
    // Room for far more than the 100 frames, so the count returned is limited by the buffer and
    // not by the request.
    std::vector<float> scratch(1600);
    ALuReader reader = ALu_ChooseReader(1, 2);
    EXPECT_EQ(reader(scratch.data(), 1600, context->FindBuffer(buffer), context->FindSource(s), device), 99);
    EXPECT_FLOAT_EQ(scratch[99], 9900 / 32768.0f);  // written, though not counted
    MixFloat(1600);
    EXPECT_EQ(State(s), AL_STOPPED);
    // Stopping at the end also rewinds the source.
    EXPECT_EQ(context->FindSource(s)->offset, 0u);
    // No reader exists for eight bytes a sample, nor for four channels, and the answer is null in
    // both cases.
    EXPECT_EQ(ALu_ChooseReader(1, 8), nullptr);
    EXPECT_EQ(ALu_ChooseReader(4, 2), nullptr);
}

TEST_F(Mixer, PlayTimeAfterTheLastMixStartsLateInTheBlock) {
    ALu_SetLastMixTime(5000000);
    // The source is played 10 ms after the last mix, which is 480 frames at 48 kHz.
    VLOpenAL_SetTickTime(5000000 + 10000);
    int32_t s = Play(Constant(0.5f, 48000), 1.0f, true);
    auto out = MixFloat(1600);
    EXPECT_EQ(out[2 * 479], 0.0f);
    EXPECT_EQ(out[2 * 480], 0.5f);
    // Of the 1600 frames, 480 pass in silence and 1120 are played. The offset must advance by
    // those 1120 only, or the start of the sound would be skipped; the next full block then brings
    // it to 2720.
    EXPECT_EQ(context->FindSource(s)->startDelayCount, 1120);
    EXPECT_EQ(context->FindSource(s)->offset, 1120u);
    // Once under way, the source fills whole blocks.
    out = MixFloat(1600);
    EXPECT_EQ(out[0], 0.5f);
    EXPECT_EQ(context->FindSource(s)->offset, 2720u);
}

TEST_F(Mixer, LoopingBufferContinuesWithoutAGap) {
    std::vector<float>& ramp = m_blocks.emplace_back(100);
    for (int i = 0; i < 100; ++i) ramp[i] = static_cast<float>(i) / 100;
    int32_t s = Play(NewBuffer(AL_FORMAT_MONO_FLOAT32, ramp.data(), 400, 48000), 1.0f, true);
    alSourcei(s, AL_LOOPING, 1);
    for (int block = 0; block < 2; ++block) {
        // 1650 is no multiple of 100, so the first block ends in mid-buffer at frame 50 and the
        // second must go on from there. Unlike a buffer that ends, a looping one plays its last
        // frame too: 0.99 is followed by 0.
        auto out = MixFloat(1650);
        for (int k = 0; k < 1650; ++k) {
            ASSERT_FLOAT_EQ(out[2 * k], static_cast<float>((k + block * 1650) % 100) / 100) << block << " " << k;
        }
    }
    EXPECT_EQ(State(s), AL_PLAYING);
    // Two blocks make 3300 frames, exactly 33 rounds.
    EXPECT_EQ(context->FindSource(s)->offset, 0u);
}

TEST_F(Mixer, EmptyBuffersEndInsteadOfHangingTheMixer) {
    int32_t empty = 0;
    // A buffer that is generated but never given data has no frames, so looping over it could
    // never fill a block.
    alGenBuffers(1, &empty);
    int32_t looping = Play(empty);
    alSourcei(looping, AL_LOOPING, 1);
    int32_t lone = Play(empty);

    int32_t queued = NewSource();
    int32_t names[2] = {empty, Constant(0.5f, 100)};
    alSourceQueueBuffers(queued, 2, names);
    alSourcei(queued, AL_DIRECT_CHANNELS_VL, 1);
    alSourcePlay(queued);

    // Has to be in place before the mix, or messages written during it would be missed.
    RecordedConsole console(OutputConsole);
    MixFloat(1600);
    EXPECT_EQ(console.text, "");  // nothing to mix is no missing mixing function
    EXPECT_EQ(State(looping), AL_STOPPED);
    EXPECT_EQ(State(lone), AL_STOPPED);
    int32_t processed = 0;
    alGetSourcei(queued, AL_BUFFERS_PROCESSED, &processed);
    EXPECT_GE(processed, 1);
    EXPECT_EQ(context->FindSource(queued)->currentBuffer->name, names[1]);
    // The second buffer has only 100 frames, yet still plays after a block of 1600. The first
    // block therefore did no more than step past the empty buffer, and the sound begins with the
    // next one.
    EXPECT_EQ(State(queued), AL_PLAYING);
    auto block = MixFloat(50);
    EXPECT_EQ(block[0], 0.5f);
}

TEST_F(Mixer, OffsetBeyondTheEndIsResolvedBeforeReading) {
    int32_t s = Play(Constant(0.5f, 100), 1.0f, true);
    // A billion frames into a buffer of 100: reading there would run past the sample data, so the
    // block must be silent and the source stopped.
    alSourcef(s, AL_SAMPLE_OFFSET, 1e9f);
    auto out = MixFloat(16);
    for (float v : out) EXPECT_EQ(v, 0.0f);
    EXPECT_EQ(State(s), AL_STOPPED);
}

TEST_F(Mixer, NoCurrentContextLeavesTheOutputAlone) {
    alcMakeContextCurrent(nullptr);
    // Neither silence nor a likely sample, so a mixer that merely cleared the output would be
    // caught as well.
    std::vector<float> out(8, 3.0f);
    ALu_MixData(device, out.data(), 4);
    ALu_UpdateSources(device, 4);
    for (float v : out) EXPECT_EQ(v, 3.0f);
    alcMakeContextCurrent(context);
}

TEST_F(Mixer, PitchTwoStepsTwoFramesAFrame) {
    int32_t s = Play(Constant(0.5f, 48000));
    alSourcef(s, AL_PITCH, 2.0f);
    // One frame is 16384 units and both rates are equal, so pitch 2 gives 32768, and 1600 output
    // frames use up 3200 source frames.
    EXPECT_EQ(ALu_Step(context->FindSource(s), context->FindSource(s)->currentBuffer, device), 32768u);
    MixFloat(1600);
    EXPECT_EQ(context->FindSource(s)->offset, 3200u);
}

}  // namespace
