// The mixer's source, buffer and listener calls: defaults, ranges and error codes, the queue, and
// what deleting a buffer does to the sources that still use it.
#include <cfloat>

#include "Files/Sound/Mixer/MixTesting.h"
#include "Platform/MemoryManager.h"

namespace {

// The fixture's samples are all zero, because these tests look at state, counts and errors rather
// than at sound. The fixture adds a quick way to make a buffer; the context, sources and mixing
// helpers come from MixTest.
class MixCalls : public MixTest {
protected:
    int16_t samples[200] = {};
    // A mono 16-bit frame takes two bytes, hence frames * 2. The array holds 200 frames, so a
    // larger count would read past its end.
    int32_t Filled(int32_t frames = 100) { return NewBuffer(AL_FORMAT_MONO16, samples, frames * 2, 48000); }
};

// Reads most defaults through the public getters and the listener mask directly from the source,
// since the getters have no parameter for it. The final check confirms that none of the reads
// raised an error.
TEST_F(MixCalls, NewSourceHasItsDefaults) {
    int32_t s = NewSource();
    int32_t i = 0;
    float f = 0;
    alGetSourcei(s, AL_SOURCE_STATE, &i);
    EXPECT_EQ(i, AL_INITIAL);
    alGetSourcef(s, AL_GAIN, &f);
    EXPECT_EQ(f, 1.0f);
    alGetSourcef(s, AL_PITCH, &f);
    EXPECT_EQ(f, 1.0f);
    alGetSourcei(s, AL_DISTANCE_MODEL, &i);
    EXPECT_EQ(i, AL_INVERSE_DISTANCE_CLAMPED);
    alGetSourcei(s, AL_SOURCE_TYPE, &i);
    EXPECT_EQ(i, AL_UNDETERMINED);
    alGetSourcef(s, AL_MAX_DISTANCE, &f);
    EXPECT_EQ(f, FLT_MAX);
    EXPECT_EQ(context->FindSource(s)->listenerMask, 1u);
    EXPECT_EQ(alGetError(), AL_NO_ERROR);
}

TEST_F(MixCalls, SettersCheckRangesAndReportOnce) {
    int32_t s = NewSource();
    float f = 0;
    // Zero is a permitted pitch but is raised to 0.001, while the -1 that follows is refused and
    // must leave that 0.001 in place.
    alSourcef(s, AL_PITCH, 0.0f);
    alGetSourcef(s, AL_PITCH, &f);
    EXPECT_FLOAT_EQ(f, 0.001f);
    alSourcef(s, AL_PITCH, -1.0f);
    EXPECT_EQ(alGetError(), AL_INVALID_VALUE);
    EXPECT_EQ(alGetError(), AL_NO_ERROR);  // read once, then cleared
    alGetSourcef(s, AL_PITCH, &f);
    EXPECT_FLOAT_EQ(f, 0.001f);

    struct Case {
        int32_t parameter;
        float value;
        int32_t error;
    };
    // Each row gives a setter call and the error it should leave. The rows cover values outside a
    // closed range, NaN, permitted end points such as a reference distance of 0, and a vector
    // parameter passed to the single-float call.
    const Case cases[] = {
        {AL_CONE_INNER_ANGLE, 361, AL_INVALID_VALUE},
        {AL_CONE_OUTER_GAIN, 1.5f, AL_INVALID_VALUE},
        {AL_MAX_GAIN, NAN, AL_INVALID_VALUE},
        {AL_DOPPLER_FACTOR, 1.0f, AL_NO_ERROR},
        {AL_GAIN, -0.1f, AL_INVALID_VALUE},
        {AL_SEC_OFFSET, -1, AL_INVALID_VALUE},
        {AL_POSITION, 1, AL_INVALID_ENUM},
        {AL_REFERENCE_DISTANCE, 0, AL_NO_ERROR},
    };
    for (const Case& c : cases) {
        // All rows share one source, and alGetError clears the error after each, so one row cannot
        // hide the result of the next.
        alSourcef(s, c.parameter, c.value);
        EXPECT_EQ(alGetError(), c.error) << std::hex << c.parameter;
    }
    alSourcei(s, AL_LOOPING, 2);
    EXPECT_EQ(alGetError(), AL_INVALID_VALUE);
    alSource3f(s, AL_GAIN, 0, 0, 0);
    EXPECT_EQ(alGetError(), AL_INVALID_ENUM);
    alGetSourcef(s, AL_PITCH, nullptr);
    EXPECT_EQ(alGetError(), AL_INVALID_VALUE);
    alGetSourcef(s + 7, AL_PITCH, &f);
    EXPECT_EQ(alGetError(), AL_INVALID_NAME);
    alSourcef(s + 7, AL_PITCH, -1.0f);  // unknown source: nothing changes, nothing reported
    EXPECT_EQ(alGetError(), AL_NO_ERROR);
}

// Setting a gain changes only the target, so the getter still returns the initial 1. Once a block
// is mixed, the applied gain has caught up and 0.5 is read.
TEST_F(MixCalls, NewGainReadsBackOnlyAfterABlock) {
    int32_t s = NewSource();
    alSourcef(s, AL_GAIN, 0.5f);
    float f = 0;
    alGetSourcef(s, AL_GAIN, &f);
    EXPECT_EQ(f, 1.0f);
    // The source needs a buffer and must be playing, or the mixer would pass it over and the
    // applied gain would never change.
    alSourcei(s, AL_BUFFER, Filled());
    alSourcePlay(s);
    MixFloat(16);
    alGetSourcef(s, AL_GAIN, &f);
    EXPECT_EQ(f, 0.5f);
}

TEST_F(MixCalls, BufferDataChecksSizeFormatAndUse) {
    int32_t b = 0;
    alGenBuffers(1, &b);
    // A stereo 16-bit frame takes four bytes, so five bytes do not make whole frames.
    alBufferData(b, AL_FORMAT_STEREO16, samples, 5, 48000);
    EXPECT_EQ(alGetError(), AL_INVALID_VALUE);
    alBufferData(b, AL_FORMAT_QUAD8, samples, 8, 48000);
    EXPECT_EQ(alGetError(), AL_INVALID_ENUM);
    alBufferData(b, AL_FORMAT_MONO16, samples, 0, 48000);
    EXPECT_EQ(alGetError(), AL_INVALID_VALUE);
    // Eight bytes of stereo 16-bit data make two frames, which the frameCount check below relies
    // on. The getters report the size in bytes and the bits per sample.
    alBufferData(b, AL_FORMAT_STEREO16, samples, 8, 22050);
    EXPECT_EQ(alGetError(), AL_NO_ERROR);
    int32_t v = 0;
    alGetBufferi(b, AL_FREQUENCY, &v);
    EXPECT_EQ(v, 22050);
    alGetBufferi(b, AL_BITS, &v);
    EXPECT_EQ(v, 16);
    alGetBufferi(b, AL_CHANNELS, &v);
    EXPECT_EQ(v, 2);
    alGetBufferi(b, AL_SIZE, &v);
    EXPECT_EQ(v, 8);
    EXPECT_EQ(context->FindBuffer(b)->frameCount, 2);
    alGetBufferi(0, AL_SIZE, &v);
    EXPECT_EQ(alGetError(), AL_INVALID_NAME);

    // A buffer a source still uses cannot be refilled under it.
    int32_t s = NewSource();
    alSourcei(s, AL_BUFFER, b);
    alBufferData(b, AL_FORMAT_MONO16, samples, 8, 48000);
    EXPECT_EQ(alGetError(), AL_INVALID_VALUE);
    // Detaching the buffer from its only user makes it writable again.
    alSourcei(s, AL_BUFFER, 0);
    alBufferData(b, AL_FORMAT_MONO16, samples, 8, 48000);
    EXPECT_EQ(alGetError(), AL_NO_ERROR);
}

TEST_F(MixCalls, BufferOfAPlayingOrPausedSourceCannotChange) {
    int32_t s = NewSource();
    int32_t b = Filled();
    alSourcei(s, AL_BUFFER, b);
    // Both calls have the same signature, so the loop can run the same checks in the playing and
    // then the paused state. The refused change must also leave the buffer attached.
    for (auto enter : {alSourcePlay, alSourcePause}) {
        enter(s);
        alSourcei(s, AL_BUFFER, 0);
        EXPECT_EQ(alGetError(), AL_INVALID_VALUE);
        int32_t has = 0;
        alGetSourcei(s, AL_BUFFER, &has);
        EXPECT_EQ(has, 1);  // 1 or 0, not the buffer's name
    }
    // Once the source is stopped, the same detach that failed twice is accepted.
    alSourceStop(s);
    alSourcei(s, AL_BUFFER, 0);
    EXPECT_EQ(alGetError(), AL_NO_ERROR);
}

// A deleted source cannot be found by name until it is reused. The next creation then takes the
// parked record, and the pitch of 1.5 set before the deletion is still there.
TEST_F(MixCalls, DeletedSourceComesBackWithItsNameAndProperties) {
    int32_t a = NewSource(), b = NewSource();
    alSourcef(a, AL_PITCH, 1.5f);
    alDeleteSources(1, &a);
    EXPECT_EQ(context->FindSource(a), nullptr);
    int32_t again = NewSource();
    EXPECT_EQ(again, a);
    float f = 0;
    alGetSourcef(again, AL_PITCH, &f);
    EXPECT_EQ(f, 1.5f);
    EXPECT_EQ(NewSource(), b + 1);  // names only grow
    // New and reused sources alike are linked at the tail, so the latest one made is found there.
    EXPECT_EQ(context->sourceTail->name, b + 1);
}

// Follows two buffers of 50 frames from queueing to the end of play, checking that unqueueing is
// limited by the processed count.
TEST_F(MixCalls, QueueCountsAndUnqueueLimits) {
    int32_t s = NewSource();
    int32_t buffers[3] = {Filled(50), Filled(50), Filled(50)};
    int32_t names[4] = {buffers[0], 0, buffers[1], buffers[2] + 9};  // 0 and unknown names are skipped
    alSourceQueueBuffers(s, 4, names);
    int32_t queued = 0, processed = 0;
    alGetSourcei(s, AL_BUFFERS_QUEUED, &queued);
    EXPECT_EQ(queued, 2);
    EXPECT_EQ(context->FindSource(s)->currentBuffer->name, buffers[0]);

    int32_t out[2] = {};
    // Nothing has been played yet, so the processed count is 0 and even one buffer is too many to
    // ask for.
    alSourceUnqueueBuffers(s, 1, out);
    EXPECT_EQ(alGetError(), AL_INVALID_VALUE);
    alSourcePlay(s);
    MixFloat(60);  // through the first buffer into the second
    alGetSourcei(s, AL_BUFFERS_PROCESSED, &processed);
    EXPECT_EQ(processed, 1);
    alSourceUnqueueBuffers(s, 1, out);
    EXPECT_EQ(out[0], buffers[0]);
    alGetSourcei(s, AL_BUFFERS_QUEUED, &queued);
    EXPECT_EQ(queued, 1);
    EXPECT_EQ(State(s), AL_PLAYING);
    // The source stood 10 frames into the second buffer, so 60 more run past its 50 frames and
    // nothing is left to play.
    MixFloat(60);
    EXPECT_EQ(State(s), AL_STOPPED);
    // The earlier unqueue brought the processed count back to 0, and the finished second buffer
    // raises it to 1. That buffer stays in the queue until the caller takes it out.
    alGetSourcei(s, AL_BUFFERS_PROCESSED, &processed);
    EXPECT_EQ(processed, 1);
    EXPECT_EQ(context->FindSource(s)->currentBuffer, nullptr);
}

TEST_F(MixCalls, DeletingABufferDetachesItFromEverySource) {
    // Current buffer of a playing source: the source ends instead of reading freed memory.
    int32_t playing = NewSource();
    int32_t lone = Filled();
    alSourcei(playing, AL_BUFFER, lone);
    alSourcePlay(playing);
    alDeleteBuffers(1, &lone);
    EXPECT_FALSE(alIsBuffer(lone));
    int32_t has = 1;
    alGetSourcei(playing, AL_BUFFER, &has);
    EXPECT_EQ(has, 0);
    EXPECT_EQ(State(playing), AL_STOPPED);

    // A queue loses a processed buffer and the current one; the next buffer takes over.
    int32_t queued = NewSource();
    int32_t q[3] = {Filled(50), Filled(50), Filled(50)};
    alSourceQueueBuffers(queued, 3, q);
    alSourcePlay(queued);
    // Leaves the first buffer processed and the source 10 frames into the second, so the deletion
    // below covers both kinds.
    MixFloat(60);
    alDeleteBuffers(2, q);
    int32_t count = 0;
    alGetSourcei(queued, AL_BUFFERS_QUEUED, &count);
    EXPECT_EQ(count, 1);
    alGetSourcei(queued, AL_BUFFERS_PROCESSED, &count);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(context->FindSource(queued)->currentBuffer->name, q[2]);
    EXPECT_EQ(State(queued), AL_PLAYING);
    // The remaining buffer has 50 frames, so a block of 60 is enough to finish it.
    MixFloat(60);
    EXPECT_EQ(State(queued), AL_STOPPED);

    // A deleted source keeps its buffer on the free list; it loses it too.
    int32_t parked = NewSource();
    int32_t kept = Filled();
    alSourcei(parked, AL_BUFFER, kept);
    alDeleteSources(1, &parked);
    alDeleteBuffers(1, &kept);
    // Creating a source brings the parked record back under its old name, which makes its buffer
    // state visible to the getter again.
    EXPECT_EQ(NewSource(), parked);
    alGetSourcei(parked, AL_BUFFER, &has);
    EXPECT_EQ(has, 0);
}

TEST_F(MixCalls, ListenerCalls) {
    // Forward comes first and up second, so forward's z lands in at[2] and up's y in up[1].
    const float orientation[6] = {0, 0, 1, 0, -1, 0};
    alListenerfv(AL_ORIENTATION, orientation);
    EXPECT_EQ(context->listener.at[2], 1.0f);
    EXPECT_EQ(context->listener.up[1], -1.0f);
    const float position[3] = {1, 2, 3};
    alListenerfv(AL_POSITION, position);
    EXPECT_EQ(context->listener.position[2], 3.0f);
    alListenerf(AL_GAIN, -1.0f);
    EXPECT_EQ(alGetError(), AL_INVALID_VALUE);
    // Pitch belongs to sources and direction does too; the listener has neither, so both calls
    // report an unknown parameter.
    alListenerf(AL_PITCH, 1.0f);
    EXPECT_EQ(alGetError(), AL_INVALID_ENUM);
    alListener3f(AL_DIRECTION, 0, 0, 0);
    EXPECT_EQ(alGetError(), AL_INVALID_ENUM);
    alDistanceModel(0xD007);
    EXPECT_EQ(alGetError(), AL_INVALID_VALUE);
    alDistanceModel(AL_NONE);
    EXPECT_EQ(alGetError(), AL_NO_ERROR);
}

TEST_F(MixCalls, ExtensionsAndPlay) {
    int32_t s = NewSource();
    int32_t b = Filled();
    VLOpenAL_SetBufferName(b, "footstep");
    EXPECT_STREQ(context->FindBuffer(b)->Label(), "footstep");
    EXPECT_STREQ(context->FindBuffer(Filled())->Label(), "test");
    // Set before the play call, because alSourcePlay copies the mask into the source at that
    // moment.
    VLOpenAL_SetPlayListenerMask(4);
    alSourcei(s, AL_BUFFER, b);
    // Fixes the clock so that the play time recorded by alSourcePlay can be compared exactly.
    VLOpenAL_SetTickTime(123456);
    alSourcePlay(s);
    MixSource* source = context->FindSource(s);
    EXPECT_EQ(source->listenerMask, 4u);
    EXPECT_EQ(source->playTime, 123456);
    // The device's mask shares no bit: the source is not mixed and does not move.
    auto out = MixFloat(10);
    (void)out;
    // The mixer clears this flag when it first mixes the source, so a value of 1 shows that the
    // source was left out of the block.
    EXPECT_EQ(source->justStarted, 1);

    // A buffer handed over is freed with it.
    void* owned = MemoryManager::Alloc(4, __FILE__, __LINE__, true);
    int32_t ownedBuffer = NewBuffer(AL_FORMAT_MONO16, owned, 4, 48000);
    VLOpenAL_SetBufferOwnsData(ownedBuffer);
    alDeleteBuffers(1, &ownedBuffer);
    EXPECT_FALSE(alIsBuffer(ownedBuffer));
}

TEST_F(MixCalls, OffsetsFollowTheStateAndTheBuffer) {
    int32_t s = NewSource();
    int32_t b = NewBuffer(AL_FORMAT_MONO16, samples, 200, 100);  // 100 frames at 100 Hz
    alSourcei(s, AL_BUFFER, b);
    alSourcef(s, AL_SAMPLE_OFFSET, 50);
    int32_t v = 1;
    alGetSourcei(s, AL_SAMPLE_OFFSET, &v);
    EXPECT_EQ(v, 0);  // not playing
    // Pausing makes the offset that was set earlier readable, which shows that it had been stored
    // although the getter returned 0.
    alSourcePause(s);
    float seconds = 0;
    alGetSourcef(s, AL_SEC_OFFSET, &seconds);
    EXPECT_FLOAT_EQ(seconds, 0.5f);
    alSourcef(s, AL_SEC_OFFSET, 0.25f);
    alGetSourcei(s, AL_SAMPLE_OFFSET, &v);
    EXPECT_EQ(v, 25);
    alSourcePlay(s);  // from pause: keeps its place
    alGetSourcei(s, AL_SAMPLE_OFFSET, &v);
    EXPECT_EQ(v, 25);
    alSourcePlay(s);  // replaying restarts
    alGetSourcei(s, AL_SAMPLE_OFFSET, &v);
    EXPECT_EQ(v, 0);
}

}  // namespace
