#pragma once
// MP3 files decoded whole to 16-bit PCM, for legacy music.

#include <cstdint>
#include <string>
#include <vector>

struct DecodedMusic {
    int32_t rate = 0;
    int32_t channels = 0;          // 1 or 2
    std::vector<int16_t> samples;  // interleaved
};

// Longest music decoded: a longer file is refused rather than held whole in memory.
constexpr int64_t kMaxMusicSeconds = 30 * 60;

// Decodes the file; false with a reason when it cannot be opened, is not MP3 audio, or is longer
// than kMaxMusicSeconds.
bool Mp3_DecodeFile(const std::string& path, DecodedMusic* out, std::string* error);
