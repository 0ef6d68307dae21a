#pragma once
// The scrambling of the skeleton texts stored in the game data's sprite records: each byte has a
// key byte added when written and subtracted when read (modulo 256); the key starts at a fixed
// seed for each text and becomes key × (key + 1) modulo 256 after every byte. The runner's loader
// and the data-file tool share this header, so writer and reader cannot disagree.

#include <cstddef>
#include <cstdint>

constexpr uint8_t kSkeletonScrambleSeed = 0x5B;

inline void Skeleton_Unscramble(uint8_t* text, size_t length) {
    uint8_t key = kSkeletonScrambleSeed;
    for (size_t i = 0; i < length; ++i) {
        text[i] = static_cast<uint8_t>(text[i] - key);
        key = static_cast<uint8_t>(key * (key + 1));
    }
}

inline void Skeleton_Scramble(uint8_t* text, size_t length) {
    uint8_t key = kSkeletonScrambleSeed;
    for (size_t i = 0; i < length; ++i) {
        text[i] = static_cast<uint8_t>(text[i] + key);
        key = static_cast<uint8_t>(key * (key + 1));
    }
}
