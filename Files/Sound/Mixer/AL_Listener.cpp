// The listener entry points.
#include "Files/Sound/Mixer/MixTypes.h"

// Stores a position or velocity in the context's listener, where the mixer reads it when it
// computes the gains of a block. The components are not checked. Another parameter, such as
// AL_DIRECTION, raises AL_INVALID_ENUM and changes nothing.
void alListener3f(int32_t parameter, float x, float y, float z) {
    MixContextLock lock;
    if (!lock.context) return;
    MixListener& listener = lock.context->listener;
    float* vector = parameter == AL_POSITION   ? listener.position
                    : parameter == AL_VELOCITY ? listener.velocity
                                               : nullptr;
    if (!vector) {
        Mix_SetError(AL_INVALID_ENUM);
        return;
    }
    vector[0] = x;
    vector[1] = y;
    vector[2] = z;
}

void alListenerf(int32_t parameter, float value) {
    MixContextLock lock;
    if (!lock.context) return;
    if (parameter != AL_GAIN) {
        Mix_SetError(AL_INVALID_ENUM);
        return;
    }
    // Written as a negation so that NaN, for which the comparison is false, is refused along with
    // negative gains.
    if (!(value >= 0)) {
        Mix_SetError(AL_INVALID_VALUE);
        return;
    }
    lock.context->listener.gain = value;
}

void alListenerfv(int32_t parameter, const float* values) {
    MixContextLock lock;  // re-entered by the calls below
    if (!lock.context) return;
    switch (parameter) {
        case AL_POSITION:
        case AL_VELOCITY: alListener3f(parameter, values[0], values[1], values[2]); return;
        case AL_GAIN: alListenerf(parameter, values[0]); return;
        case AL_ORIENTATION: {
            MixListener& listener = lock.context->listener;
            // The six floats hold the forward vector first and the up vector second: {0, 0, 1, 0,
            // -1, 0} gives at (0, 0, 1) and up (0, -1, 0). Lengths do not matter, since the mixer
            // normalises its own copies.
            for (int i = 0; i < 3; ++i) {
                listener.at[i] = values[i];
                listener.up[i] = values[3 + i];
            }
            return;
        }
        default: Mix_SetError(AL_INVALID_ENUM);
    }
}
