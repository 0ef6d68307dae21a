#pragma once
// The options chunk ("OPTN") as plain values, in either of its two layouts.

#include <cstdint>
#include <vector>

#include "Files/File/GameFileReader.h"

// Option bits, numbered as the new layout stores them; the old layout's words map onto them.
enum OptionBit : uint32_t {
    kOptionFullScreen = 1u << 0,
    kOptionInterpolate = 1u << 1,
    kOptionNewAudio = 1u << 2,
    kOptionShowCursor = 1u << 4,
    kOptionChangeDisplayMode = 1u << 7,
    kOptionAltEnter = 1u << 9,
    kOptionFreezeInactive = 1u << 15,
    kOptionAbortOnError = 1u << 21,
    kOptionCollisionTree = 1u << 26,
    kOptionCollisionCompat = 1u << 27,
    kOptionOpenFileAccess = 1u << 28,
};

struct OptionConstant {
    const char* name;  // texts point into the file
    const char* value;
};

struct OptionsChunk {
    bool newLayout = false;  // first word negative
    uint32_t version = 0;    // new layout only
    bool refused = false;    // new layout with a version other than 2: nothing else was read
    uint32_t bits = 0;       // see OptionBit; bit 19 is never read, bit 23 only from bytecode version 5
    int32_t value16 = 100;
    uint32_t windowColour = 0xFFFFFF;
    int32_t colourDepth = 0;
    int32_t resolution = 0;
    int32_t frequency = 0;
    int32_t value36 = 0;
    int32_t value40 = 0;
    const char* optionText = nullptr;
    int32_t value56 = 255;
    std::vector<OptionConstant> constants;  // every pair as stored, "@@" settings included
};

// Byte offsets of the old layout's words, and the new-layout bit each boolean word stands for.
struct OldOptionWord {
    uint32_t at;
    uint32_t bit;
};
extern const OldOptionWord kOldOptionWords[];
extern const int kOldOptionWordCount;

// Fails (through the reader) when a field, the constant table or a constant's text lies outside
// the chunk or the file. A refused chunk is not a failure.
bool Options_Parse(ChunkReader& chunk, int bytecodeVersion, OptionsChunk& out);
