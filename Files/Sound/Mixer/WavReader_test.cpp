// The WAV reader: accepted images become buffers that point into the image; everything else,
// including a data chunk longer than the image, gives 0.
#include "Files/Sound/Mixer/WavReader.h"

#include "Files/Sound/Mixer/MixTesting.h"

namespace {

class WavReading : public MixTest {
protected:
    // For images that should be accepted: it also expects that no mixer error is left. The buffer
    // points into the caller's vector, so that vector must outlive any look at the samples.
    int32_t Read(const std::vector<uint8_t>& image) {
        int32_t name = VLOpenAL_CreateBufferFromWav(image.data(), static_cast<uint32_t>(image.size()));
        EXPECT_EQ(alGetError(), AL_NO_ERROR);
        return name;
    }
};

// Inserts a chunk right after the "WAVE" tag.
std::vector<uint8_t> WithChunkFirst(std::vector<uint8_t> image, const char* id, uint32_t size) {
    std::vector<uint8_t> chunk(id, id + 4);
    PutLittleEndian(chunk, size, 4);
    // The length is 8 header bytes, the body, and a pad byte if the size is odd: size 7 gives 8 +
    // 7 + 1 = 16.
    chunk.resize(8 + size + (size & 1), 0x55);
    // Offset 12 is just past "RIFF", the 4-byte size and "WAVE".
    image.insert(image.begin() + 12, chunk.begin(), chunk.end());
    return image;
}

TEST_F(WavReading, PlainPcmBecomesABufferIntoTheImage) {
    std::vector<uint8_t> image = WavImage(1, 1, 22050, 16, std::vector<uint8_t>(1000, 0));
    // The headers take 44 bytes: 12 for RIFF, 24 for the "fmt " chunk and 8 for the "data" header.
    ASSERT_EQ(image.size(), 1044u);
    int32_t name = Read(image);
    ASSERT_NE(name, 0);
    MixBuffer* buffer = context->FindBuffer(name);
    EXPECT_EQ(buffer->format, AL_FORMAT_MONO16);
    EXPECT_EQ(buffer->frequency, 22050);
    EXPECT_EQ(buffer->frameCount, 500);
    // Equal addresses show that the samples were not copied.
    EXPECT_EQ(buffer->data, image.data() + 44);

    struct Case {
        uint16_t channels, bits;
        int32_t format;
    };
    for (const Case& c :
         {Case{1, 8, AL_FORMAT_MONO8}, Case{2, 8, AL_FORMAT_STEREO8}, Case{2, 16, AL_FORMAT_STEREO16}}) {
        // Eight bytes are a whole number of frames in all three formats: 8, 4 and 2 frames.
        std::vector<uint8_t> other = WavImage(1, c.channels, 44100, c.bits, std::vector<uint8_t>(8, 0));
        int32_t n = Read(other);
        ASSERT_NE(n, 0);
        EXPECT_EQ(context->FindBuffer(n)->format, c.format);
    }
}

TEST_F(WavReading, OtherChunksAreSkippedWithTheirPadByte) {
    std::vector<uint8_t> image = WithChunkFirst(WavImage(1, 1, 22050, 16, std::vector<uint8_t>(20, 0)), "LIST", 7);
    int32_t name = Read(image);
    ASSERT_NE(name, 0);
    // The inserted chunk moves the samples by 16 bytes, pad included. Without skipping the pad,
    // the parser would read the next chunk id one byte early.
    EXPECT_EQ(context->FindBuffer(name)->data, image.data() + 44 + 16);
    EXPECT_EQ(context->FindBuffer(name)->frameCount, 10);
}

TEST_F(WavReading, ImagesThatAreNotPlainPcmGiveNothing) {
    std::vector<uint8_t> good = WavImage(1, 1, 22050, 16, std::vector<uint8_t>(20, 0));
    std::vector<uint8_t> dataFirst = good;
    // Move "data" ahead of "fmt ".
    std::vector<uint8_t> fmt(good.begin() + 12, good.begin() + 36);
    // Bytes 12 to 35 are the whole "fmt " chunk. Once it is at the end, the parser meets "data"
    // before it knows the format.
    dataFirst.erase(dataFirst.begin() + 12, dataFirst.begin() + 36);
    dataFirst.insert(dataFirst.end(), fmt.begin(), fmt.end());
    std::vector<uint8_t> longData = good;
    // Byte 40 is the low byte of the data size, which was 20. The new size is even, so it is still
    // whole 16-bit frames and only the length check can refuse it.
    longData[40] = 22;  // one byte more than the image holds
    std::vector<uint8_t> shortFmt = good;
    // Byte 16 is the low byte of the "fmt " size.
    shortFmt[16] = 14;
    std::vector<uint8_t> notRiff = good;
    notRiff[0] = 'X';
    // The "fmt " body starts at byte 20, so 10 bytes of it are left: tag, channels and rate fit,
    // and the next 4-byte read fails.
    std::vector<uint8_t> truncated(good.begin(), good.begin() + 30);

    struct Case {
        const char* what;
        std::vector<uint8_t> image;
    };
    // The 24-bit and four-channel samples are whole frames, 21 / 3 = 7 and 16 / 8 = 2, so it is
    // the layout that is refused and not the length.
    const Case cases[] = {
        {"float samples", WavImage(3, 1, 22050, 32, std::vector<uint8_t>(20, 0))},
        {"extensible format", WavImage(0xFFFE, 1, 22050, 16, std::vector<uint8_t>(20, 0))},
        {"24-bit samples", WavImage(1, 1, 22050, 24, std::vector<uint8_t>(21, 0))},
        {"four channels", WavImage(1, 4, 22050, 16, std::vector<uint8_t>(16, 0))},
        {"data before fmt", dataFirst},
        {"data longer than the image", longData},
        {"fmt shorter than 16 bytes", shortFmt},
        {"not RIFF", notRiff},
        {"cut inside fmt", truncated},
        {"no data chunk", std::vector<uint8_t>(good.begin(), good.begin() + 36)},
        {"odd size not a whole frame", WavImage(1, 1, 22050, 16, std::vector<uint8_t>(21, 0))},
        {"sample rate 0", WavImage(1, 1, 0, 16, std::vector<uint8_t>(20, 0))},
        {"sample rate 2^31", WavImage(1, 1, 0x80000000u, 16, std::vector<uint8_t>(20, 0))},
        {"sample rate 2^32 - 1", WavImage(1, 1, 0xFFFFFFFFu, 16, std::vector<uint8_t>(20, 0))},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(VLOpenAL_CreateBufferFromWav(c.image.data(), static_cast<uint32_t>(c.image.size())), 0) << c.what;
        // Clears an error left by the refusal, so that the next case is not refused because of it.
        alGetError();
    }
}

TEST_F(WavReading, WordsAreLittleEndianAndBounded) {
    const uint8_t bytes[5] = {0x78, 0x56, 0x34, 0x12, 0xFF};
    WavReader reader{5, bytes};
    uint32_t value = 0;
    EXPECT_TRUE(Wav_ReadUInt32(&reader, &value));
    EXPECT_EQ(value, 0x12345678u);
    // One byte is left where four are needed, and the failed read must not consume it.
    EXPECT_FALSE(Wav_ReadUInt32(&reader, &value));
    EXPECT_EQ(reader.remaining, 1u);
}

}  // namespace
