/*
 * Decodes an MP3 file into one vector of signed 16-bit samples through libmpg123. The handle is
 * first limited to 16-bit output, then the file is opened, its format is found and fixed, and
 * blocks are read until the end. On failure the result is left empty and the error text gives the
 * reason; rate and channels are filled in only on success.
 */
#include "Files/Sound/Mp3Decode.h"

#include <mpg123.h>

#include <memory>

namespace {

// Lets the unique_ptr close and free the handle on every return path.
struct HandleCloser {
    void operator()(mpg123_handle* handle) const {
        mpg123_close(handle);
        mpg123_delete(handle);
    }
};

}  // namespace

bool Mp3_DecodeFile(const std::string& path, DecodedMusic* out, std::string* error) {
    *out = DecodedMusic{};
    int status = MPG123_OK;
    std::unique_ptr<mpg123_handle, HandleCloser> handle(mpg123_new(nullptr, &status));
    // Without a handle there is no per-handle message, so the text comes from the status code.
    if (!handle) {
        *error = mpg123_plain_strerror(status);
        return false;
    }
    // Gapless: the encoder's delay and padding are cut, so the music is as long as it was made.
    mpg123_param(handle.get(), MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_GAPLESS, 0.0);
    // Whatever rate and channels the file has, as signed 16-bit samples.
    mpg123_format_none(handle.get());
    // With the format list emptied, each rate the library supports is added back with 16-bit
    // samples only.
    const long* rates = nullptr;
    size_t rateCount = 0;
    mpg123_rates(&rates, &rateCount);
    for (size_t i = 0; i < rateCount; ++i) {
        mpg123_format(handle.get(), rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
    }
    if (mpg123_open(handle.get(), path.c_str()) != MPG123_OK) {
        *error = mpg123_strerror(handle.get());
        return false;
    }
    long rate = 0;
    int channels = 0, encoding = 0;
    // The rate and channel checks also keep the limit below meaningful, as it multiplies by both.
    if (mpg123_getformat(handle.get(), &rate, &channels, &encoding) != MPG123_OK || rate <= 0 ||
        (channels != 1 && channels != 2)) {
        *error = "not MPEG audio";
        return false;
    }
    // The format stays as found for the rest of the file.
    mpg123_format_none(handle.get());
    mpg123_format(handle.get(), rate, channels, encoding);
    // Counted in samples over all channels: 44100 Hz stereo gives 1800 * 44100 * 2 = 158,760,000.
    const size_t limit = static_cast<size_t>(kMaxMusicSeconds) * static_cast<size_t>(rate) * channels;
    unsigned char block[16384];
    for (;;) {
        size_t done = 0;
        status = mpg123_read(handle.get(), block, sizeof block, &done);
        const size_t count = done / sizeof(int16_t);
        // Tested before the insert, so the vector does not grow past the limit.
        if (out->samples.size() + count > limit) {
            *error = "longer than the longest music played";
            out->samples.clear();
            return false;
        }
        const auto* samples = reinterpret_cast<const int16_t*>(block);
        out->samples.insert(out->samples.end(), samples, samples + count);
        // Checked after the insert because the last read can return samples along with the end
        // status.
        if (status == MPG123_DONE) break;
        // A new-format status announces the format and is no error, so reading goes on.
        if (status != MPG123_OK && status != MPG123_NEW_FORMAT) {
            *error = mpg123_strerror(handle.get());
            out->samples.clear();
            return false;
        }
    }
    if (out->samples.empty()) {
        *error = "no audio in the file";
        return false;
    }
    out->rate = static_cast<int32_t>(rate);
    out->channels = channels;
    return true;
}
