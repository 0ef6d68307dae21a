// Operations of the mixer's records: buffer data, source offsets, the queue and current-buffer
// links with the buffers' use counts, and lookups by name.
#include <cmath>

#include "Files/Sound/Mixer/MixTypes.h"
#include "Platform/MemoryManager.h"

MixBuffer::~MixBuffer() {
    if (flags & kBufferOwnsData) MemoryManager::Free(const_cast<uint8_t*>(data));
    MemoryManager::Free(label);
}

bool MixBuffer::SetData(const void* samples, int32_t bytes, int32_t sampleFormat, int32_t rate) {
    int32_t frameBytes = Format_BytesPerSample(sampleFormat) * Format_ChannelCount(sampleFormat);
    if (frameBytes <= 0 || bytes % frameBytes != 0) {
        Mix_SetError(AL_INVALID_VALUE);
        return false;
    }
    data = static_cast<const uint8_t*>(samples);
    size = bytes;
    format = sampleFormat;
    frequency = rate;
    frameSize = frameBytes;
    loopStart = 0;
    frameCount = bytes / frameBytes;
    return true;
}

namespace {

// Frames from a non-negative float, saturating where a frame count cannot reach.
uint32_t ToFrames(float value) { return value >= 4294967040.0f ? UINT32_MAX : static_cast<uint32_t>(value); }

}  // namespace

uint32_t MixSource::GetSampleOffset() const { return state == AL_PLAYING || state == AL_PAUSED ? offset : 0; }

float MixSource::GetSecOffset() const {
    if ((state != AL_PLAYING && state != AL_PAUSED) || !currentBuffer || currentBuffer->frequency == 0) return 0.0f;
    return static_cast<float>(offset) / static_cast<float>(currentBuffer->frequency);
}

void MixSource::SetOffset(int32_t parameter, float value) {
    if (parameter == AL_SEC_OFFSET) {
        if (!currentBuffer) return;
        offset = ToFrames(value * static_cast<float>(currentBuffer->frequency));
    } else if (parameter == AL_SAMPLE_OFFSET) {
        offset = ToFrames(value);
    } else {
        return;
    }
    // A source that is not playing starts from here when it is next played.
    offsetPending = state != AL_PLAYING && state != AL_PAUSED;
}

void MixSource::SetCurrentBuffer(MixBuffer* buffer) {
    if (currentBuffer == buffer) return;
    if (currentBuffer) --currentBuffer->useCount;
    currentBuffer = buffer;
    if (buffer) ++buffer->useCount;
}

void MixSource::QueueAppend(MixBuffer* buffer) {
    buffer->queueNext = nullptr;
    buffer->queuePrevious = queueTail;
    if (queueTail)
        queueTail->queueNext = buffer;
    else
        queueHead = buffer;
    queueTail = buffer;
    ++buffer->useCount;
    ++buffersQueued;
}

MixBuffer* MixSource::QueuePopHead() {
    MixBuffer* head = queueHead;
    if (!head) return nullptr;
    queueHead = head->queueNext;
    if (queueHead)
        queueHead->queuePrevious = nullptr;
    else
        queueTail = nullptr;
    head->queueNext = head->queuePrevious = nullptr;
    --head->useCount;
    if (currentBuffer == head) SetCurrentBuffer(nullptr);
    return head;
}

void MixSource::Detach(MixBuffer* buffer) {
    // Where the buffer stands in the queue decides what the source loses: a processed place, or
    // the buffer it plays, which hands over to the next one.
    bool wasCurrent = currentBuffer == buffer;
    int32_t place = 0;
    int32_t bufferPlace = -1;
    for (MixBuffer* b = queueHead; b; b = b->queueNext, ++place) {
        if (b == buffer) bufferPlace = place;
    }
    if (bufferPlace >= 0) {
        MixBuffer* after = buffer->queueNext;
        if (buffer->queuePrevious)
            buffer->queuePrevious->queueNext = after;
        else
            queueHead = after;
        if (after)
            after->queuePrevious = buffer->queuePrevious;
        else
            queueTail = buffer->queuePrevious;
        buffer->queueNext = buffer->queuePrevious = nullptr;
        --buffer->useCount;
        --buffersQueued;
        if (bufferPlace < buffersProcessed) --buffersProcessed;
        if (currentBuffer == buffer) {
            SetCurrentBuffer(after);
            offset = after ? static_cast<uint32_t>(after->loopStart) : 0;
            fraction = 0;
        }
    }
    if (currentBuffer == buffer) {
        SetCurrentBuffer(nullptr);
        offset = 0;
        fraction = 0;
    }
    // A source left with nothing to play has ended, so its owner sees it stop.
    if (wasCurrent && !currentBuffer && (state == AL_PLAYING || state == AL_PAUSED)) {
        state = AL_STOPPED;
        buffersProcessed = buffersQueued;
        offset = 0;
    }
}

MixContext::~MixContext() {
    for (MixSource* list : {sourceHead, freeSources}) {
        while (list) {
            MixSource* next = list->next;
            delete list;
            list = next;
        }
    }
    while (bufferHead) {
        MixBuffer* next = bufferHead->next;
        delete bufferHead;
        bufferHead = next;
    }
}

MixSource* MixContext::FindSource(int32_t name) const {
    for (MixSource* s = sourceHead; s; s = s->next) {
        if (s->name == name) return s;
    }
    return nullptr;
}

MixBuffer* MixContext::FindBuffer(int32_t name) const {
    if (name == 0) return nullptr;
    for (MixBuffer* b = bufferHead; b; b = b->next) {
        if (b->name == name) return b;
    }
    return nullptr;
}
