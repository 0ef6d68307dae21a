// The software mixer. Everything is computed in 32-bit floats; positions are whole frames plus a
// 14-bit fraction; gains ramp across a block so that changes do not click.
#include "Files/Sound/Mixer/ALu.h"

#include <atomic>
#include <cmath>
#include <cstring>
#include <vector>

#include "Files/Base/Console.h"
#include "Platform/MemoryManager.h"
#include "Platform/Timing.h"

namespace {

// A gain step per frame no larger than this counts as no change, and the gain is then held for the
// whole run.
constexpr float kRampThreshold = 1.1920929e-7f;
// A held gain at or below this, which is 60 dB under full level, is skipped without touching the
// output. Ramps are not subject to it, so a fade out runs down to its end.
constexpr float kSilentGain = 0.001f;

// Work buffers of the device thread; they only grow, so steady playback allocates nothing.
struct MixerState {
    float* accumulation = nullptr;
    size_t accumulationBytes = 0;
    float* scratch = nullptr;
    size_t scratchBytes = 0;
    // Rebuilt for each block. The pointers are used only while ALu_MixData holds the context lock.
    std::vector<MixSource*> playing;
};

MixerState& State() {
    static MixerState state;
    return state;
}

// Atomic because ALu_LastMixTime and ALu_SetLastMixTime reach it without taking the context lock.
std::atomic<int64_t> g_lastMixTime{0};

// The old content is dropped, not copied, so callers fill the block afresh. If the allocation
// fails, the capacity becomes 0 and the next call tries again.
void EnsureCapacity(float** block, size_t* capacity, size_t bytes) {
    if (*block && *capacity >= bytes) return;
    MemoryManager::Free(*block);
    *block = static_cast<float*>(MemoryManager::Alloc(bytes, __FILE__, __LINE__, false));
    *capacity = *block ? bytes : 0;
}

float Dot(const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

void Normalise(float* v) {
    float length = std::sqrt(Dot(v, v));
    // A zero vector stays zero instead of becoming NaN, which would spread into the gains.
    if (length > 0) {
        v[0] /= length;
        v[1] /= length;
        v[2] /= length;
    }
}

void Cross(const float* a, const float* b, float* out) {
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

// Into listener space: x to the right, y up, z behind the listener.
void ToListenerSpace(const float* v, const float* right, const float* up, const float* at, float* out) {
    // All three products are formed before out is written, so out may be the same array as v.
    // Forward is negated: a source 5 units straight ahead ends up with z = -5.
    float x = Dot(v, right), y = Dot(v, up), z = -Dot(v, at);
    out[0] = x;
    out[1] = y;
    out[2] = z;
}

// Returns the gain for a distance before the cone and the gain limits are applied. Settings that
// would lead to a division by zero give 1, meaning no attenuation.
float Attenuation(const MixSource* source, float distance) {
    float reference = source->referenceDistance;
    float maximum = source->maxDistance;
    float rolloff = source->rolloffFactor;
    int32_t model = source->distanceModel;
    bool clamped = model == AL_INVERSE_DISTANCE_CLAMPED || model == AL_LINEAR_DISTANCE_CLAMPED ||
                   model == AL_EXPONENT_DISTANCE_CLAMPED;
    if (clamped) {
        if (reference > maximum) return 1.0f;
        // With a reference of 2 and a maximum of 10, a distance of 1 is treated as 2 and a
        // distance of 50 as 10.
        distance = std::fmin(std::fmax(distance, reference), maximum);
    }
    switch (model) {
        case AL_INVERSE_DISTANCE:
        case AL_INVERSE_DISTANCE_CLAMPED: {
            // With a reference of 1 and a rolloff of 1, a distance of 4 gives 1 / (1 + 3) = 0.25.
            float denominator = reference + rolloff * (distance - reference);
            return reference > 0 && denominator > 0 ? reference / denominator : 1.0f;
        }
        case AL_LINEAR_DISTANCE:
        case AL_LINEAR_DISTANCE_CLAMPED:
            if (maximum == reference) return 1.0f;
            // With a reference of 1, a maximum of 11 and a rolloff of 1, a distance of 6 gives 1 -
            // 5 / 10 = 0.5. Stopping at the maximum here keeps the unclamped model from falling
            // further beyond it.
            return 1.0f - rolloff * (std::fmin(distance, maximum) - reference) / (maximum - reference);
        case AL_EXPONENT_DISTANCE:
        case AL_EXPONENT_DISTANCE_CLAMPED:
            // With a reference of 1 and a rolloff of 2, a distance of 4 gives 4 to the power of
            // -2, or 0.0625.
            return distance > 0 && reference > 0 ? std::pow(distance / reference, -rolloff) : 1.0f;
        default: return 1.0f;
    }
}

// Keeps a speed below the limit at which the Doppler denominator reaches zero. At a limit of 340,
// a speed of 400 becomes 339 and one of -400 becomes -339.
float ClampVelocity(float v, float limit) {
    if (v >= limit) return limit - 1;
    if (v <= -limit) return 1 - limit;
    return v;
}

// Sample conversions to -1..1. Loads go through memcpy: a sample need not be aligned in an image.
template <typename T>
float Sample(const uint8_t* at);
// Unsigned bytes are centred on 128: 0 gives -1, 128 gives 0 and 255 gives about 0.992.
template <>
float Sample<uint8_t>(const uint8_t* at) {
    return (static_cast<float>(*at) - 128.0f) * (1.0f / 128.0f);
}
// Dividing by 32768 maps -32768 to exactly -1, while the largest value, 32767, stays just below 1.
template <>
float Sample<int16_t>(const uint8_t* at) {
    int16_t v;
    std::memcpy(&v, at, sizeof v);
    return static_cast<float>(v) * (1.0f / 32768.0f);
}
template <>
float Sample<float>(const uint8_t* at) {
    float v;
    std::memcpy(&v, at, sizeof v);
    return v;
}

// Brings a position at or past the end of its buffer to where playback goes on: the loop start
// of a looping source, or the next queued buffer. False when the source has nothing more to play
// (the end of its last buffer, an empty looping buffer, or a next buffer of another format,
// which this reader cannot read).
bool SettlePosition(MixBuffer*& buffer, uint64_t& frame, bool looping) {
    // Repeats because the following buffers may be empty or shorter than the distance still to go.
    while (frame >= static_cast<uint64_t>(buffer->frameCount)) {
        if (looping) {
            int64_t span = buffer->frameCount - buffer->loopStart;
            if (span <= 0) return false;
            // The remainder handles a step longer than the loop. With a loop start of 20 and 100
            // frames, frame 190 is 90 past the end, and 90 modulo the span of 80 leaves 10, so
            // reading goes on at frame 30.
            frame =
                static_cast<uint64_t>(buffer->loopStart) + (frame - buffer->frameCount) % static_cast<uint64_t>(span);
            return true;
        }
        MixBuffer* next = buffer->queueNext;
        if (!next || next->format != buffer->format) return false;
        // What was overshot carries into the next buffer: frame 60 of a 50-frame buffer becomes
        // frame 10 when the next one's loop start is 0.
        frame = static_cast<uint64_t>(next->loopStart) + (frame - buffer->frameCount);
        buffer = next;
    }
    return true;
}

template <int Channels, typename T>
int32_t ReadFrames(float* out, int32_t count, MixBuffer* buffer, MixSource* source, ALCdevice_struct* device) {
    // Taken once, from the buffer that is current at the start, and kept for the whole block even
    // when reading crosses into another buffer.
    uint32_t step = ALu_Step(source, buffer, device);
    bool looping = source->looping != 0;
    // The position is followed in local copies and never written back to the source.
    // ALu_UpdateSources does the real advance and the queue bookkeeping, so reading a block leaves
    // the source where it was.
    uint64_t frame = source->offset;
    uint32_t fraction = source->fraction;
    if (!SettlePosition(buffer, frame, looping)) return 0;
    constexpr size_t kFrameBytes = Channels * sizeof(T);
    for (int32_t i = 0; i < count; ++i) {
        // Each output sample blends two neighbouring frames. After the last frame, a looping
        // source blends towards its loop start, so the seam stays smooth, and any other source
        // holds its last frame.
        uint64_t second = frame + 1;
        if (second >= static_cast<uint64_t>(buffer->frameCount)) {
            second = looping ? static_cast<uint64_t>(buffer->loopStart) + (second - buffer->frameCount) : frame;
        }
        const uint8_t* first = buffer->data + frame * kFrameBytes;
        const uint8_t* next = buffer->data + second * kFrameBytes;
        // The fraction is how far the position lies past the first frame: 4096 out of 16384 gives
        // t = 0.25, a blend of three quarters of the first frame and one quarter of the second.
        float t = static_cast<float>(fraction) * (1.0f / kFractionOne);
        for (int c = 0; c < Channels; ++c) {
            out[i * Channels + c] = (1.0f - t) * Sample<T>(first + c * sizeof(T)) + t * Sample<T>(next + c * sizeof(T));
        }
        // The step is added to the fraction alone. The bits above the fraction are then whole
        // frames to move on, and the mask keeps the remainder, so no rounding error builds up over
        // the block.
        fraction += step;
        frame += fraction >> kFractionBits;
        fraction &= kFractionOne - 1;
        // Returns how many frames were produced before the source ran out, counting the one just
        // written only when i has moved past it. The caller mixes no more than this count.
        if (frame >= static_cast<uint64_t>(buffer->frameCount) && !SettlePosition(buffer, frame, looping)) return i;
    }
    return count;
}

int32_t ALu_MixMono8(float* s, int32_t n, MixBuffer* b, MixSource* src, ALCdevice_struct* d) {
    return ReadFrames<1, uint8_t>(s, n, b, src, d);
}
int32_t ALu_MixMono16(float* s, int32_t n, MixBuffer* b, MixSource* src, ALCdevice_struct* d) {
    return ReadFrames<1, int16_t>(s, n, b, src, d);
}
int32_t ALu_MixMonoFloat(float* s, int32_t n, MixBuffer* b, MixSource* src, ALCdevice_struct* d) {
    return ReadFrames<1, float>(s, n, b, src, d);
}
int32_t ALu_MixStereo8(float* s, int32_t n, MixBuffer* b, MixSource* src, ALCdevice_struct* d) {
    return ReadFrames<2, uint8_t>(s, n, b, src, d);
}
int32_t ALu_MixStereo16(float* s, int32_t n, MixBuffer* b, MixSource* src, ALCdevice_struct* d) {
    return ReadFrames<2, int16_t>(s, n, b, src, d);
}
int32_t ALu_MixStereoFloat(float* s, int32_t n, MixBuffer* b, MixSource* src, ALCdevice_struct* d) {
    return ReadFrames<2, float>(s, n, b, src, d);
}

// The samples argument counts single values, frames times channels. Four-byte output is copied
// without clipping; a size other than 4 or 2 writes nothing.
void WriteOutput(const float* mixed, size_t samples, int32_t bytesPerSample, void* output) {
    if (bytesPerSample == 4) {
        std::memcpy(output, mixed, samples * sizeof(float));
    } else if (bytesPerSample == 2) {
        auto* out = static_cast<int16_t*>(output);
        for (size_t i = 0; i < samples; ++i) {
            // Full scale 1.0 becomes 32768, one more than a 16-bit value can hold, so it is
            // clipped to 32767. The clip has to come before the cast, since converting a float
            // outside the target's range is undefined.
            float v = mixed[i] * 32768.0f;
            v = v > 32767.0f ? 32767.0f : (v < -32768.0f ? -32768.0f : v);
            out[i] = static_cast<int16_t>(v);
        }
    }
}

}  // namespace

// Rows are chosen by channel count and columns by sample size. Null means that no reader handles
// the combination, such as three-byte samples or four channels; ALu_MixData then logs it and
// leaves the source out.
ALuReader ALu_ChooseReader(int32_t channels, int32_t bytesPerSample) {
    static const ALuReader kReaders[2][3] = {
        {ALu_MixMono8, ALu_MixMono16, ALu_MixMonoFloat},
        {ALu_MixStereo8, ALu_MixStereo16, ALu_MixStereoFloat},
    };
    int column = bytesPerSample == 1 ? 0 : bytesPerSample == 2 ? 1 : bytesPerSample == 4 ? 2 : -1;
    if (channels < 1 || channels > 2 || column < 0) return nullptr;
    return kReaders[channels - 1][column];
}

// The number of buffer frames to move per output frame, in fixed point. A 24000 Hz buffer on a
// 48000 Hz device at pitch 1 gives 0.5 * 16384 = 8192. Reading and advancing both take their step
// from here, so that they agree.
uint32_t ALu_Step(const MixSource* source, const MixBuffer* buffer, const ALCdevice_struct* device) {
    float step = source->pitchFactor * source->pitch * static_cast<float>(buffer->frequency) /
                 static_cast<float>(device->frequency) * static_cast<float>(kFractionOne);
    // The negated test catches NaN as well as zero and negative values; a step of 0 leaves the
    // position where it is.
    if (!(step > 0)) return 0;
    // 4294967040 is the largest float below 2^32. Anything from there up is pinned, because a
    // larger float would not fit in the cast.
    return step >= 4294967040.0f ? UINT32_MAX : static_cast<uint32_t>(step);
}

// The share of one stereo source channel that goes to one output. Left and right feed their own
// sides in full, while outputs 2 and 3 of the larger layouts, like a mono output, take half of
// each channel and so carry the average.
float ALu_StereoSpread(int32_t outputChannels, int32_t sourceChannel, int32_t outputChannel) {
    // Seven outputs (6.1) have no rule of their own: they spread as 5.1, whose channels they share.
    if (outputChannels == 7) outputChannels = 6;
    int j = outputChannel;
    bool left = sourceChannel == 0;
    switch (outputChannels) {
        case 1: return 0.5f;
        case 2: return j == (left ? 0 : 1) ? 1.0f : 0.0f;
        case 4: return (left ? (j == 0 || j == 2) : (j == 1 || j == 3)) ? 1.0f : 0.0f;
        case 6:
            if (j == 2 || j == 3) return 0.5f;
            return (left ? (j == 0 || j == 4) : (j == 1 || j == 5)) ? 1.0f : 0.0f;
        case 8:
            if (j == 2 || j == 3) return 0.5f;
            return (left ? (j == 0 || j == 4 || j == 6) : (j == 1 || j == 5 || j == 7)) ? 1.0f : 0.0f;
        default: return 0.0f;
    }
}

// Adds one source to the interleaved output, a source channel and an output at a time. Mono
// samples go to all outputs and are placed by the gains alone; stereo channels are divided by
// ALu_StereoSpread as well. It adds to the destination, so the caller must clear that first.
void ALu_AccumulateGains(int32_t sourceChannels, const float* samples, int32_t outputChannels, float* destination,
                         const float* previous, const float* next, int32_t rampLength, int32_t firstFrame,
                         int32_t frames) {
    for (int32_t i = 0; i < sourceChannels; ++i) {
        for (int32_t j = 0; j < outputChannels; ++j) {
            float factor = sourceChannels == 1   ? 1.0f
                           : sourceChannels == 2 ? ALu_StereoSpread(outputChannels, i, j)
                                                 : 0.0f;
            float gain = previous[j] * factor;
            // Going from 0.2 to 0.6 over 4 frames gives a step of 0.1 and the gains 0.2, 0.3, 0.4
            // and 0.5. The next block then starts at 0.6. A ramp length of 0 holds the previous
            // gain.
            float step = rampLength > 0 ? (next[j] * factor - gain) / static_cast<float>(rampLength) : 0.0f;
            float* out = destination + static_cast<size_t>(firstFrame) * outputChannels + j;
            const float* in = samples + i;
            if (std::fabs(step) > kRampThreshold) {
                // A ramping channel is mixed for at most rampLength frames. ALu_MixData passes a
                // length no shorter than the frame count, so its ramps cover all the frames that
                // were read.
                int32_t ramped = rampLength < frames ? rampLength : frames;
                for (int32_t k = 0; k < ramped; ++k) {
                    out[static_cast<size_t>(k) * outputChannels] += in[static_cast<size_t>(k) * sourceChannels] * gain;
                    gain += step;
                }
            } else if (std::fabs(gain) > kSilentGain) {
                for (int32_t k = 0; k < frames; ++k) {
                    out[static_cast<size_t>(k) * outputChannels] += in[static_cast<size_t>(k) * sourceChannels] * gain;
                }
            }
        }
    }
}

// Computes the gain per output channel and the Doppler factor for one source, writing only to
// gains and pitchFactor. That lets ALu_MixData call it twice for a source that has just started,
// once for the previous gains and once for the new ones.
void ALu_CalcSourceGains(MixSource* source, MixContext* context, ALCdevice_struct* device, float gain0, float* gains,
                         float* pitchFactor) {
    const MixListener& listener = context->listener;
    float position[3], velocity[3], direction[3], listenerVelocity[3] = {0, 0, 0};
    // The vectors of a relative source are already in listener space, and listenerVelocity stays
    // zero, so the listener's own movement does not affect its pitch.
    if (source->relative) {
        std::memcpy(position, source->position, sizeof position);
        std::memcpy(velocity, source->velocity, sizeof velocity);
        std::memcpy(direction, source->direction, sizeof direction);
    } else {
        float at[3] = {listener.at[0], listener.at[1], listener.at[2]};
        float up[3] = {listener.up[0], listener.up[1], listener.up[2]};
        Normalise(at);
        Normalise(up);
        float right[3];
        // Forward (0, 0, -1) and up (0, 1, 0) give right (1, 0, 0). Right is normalised afterwards
        // because the cross product is shorter than 1 when the two are not at right angles.
        Cross(at, up, right);
        Normalise(right);
        float relative[3] = {source->position[0] - listener.position[0], source->position[1] - listener.position[1],
                             source->position[2] - listener.position[2]};
        ToListenerSpace(relative, right, up, at, position);
        ToListenerSpace(source->velocity, right, up, at, velocity);
        ToListenerSpace(source->direction, right, up, at, direction);
        ToListenerSpace(listener.velocity, right, up, at, listenerVelocity);
    }

    float distance = std::sqrt(Dot(position, position));
    float toListener[3] = {0, 0, 0};
    // A source exactly at the listener has no direction to it, so toListener stays zero and the
    // division is avoided.
    if (distance > 0) {
        for (int i = 0; i < 3; ++i) toListener[i] = -position[i] / distance;
    }
    float attenuation = Attenuation(source, distance);

    Normalise(direction);
    // Rounding can push the product slightly beyond 1, where acos would return NaN, so it is
    // clamped first.
    float cosine = std::fmax(-1.0f, std::fmin(1.0f, Dot(toListener, direction)));
    float angle = std::acos(cosine) * 180.0f / 3.1415927f;
    float inner = source->coneInnerAngle, outer = source->coneOuterAngle;
    float cone = 1.0f;
    if (angle >= inner && angle <= outer) {
        // Between the two angles the gain moves in a line from 1 to the outer gain. With angles of
        // 60 and 120 and an outer gain of 0.2, an angle of 90 gives 1 - 0.8 * 30 / 60 = 0.6. Equal
        // angles skip the division and leave the gain at 1.
        if (outer > inner) cone = 1.0f + (source->coneOuterGain - 1.0f) * (angle - inner) / (outer - inner);
    } else if (angle > outer) {
        cone = source->coneOuterGain;
    }

    // The limits apply to the source before the listener's gain, with the minimum last, so it wins
    // if it exceeds the maximum. The listener's gain can still take the result below the source's
    // minimum.
    float gain = std::fmin(attenuation * gain0 * cone, source->maxGain);
    gain = std::fmax(gain, source->minGain) * listener.gain;

    // Clears the entire array first, because the caller copies all of it into previousGains,
    // including channels the device does not have.
    for (int k = 0; k < kMaxOutputChannels; ++k) gains[k] = 0.0f;
    int32_t channels = device->channelCount < kMaxOutputChannels ? device->channelCount : kMaxOutputChannels;
    // A direct source keeps its distance, cone and gain limits but skips panning and Doppler. The
    // same gain goes to each channel, and for stereo sources ALu_StereoSpread then separates left
    // from right.
    if (source->direct) {
        *pitchFactor = 1.0f;
        for (int32_t k = 0; k < channels; ++k) gains[k] = gain;
        return;
    }

    float doppler = source->dopplerFactor * context->dopplerFactor;
    // Handled apart because the limit below divides by this factor.
    if (doppler == 0) {
        *pitchFactor = 1.0f;
    } else {
        float speed = context->speedOfSound * context->dopplerVelocity;
        float limit = speed / doppler;
        // Speeds are measured along the line from source to listener, so a source coming closer
        // counts as positive. At a sound speed of 340 and a factor of 1, a source approaching a
        // still listener at 34 gives 340 / 306, or about 1.11.
        float vs = ClampVelocity(Dot(velocity, toListener), limit);
        float vl = ClampVelocity(Dot(listenerVelocity, toListener), limit);
        *pitchFactor = (speed - vl * doppler) / (speed - vs * doppler);
    }

    // Dividing by at least the reference distance keeps a nearby source's x and z small. It then
    // sounds less directional, instead of jumping from one side to the other as it passes the
    // listener.
    float scale = std::fmax(distance, source->referenceDistance);
    float x = position[0], z = position[2];
    if (scale > 0) {
        x /= scale;
        z /= scale;
    }
    float re = -z, im = x;
    int32_t lutPosition = 0;
    float sum = std::fabs(re) + std::fabs(im);
    if (sum > 0) {
        // Turns the direction into a table index without trigonometry. Ahead gives 0, right 128,
        // behind 256 and left 384; halfway between ahead and right gives 64. The index is worked
        // out for the front right quarter and then mirrored by the two tests below.
        lutPosition = static_cast<int32_t>(std::fabs(im) * 128.0f / sum + 0.5f);
        if (re < 0) lutPosition = 256 - lutPosition;
        if (im < 0) lutPosition = 512 - lutPosition;
        lutPosition %= kPanningPositions;
    }
    // The horizontal share is panned and the rest is spread evenly. A source directly overhead has
    // a share of 0, and on two channels each then gets 1 / sqrt(2), or about 0.707 of the gain.
    float directShare = std::sqrt(x * x + z * z);
    float ambient = 1.0f / std::sqrt(static_cast<float>(channels)) * (1.0f - directShare);
    for (int32_t k = 0; k < channels; ++k) {
        int32_t speaker = device->speakers[k];
        // The low-frequency channel takes the full gain, since it has no direction to pan to.
        if (speaker == kSpeakerLowFrequency) {
            gains[k] = gain;
        } else if (speaker >= 0 && speaker < kMaxOutputChannels) {
            gains[k] = (device->panning[lutPosition][speaker] * directShare + ambient) * gain;
        }
    }
}

// Mixes one block: collects the playing sources, reads each into the scratch buffer, adds it to
// the accumulation buffer with ramped gains and converts the sum to the device's format. Positions
// do not move here; ALu_UpdateSources has to follow with the same frame count.
void ALu_MixData(ALCdevice_struct* device, void* output, int32_t frames) {
    MixContextLock lock;
    MixContext* context = lock.context;
    if (!context || frames <= 0) return;
    MixerState& state = State();

    // The sources are collected before any mixing, because the scratch buffer must be sized for
    // the widest of them.
    state.playing.clear();
    int32_t widest = 1;
    for (MixSource* source = context->sourceHead; source; source = source->next) {
        if (source->state != AL_PLAYING || !source->currentBuffer || !(source->listenerMask & device->listenerMask))
            continue;
        // An empty buffer has nothing to mix; the position step moves the source past it.
        if (source->currentBuffer->frameCount == 0) continue;
        state.playing.push_back(source);
        int32_t channels = Format_ChannelCount(source->currentBuffer->format);
        if (channels > widest) widest = channels;
    }

    int32_t outputChannels = Format_ChannelCount(device->format);
    int32_t bytesPerSample = Format_BytesPerSample(device->format);
    size_t samples = static_cast<size_t>(frames) * outputChannels;
    EnsureCapacity(&state.accumulation, &state.accumulationBytes, samples * sizeof(float));
    EnsureCapacity(&state.scratch, &state.scratchBytes, static_cast<size_t>(frames) * widest * sizeof(float));
    // Without its work buffers the block is abandoned before anything is written to output.
    if (!state.accumulation || !state.scratch) return;
    // Sources are added on top of each other, so the sum must start at zero. With nothing playing,
    // this is also what makes the output silent.
    std::memset(state.accumulation, 0, samples * sizeof(float));

    int64_t lastMix = g_lastMixTime.load();
    for (MixSource* source : state.playing) {
        MixBuffer* buffer = source->currentBuffer;
        float* destination = state.accumulation;
        int32_t toMix = frames;
        source->startDelayCount = 0;
        // Only a source at its very start can be late, and before the first block there is no time
        // to measure from. A play time earlier than the last mix gives a delay of zero or less,
        // and the source then fills the whole block.
        if (source->offset == 0 && lastMix > 0) {
            // Late start: the source was played partway through the time this block covers.
            int64_t delay = (source->playTime - lastMix) * buffer->frequency / 1000000;
            if (delay > 0 && delay < frames) {
                // With a 48000 Hz buffer played 5000 microseconds after the last mix, the delay is
                // 240. In a block of 480 frames the source starts at frame 240 and mixes the
                // remaining 240.
                destination += static_cast<size_t>(delay) * outputChannels;
                toMix = frames - static_cast<int32_t>(delay);
                // Holds the number of frames mixed, not the delay, so that ALu_UpdateSources
                // advances the source by just those frames.
                source->startDelayCount = toMix;
            }
        }
        bool justStarted = source->justStarted != 0;
        if (justStarted) {
            // The first block starts at its final gains instead of ramping from stale ones.
            source->appliedGain = source->targetGain;
            ALu_CalcSourceGains(source, context, device, source->targetGain, source->previousGains,
                                &source->previousPitchFactor);
            source->justStarted = 0;
        }
        float gains[kMaxOutputChannels];
        float pitchFactor = 1.0f;
        ALu_CalcSourceGains(source, context, device, source->targetGain, gains, &pitchFactor);

        int32_t channels = Format_ChannelCount(buffer->format);
        int32_t bytes = Format_BytesPerSample(buffer->format);
        ALuReader reader = ALu_ChooseReader(channels, bytes);
        if (!reader) {
            OutputConsole->Output("no mixing function for %d source channels %d source bytes\n", channels, bytes);
            continue;
        }
        // Must be stored before the reader runs, because ALu_Step takes the factor from the
        // source.
        source->pitchFactor = pitchFactor;
        int32_t produced = reader(state.scratch, toMix, buffer, source, device);
        // A source that has just started gets a ramp length of 0, which holds the gains computed
        // for it above. If the reader ran out early, only the frames it produced are added and the
        // rest of the block stays as it was.
        ALu_AccumulateGains(channels, state.scratch, outputChannels, destination, source->previousGains, gains,
                            justStarted ? 0 : toMix, 0, produced < toMix ? produced : toMix);
        // The gains reached here are where the next block's ramp begins, which is what joins the
        // blocks without a step.
        std::memcpy(source->previousGains, gains, sizeof gains);
        source->previousPitchFactor = pitchFactor;
        source->appliedGain = source->targetGain;
    }

    WriteOutput(state.accumulation, samples, bytesPerSample, output);
    // Stored after the block is written; the next block measures late starts from this moment.
    g_lastMixTime.store(Timing_Time());
}

// Advances the playing sources by the block just mixed and moves their queues on. It must run
// after ALu_MixData, which leaves startDelayCount and the pitch factor this depends on.
void ALu_UpdateSources(ALCdevice_struct* device, int32_t frames) {
    MixContextLock lock;
    MixContext* context = lock.context;
    if (!context) return;
    for (MixSource* source = context->sourceHead; source; source = source->next) {
        MixBuffer* buffer = source->currentBuffer;
        if (source->state != AL_PLAYING || !buffer) continue;
        int32_t advance = source->startDelayCount > 0 ? source->startDelayCount : frames;
        // Widened to 64 bits because a large step times a whole block can exceed 32 bits. A step
        // of 8192 over 480 frames is 3932160, and shifting out the 14 fraction bits gives 240
        // frames.
        uint64_t fraction = source->fraction + static_cast<uint64_t>(ALu_Step(source, buffer, device)) * advance;
        uint64_t offset = source->offset + (fraction >> kFractionBits);
        source->fraction = static_cast<uint32_t>(fraction & (kFractionOne - 1));
        while (buffer && offset >= static_cast<uint64_t>(buffer->frameCount)) {
            int64_t span = buffer->frameCount - buffer->loopStart;
            // A looping source stays in its current buffer, so its queue does not move on and
            // nothing is counted as processed.
            if (source->looping && span > 0) {
                offset = static_cast<uint64_t>(buffer->loopStart) +
                         (offset - buffer->frameCount) % static_cast<uint64_t>(span);
            } else if (!source->looping && source->queueHead) {
                // An empty buffer counts as played through too, so a queue always moves on.
                offset -= static_cast<uint64_t>(buffer->frameCount);
                // A finished buffer is only counted here. It stays in the queue until
                // alSourceUnqueueBuffers removes it.
                ++source->buffersProcessed;
                buffer = buffer->queueNext;
                source->SetCurrentBuffer(buffer);
                // The queue has run out. The source stops without a current buffer, and the
                // cleared offset together with the null buffer ends the loop.
                if (!buffer) {
                    offset = 0;
                    source->state = AL_STOPPED;
                }
            } else {
                // The end of a lone buffer, or an empty one that a looping source can never leave.
                offset = 0;
                source->state = AL_STOPPED;
                break;
            }
        }
        source->offset = static_cast<uint32_t>(offset);
    }
}

int64_t ALu_LastMixTime() { return g_lastMixTime.load(); }
void ALu_SetLastMixTime(int64_t microseconds) { g_lastMixTime.store(microseconds); }

// Returns the mixer to its initial state. It takes no lock, so it must not run while a block is
// being mixed, since ALu_MixData writes to these buffers.
void ALu_Reset() {
    MixerState& state = State();
    MemoryManager::Free(state.accumulation);
    MemoryManager::Free(state.scratch);
    state.accumulation = state.scratch = nullptr;
    // The capacities are cleared along with the pointers, so the next block allocates its buffers
    // again.
    state.accumulationBytes = state.scratchBytes = 0;
    state.playing.clear();
    g_lastMixTime.store(0);
}
