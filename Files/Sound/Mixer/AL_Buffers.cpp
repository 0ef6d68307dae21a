// The buffer entry points. A buffer refers to the caller's samples; deleting one detaches it from
// every source first, so that no source is left playing freed memory.
#include "Files/Code/ScriptValue.h"
#include "Files/Sound/Mixer/MixTypes.h"
#include "Platform/MemoryManager.h"

// New buffers go on the tail of the context's list and take the next number from its counter, so
// deleting a buffer doesn't free its name for reuse here. Without a context, names is left
// unwritten.
void alGenBuffers(int32_t count, int32_t* names) {
    MixContextLock lock;
    MixContext* context = lock.context;
    if (!context) return;
    for (int32_t i = 0; i < count; ++i) {
        auto* buffer = new MixBuffer();
        buffer->name = context->nextBufferName++;
        buffer->previous = context->bufferTail;
        if (context->bufferTail)
            context->bufferTail->next = buffer;
        else
            context->bufferHead = buffer;
        context->bufferTail = buffer;
        names[i] = buffer->name;
    }
}

// Unknown names are skipped without an error, so a name given twice is deleted once and then
// ignored.
void alDeleteBuffers(int32_t count, const int32_t* names) {
    MixContextLock lock;
    MixContext* context = lock.context;
    if (!context) return;
    for (int32_t i = 0; i < count; ++i) {
        MixBuffer* buffer = context->FindBuffer(names[i]);
        if (!buffer) continue;
        // Deleted sources keep their buffers on the free list too.
        for (MixSource* list : {context->sourceHead, context->freeSources}) {
            // The walk stops as soon as useCount reaches zero, since no source refers to the
            // buffer from then on.
            for (MixSource* source = list; source && buffer->useCount > 0; source = source->next)
                source->Detach(buffer);
        }
        // A missing neighbour means the buffer was at that end of the list, so the head or tail
        // moves instead; removing the only buffer leaves both null.
        if (buffer->previous)
            buffer->previous->next = buffer->next;
        else
            context->bufferHead = buffer->next;
        if (buffer->next)
            buffer->next->previous = buffer->previous;
        else
            context->bufferTail = buffer->previous;
        delete buffer;
    }
}

bool alIsBuffer(int32_t name) {
    MixContextLock lock;
    return lock.context && lock.context->FindBuffer(name) != nullptr;
}

// Checks the name, then size and use, then format. The first to fail sets its error and leaves the
// buffer as it was.
void alBufferData(int32_t name, int32_t format, const void* data, int32_t size, int32_t frequency) {
    MixContextLock lock;
    if (!lock.context) return;
    MixBuffer* buffer = lock.context->FindBuffer(name);
    if (!buffer) {
        Mix_SetError(AL_INVALID_NAME);
        return;
    }
    // A buffer still attached to a source can't change its data, because that source may be
    // partway through the old samples; detach it first.
    if (size < 1 || buffer->useCount != 0) {
        Mix_SetError(AL_INVALID_VALUE);
        return;
    }
    // Accepts two separate runs of format values, so this depends on the numeric order of the
    // constants; a format between or outside the runs is refused.
    bool accepted = (format >= AL_FORMAT_MONO8 && format <= AL_FORMAT_STEREO16) ||
                    (format >= AL_FORMAT_MONO_FLOAT32 && format <= AL_FORMAT_STEREO_DOUBLE);
    if (!accepted) {
        Mix_SetError(AL_INVALID_ENUM);
        return;
    }
    buffer->SetData(data, size, format, frequency);
}

// On each error path the caller's value stays untouched, so a caller can't tell failure from the
// number alone and has to ask for the error.
void alGetBufferi(int32_t name, int32_t parameter, int32_t* value) {
    MixContextLock lock;
    if (!lock.context) return;
    if (!value) {
        Mix_SetError(AL_INVALID_VALUE);
        return;
    }
    MixBuffer* buffer = lock.context->FindBuffer(name);
    if (!buffer) {
        Mix_SetError(AL_INVALID_NAME);
        return;
    }
    switch (parameter) {
        case AL_FREQUENCY: *value = buffer->frequency; return;
        // Worked out from the format, not stored: 2 bytes a sample reports 16 bits.
        case AL_BITS: *value = Format_BytesPerSample(buffer->format) * 8; return;
        case AL_CHANNELS: *value = Format_ChannelCount(buffer->format); return;
        case AL_SIZE: *value = buffer->size; return;
        default: Mix_SetError(AL_INVALID_ENUM);
    }
}

void VLOpenAL_SetBufferName(int32_t name, const char* text) {
    MixContextLock lock;
    if (!lock.context) return;
    MixBuffer* buffer = lock.context->FindBuffer(name);
    if (!buffer) return;
    // The earlier label is freed first, so naming a buffer again doesn't leak it.
    MemoryManager::Free(buffer->label);
    buffer->label = String_Duplicate(text);
}

void VLOpenAL_SetBufferOwnsData(int32_t name) {
    MixContextLock lock;
    if (!lock.context) return;
    // Adds this flag and keeps the others; an unknown name is ignored without setting an error.
    if (MixBuffer* buffer = lock.context->FindBuffer(name)) buffer->flags |= kBufferOwnsData;
}
