#pragma once
// Compares a drawn picture with a golden PNG byte for byte. With RUNNER_UPDATE_GOLDEN set in the
// environment the picture is written as the new golden instead (its folder made if need be).

#include <cstdint>
#include <string>
#include <vector>

// rgba: width x height pixels, bytes red, green, blue, alpha, rows from the top.
void ExpectMatchesGolden(const uint8_t* rgba, int width, int height, const std::string& path);

inline void ExpectMatchesGolden(const std::vector<uint8_t>& rgba, int width, int height, const std::string& path) {
    ExpectMatchesGolden(rgba.data(), width, height, path);
}
// Pixels as 32-bit words in memory order (red in the low byte).
inline void ExpectMatchesGolden(const std::vector<uint32_t>& pixels, int width, int height, const std::string& path) {
    ExpectMatchesGolden(reinterpret_cast<const uint8_t*>(pixels.data()), width, height, path);
}
