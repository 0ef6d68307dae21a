/*
 * Turns a WAV image in memory into a mixer buffer without copying the samples here. A cursor of
 * position and remaining bytes is passed through small readers that check the length before they
 * move it, so a short image ends in a failed read. The parser walks the chunks, remembers what
 * "fmt " says, and at the first "data" chunk hands the samples to the PCM function, which picks
 * the mixer format. A result of 0 means no buffer.
 */
#include "Files/Sound/Mixer/WavReader.h"

#include <cstdint>
#include <cstring>

#include "Files/Sound/Mixer/AL.h"

namespace {

constexpr uint16_t kPcmTag = 1;

// Low byte first: 0x22 0x56 gives 0x5622, which is 22050. On failure neither the cursor nor the
// output changes.
bool ReadUInt16(WavReader* reader, uint16_t* out) {
    if (reader->remaining < 2) return false;
    *out = static_cast<uint16_t>(reader->position[0] | reader->position[1] << 8);
    reader->position += 2;
    reader->remaining -= 2;
    return true;
}

bool Skip(WavReader* reader, uint32_t bytes) {
    // Comparing first keeps the unsigned subtraction below from wrapping to a huge remaining
    // count.
    if (reader->remaining < bytes) return false;
    reader->position += bytes;
    reader->remaining -= bytes;
    return true;
}

bool ReadTag(WavReader* reader, const char* tag) {
    // On a mismatch the cursor stays where it was.
    if (reader->remaining < 4 || std::memcmp(reader->position, tag, 4) != 0) return false;
    return Skip(reader, 4);
}

}  // namespace

bool Wav_ReadUInt32(WavReader* reader, uint32_t* out) {
    if (reader->remaining < 4) return false;
    // The bytes are widened to unsigned before shifting, because a top byte of 0x80 or more would
    // not fit a signed int after a shift by 24.
    const uint8_t* p = reader->position;
    *out = static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
    reader->position += 4;
    reader->remaining -= 4;
    return true;
}

int32_t Wav_Parse(WavReader* reader) {
    uint32_t riffSize = 0;
    // The RIFF size is read only to get past it; the bounds come from the remaining count.
    if (!ReadTag(reader, "RIFF") || !Wav_ReadUInt32(reader, &riffSize) || !ReadTag(reader, "WAVE")) return 0;
    bool formatKnown = false;
    uint16_t channels = 0, bits = 0;
    uint32_t rate = 0;
    while (reader->remaining >= 4) {
        char id[4];
        std::memcpy(id, reader->position, 4);
        uint32_t size = 0;
        if (!Skip(reader, 4) || !Wav_ReadUInt32(reader, &size)) return 0;
        if (std::memcmp(id, "fmt ", 4) == 0) {
            uint16_t tag = 0;
            uint32_t ignored = 0;
            uint16_t ignoredShort = 0;
            // The size test comes first so that size - 16 cannot wrap. The fields read here take 2
            // + 2 + 4 + 4 + 2 + 2 = 16 bytes, and a longer chunk, say 18 bytes, has its last 2
            // skipped.
            if (size < 16 || !ReadUInt16(reader, &tag) || !ReadUInt16(reader, &channels) ||
                !Wav_ReadUInt32(reader, &rate) || !Wav_ReadUInt32(reader, &ignored) ||
                !ReadUInt16(reader, &ignoredShort) || !ReadUInt16(reader, &bits) || !Skip(reader, size - 16)) {
                return 0;
            }
            if (tag != kPcmTag) return 0;
            // A voice at 0 Hz never moves past its first sample; a rate past int32 has no buffer frequency.
            if (rate == 0 || rate > static_cast<uint32_t>(INT32_MAX)) return 0;
            formatKnown = true;
        } else if (std::memcmp(id, "data", 4) == 0) {
            // The samples must lie inside the image: the mixer reads every byte the chunk claims.
            if (!formatKnown || size > reader->remaining || size > INT32_MAX) return 0;
            return VLOpenAL_CreateBufferFromPcm(reader->position, static_cast<int32_t>(size), channels, bits,
                                                static_cast<float>(rate));
        } else if (!Skip(reader, size)) {
            return 0;
        }
        // Chunks start at even offsets, so a chunk of 7 bytes takes up 8.
        if ((size & 1) && !Skip(reader, 1)) return 0;
    }
    return 0;
}

int32_t VLOpenAL_CreateBufferFromWav(const void* image, uint32_t size) {
    WavReader reader;
    reader.remaining = size;
    reader.position = static_cast<const uint8_t*>(image);
    return Wav_Parse(&reader);
}

int32_t VLOpenAL_CreateBufferFromPcm(const void* samples, int32_t size, int32_t channels, int32_t bitsPerSample,
                                     float frequency) {
    int32_t name = 0;
    alGenBuffers(1, &name);
    if (alGetError() != AL_NO_ERROR) return 0;
    int32_t format = 0;
    // The parser passes channels and bits on unchecked, so 24-bit samples or four channels are
    // turned away here.
    if (channels == 1 && bitsPerSample == 8)
        format = AL_FORMAT_MONO8;
    else if (channels == 1 && bitsPerSample == 16)
        format = AL_FORMAT_MONO16;
    else if (channels == 2 && bitsPerSample == 8)
        format = AL_FORMAT_STEREO8;
    else if (channels == 2 && bitsPerSample == 16)
        format = AL_FORMAT_STEREO16;
    else
        return 0;
    alBufferData(name, format, samples, size, static_cast<int32_t>(frequency));
    if (alGetError() != AL_NO_ERROR) return 0;
    return name;
}
