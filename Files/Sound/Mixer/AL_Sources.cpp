// The source entry points: creation and reuse, properties, play state and the buffer queue.
#include <cmath>

#include "Files/Sound/Mixer/MixTypes.h"

namespace {

bool InRange(float value, float low, float high) { return value >= low && value <= high; }  // NaN fails

// Takes the most recently parked record from the free list, or makes a new one, and links it at
// the tail of the active list. Only a new record draws a fresh name; a reused one keeps the name
// it had, so a name the caller deleted becomes valid again.
MixSource* TakeSource(MixContext* context) {
    MixSource* source = context->freeSources;
    if (source) {
        // A reused record keeps every property it had; callers set what they rely on.
        context->freeSources = source->next;
    } else {
        source = new MixSource();
        source->name = context->nextSourceName++;
    }
    // A record from the free list still points at the next free one. Without this reset a walk of
    // the active list would run on into the free list.
    source->next = nullptr;
    source->previous = context->sourceTail;
    if (context->sourceTail)
        context->sourceTail->next = source;
    else
        context->sourceHead = source;
    context->sourceTail = source;
    return source;
}

}  // namespace

// Writes one name per source made. A count of zero or less creates nothing, and without a context
// the names array is left untouched.
void alGenSources(int32_t count, int32_t* names) {
    MixContextLock lock;
    if (!lock.context) return;
    for (int32_t i = 0; i < count; ++i) names[i] = TakeSource(lock.context)->name;
}

// Walks the active list once and compares each record with the given names, so unknown or repeated
// names do no harm. Records are parked for TakeSource rather than freed, and keep their name,
// state and buffer while they wait.
void alDeleteSources(int32_t count, const int32_t* names) {
    MixContextLock lock;
    MixContext* context = lock.context;
    if (!context) return;
    MixSource* source = context->sourceHead;
    while (source) {
        // Read before unlinking, because parking the record points its next field into the free
        // list.
        MixSource* next = source->next;
        bool named = false;
        for (int32_t i = 0; i < count && !named; ++i) named = names[i] == source->name;
        if (named) {
            if (source->previous)
                source->previous->next = next;
            else
                context->sourceHead = next;
            if (next)
                next->previous = source->previous;
            else
                context->sourceTail = source->previous;
            // The free list is linked through next alone and grows at its head, so the last source
            // parked is the first one reused.
            source->previous = nullptr;
            source->next = context->freeSources;
            context->freeSources = source;
        }
        source = next;
    }
}

// The switch picks the field and its permitted range, and the checks and the store follow in one
// place, so a refused value never reaches the source. An unknown name returns without an error,
// unlike in the getters, which report AL_INVALID_NAME.
void alSourcef(int32_t name, int32_t parameter, float value) {
    MixContextLock lock;
    if (!lock.context) return;
    MixSource* source = lock.context->FindSource(name);
    if (!source) return;
    float* field = nullptr;
    bool valid = false;
    switch (parameter) {
        case AL_CONE_INNER_ANGLE:
            field = &source->coneInnerAngle;
            valid = InRange(value, 0, 360);
            break;
        case AL_CONE_OUTER_ANGLE:
            field = &source->coneOuterAngle;
            valid = InRange(value, 0, 360);
            break;
        // Zero is accepted but stored as 0.001, so the source still creeps forward: at equal
        // sample rates that is a step of 16 out of 16384 per frame. A negative pitch is refused
        // and the old one stays.
        case AL_PITCH:
            field = &source->pitch;
            valid = value >= 0;
            break;
        // Sets only the target. The mixer ramps towards it over the next block and then copies it
        // to appliedGain, which is the value alGetSourcef returns.
        case AL_GAIN:
            field = &source->targetGain;
            valid = value >= 0;
            break;
        case AL_MIN_GAIN:
            field = &source->minGain;
            valid = InRange(value, 0, 1);
            break;
        case AL_MAX_GAIN:
            field = &source->maxGain;
            valid = InRange(value, 0, 1);
            break;
        case AL_REFERENCE_DISTANCE:
            field = &source->referenceDistance;
            valid = value >= 0;
            break;
        case AL_ROLLOFF_FACTOR:
            field = &source->rolloffFactor;
            valid = value >= 0;
            break;
        case AL_MAX_DISTANCE:
            field = &source->maxDistance;
            valid = value >= 0;
            break;
        case AL_CONE_OUTER_GAIN:
            field = &source->coneOuterGain;
            valid = InRange(value, 0, 1);
            break;
        case AL_DOPPLER_FACTOR:
            field = &source->dopplerFactor;
            valid = InRange(value, 0, 1);
            break;
        // The offsets have no plain field to write, so field stays null and the value goes through
        // SetOffset below, which is told the unit by the parameter.
        case AL_SEC_OFFSET:
        case AL_SAMPLE_OFFSET:
        case AL_BYTE_OFFSET: valid = value >= 0; break;
        default: Mix_SetError(AL_INVALID_ENUM); return;
    }
    if (!valid) {
        Mix_SetError(AL_INVALID_VALUE);
        return;
    }
    if (!field) {
        source->SetOffset(parameter, value);
        return;
    }
    *field = parameter == AL_PITCH && value < 0.001f ? 0.001f : value;
}

// Position, direction and velocity are stored as given. For a relative source the mixer takes them
// as already in listener space; otherwise it rotates them there for each block.
void alSource3f(int32_t name, int32_t parameter, float x, float y, float z) {
    MixContextLock lock;
    if (!lock.context) return;
    MixSource* source = lock.context->FindSource(name);
    if (!source) return;
    float* vector = parameter == AL_POSITION    ? source->position
                    : parameter == AL_DIRECTION ? source->direction
                    : parameter == AL_VELOCITY  ? source->velocity
                                                : nullptr;
    if (!vector) {
        Mix_SetError(AL_INVALID_ENUM);
        return;
    }
    vector[0] = x;
    vector[1] = y;
    vector[2] = z;
}

void alSourcei(int32_t name, int32_t parameter, int32_t value) {
    MixContextLock lock;
    if (!lock.context) return;
    MixSource* source = lock.context->FindSource(name);
    if (!source) return;
    switch (parameter) {
        case AL_SOURCE_RELATIVE:
        case AL_LOOPING:
            // These flags take exactly 0 or 1; a value such as 2 is refused instead of being read
            // as true.
            if (value != 0 && value != 1) {
                Mix_SetError(AL_INVALID_VALUE);
                return;
            }
            (parameter == AL_LOOPING ? source->looping : source->relative) = static_cast<uint8_t>(value);
            return;
        case AL_BUFFER: {
            // A playing or paused source still holds a place in its current buffer, so the buffer
            // can be exchanged only before the first play or after a stop.
            if (source->state != AL_STOPPED && source->state != AL_INITIAL) {
                Mix_SetError(AL_INVALID_VALUE);
                return;
            }
            // Name 0 finds no buffer, which is how a caller detaches the current one.
            MixBuffer* buffer = lock.context->FindBuffer(value);
            source->SetCurrentBuffer(buffer);
            // An offset requested earlier belonged to the previous buffer and must not be applied
            // to this one.
            source->offsetPending = 0;
            if (buffer) {
                source->offset = static_cast<uint32_t>(buffer->loopStart);
            } else {
                source->buffersProcessed = 0;
                source->offset = 0;
            }
            return;
        }
        // Stored unchecked; the mixer applies no distance attenuation for a model it does not
        // know.
        case AL_DISTANCE_MODEL: source->distanceModel = value; return;
        case AL_DIRECT_CHANNELS_VL: source->direct = value != 0; return;
        default: Mix_SetError(AL_INVALID_ENUM);
    }
}

// The output pointer is checked before the name, so a null pointer with an unknown source reports
// AL_INVALID_VALUE. On an error the caller's variable keeps its old content.
void alGetSourcef(int32_t name, int32_t parameter, float* value) {
    MixContextLock lock;
    if (!lock.context) return;
    if (!value) {
        Mix_SetError(AL_INVALID_VALUE);
        return;
    }
    MixSource* source = lock.context->FindSource(name);
    if (!source) {
        Mix_SetError(AL_INVALID_NAME);
        return;
    }
    switch (parameter) {
        case AL_CONE_INNER_ANGLE: *value = source->coneInnerAngle; return;
        case AL_CONE_OUTER_ANGLE: *value = source->coneOuterAngle; return;
        case AL_PITCH: *value = source->pitch; return;
        case AL_MIN_GAIN: *value = source->minGain; return;
        case AL_MAX_GAIN: *value = source->maxGain; return;
        case AL_REFERENCE_DISTANCE: *value = source->referenceDistance; return;
        case AL_ROLLOFF_FACTOR: *value = source->rolloffFactor; return;
        case AL_CONE_OUTER_GAIN: *value = source->coneOuterGain; return;
        case AL_MAX_DISTANCE: *value = source->maxDistance; return;
        case AL_DOPPLER_FACTOR: *value = source->dopplerFactor; return;
        case AL_GAIN: *value = source->appliedGain; return;  // a new gain shows once a block is mixed
        case AL_SEC_OFFSET: *value = source->GetSecOffset(); return;
        case AL_SAMPLE_OFFSET: *value = static_cast<float>(source->GetSampleOffset()); return;
        case AL_BYTE_OFFSET: *value = 0; return;
        default: Mix_SetError(AL_INVALID_ENUM);
    }
}

void alGetSourcei(int32_t name, int32_t parameter, int32_t* value) {
    MixContextLock lock;
    if (!lock.context) return;
    if (!value) {
        Mix_SetError(AL_INVALID_VALUE);
        return;
    }
    MixSource* source = lock.context->FindSource(name);
    if (!source) {
        Mix_SetError(AL_INVALID_NAME);
        return;
    }
    // Converting a float outside the int32_t range is undefined in C++, and 2147483520 is the
    // largest float below 2^31. Values from there up, infinities and NaN therefore read as
    // INT32_MAX, as the default maximum distance of FLT_MAX does; 2.9 reads as 2.
    auto truncated = [](float f) {
        return std::isfinite(f) && std::fabs(f) < 2147483520.0f ? static_cast<int32_t>(f) : INT32_MAX;
    };
    switch (parameter) {
        case AL_SOURCE_RELATIVE: *value = source->relative; return;
        case AL_CONE_INNER_ANGLE: *value = truncated(source->coneInnerAngle); return;
        case AL_CONE_OUTER_ANGLE: *value = truncated(source->coneOuterAngle); return;
        case AL_REFERENCE_DISTANCE: *value = truncated(source->referenceDistance); return;
        case AL_ROLLOFF_FACTOR: *value = truncated(source->rolloffFactor); return;
        case AL_MAX_DISTANCE: *value = truncated(source->maxDistance); return;
        case AL_DOPPLER_FACTOR: *value = truncated(source->dopplerFactor); return;
        case AL_LOOPING: *value = source->looping; return;
        case AL_BUFFER: *value = source->currentBuffer ? 1 : 0; return;
        case AL_SOURCE_STATE: *value = source->state; return;
        case AL_BUFFERS_QUEUED: *value = source->buffersQueued; return;
        case AL_BUFFERS_PROCESSED: *value = source->buffersProcessed; return;
        case AL_SEC_OFFSET: *value = static_cast<int32_t>(source->GetSecOffset()); return;
        case AL_SAMPLE_OFFSET: *value = static_cast<int32_t>(source->GetSampleOffset()); return;
        case AL_BYTE_OFFSET: *value = 0; return;
        case AL_SOURCE_TYPE: *value = source->sourceType; return;
        case AL_DISTANCE_MODEL: *value = source->distanceModel; return;
        default: Mix_SetError(AL_INVALID_ENUM);
    }
}

// Starts, restarts or resumes a source. Playing one that is already playing starts it again from
// the beginning, while one that was paused goes on from its stored frame and fraction.
void alSourcePlay(int32_t name) {
    MixContextLock lock;
    if (!lock.context) return;
    MixSource* source = lock.context->FindSource(name);
    if (!source) return;
    // Read before the state is overwritten, because the rewind below depends on whether the source
    // was paused.
    int32_t oldState = source->state;
    source->state = AL_PLAYING;
    source->listenerMask = lock.context->playListenerMask;
    // The mixer compares this time with that of the last block to place a late start partway into
    // the next one.
    source->playTime = VLOpenAL_TickTime();
    // Tells the mixer to begin at the final gains. This also holds when resuming from a pause,
    // where the previous gains may be out of date.
    source->justStarted = 1;
    if (oldState != AL_PAUSED) {
        // An offset set ahead of the call is pending and becomes the starting point; otherwise
        // play begins at frame 0.
        if (!source->offsetPending) source->offset = 0;
        source->fraction = 0;
    }
    source->offsetPending = 0;
    source->startDelayCount = 0;
}

// Takes effect from whatever state the source was in, even before its first play. The offset and
// fraction stay, which lets alSourcePlay resume there.
void alSourcePause(int32_t name) {
    MixContextLock lock;
    if (!lock.context) return;
    if (MixSource* source = lock.context->FindSource(name)) source->state = AL_PAUSED;
}

void alSourceStop(int32_t name) {
    MixContextLock lock;
    if (!lock.context) return;
    if (MixSource* source = lock.context->FindSource(name)) {
        source->state = AL_STOPPED;
        // Counts the whole queue as played so that the caller can unqueue all of it: with three
        // buffers queued and one processed, the processed count becomes three.
        source->buffersProcessed = source->buffersQueued;
    }
}

void alSourceQueueBuffers(int32_t name, int32_t count, const int32_t* names) {
    MixContextLock lock;
    if (!lock.context) return;
    MixSource* source = lock.context->FindSource(name);
    if (!source) return;
    for (int32_t i = 0; i < count; ++i) {
        if (MixBuffer* buffer = lock.context->FindBuffer(names[i])) source->QueueAppend(buffer);
    }
    // The first queued buffer becomes current so that a play has something to read. Later calls
    // leave the current buffer alone and only lengthen the queue behind it.
    if (!source->currentBuffer) source->SetCurrentBuffer(source->queueHead);
}

void alSourceUnqueueBuffers(int32_t name, int32_t count, int32_t* names) {
    MixContextLock lock;
    if (!lock.context) return;
    MixSource* source = lock.context->FindSource(name);
    if (!source) return;
    // The request is refused as a whole before anything is popped. Only processed buffers, which
    // sit at the head of the queue, may leave; the mixer still needs the rest.
    if (count > source->buffersProcessed) {
        Mix_SetError(AL_INVALID_VALUE);
        return;
    }
    for (int32_t i = 0; i < count; ++i) {
        MixBuffer* head = source->QueuePopHead();
        names[i] = head ? head->name : 0;
        --source->buffersQueued;
        --source->buffersProcessed;
    }
}

// AL_NONE is tested apart from the range of the other models. Changing the model of a source takes
// alSourcei with AL_DISTANCE_MODEL.
void alDistanceModel(int32_t model) {
    MixContextLock lock;
    if (!lock.context) return;
    // Attenuation follows each source's own model; the call only checks its value.
    if (model != AL_NONE && (model < AL_INVERSE_DISTANCE || model > AL_EXPONENT_DISTANCE_CLAMPED)) {
        Mix_SetError(AL_INVALID_VALUE);
    }
}

// Lasts until the next alSourcePlay, which copies the context's play mask over it, so it has to be
// called after the play it is meant for.
void VLOpenAL_SetSourceListenerMask(int32_t name, uint32_t mask) {
    MixContextLock lock;
    if (!lock.context) return;
    if (MixSource* source = lock.context->FindSource(name)) source->listenerMask = mask;
}

// Sources pick this mask up when they are next played; those already playing keep theirs. A source
// is mixed only while its mask shares a bit with the device's mask.
void VLOpenAL_SetPlayListenerMask(uint32_t mask) {
    MixContextLock lock;
    if (lock.context) lock.context->playListenerMask = mask;
}
