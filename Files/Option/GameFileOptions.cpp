/*
 * Turns the options chunk into plain values, whichever of two layouts it has. The sign of the
 * first word picks the layout; both paths then check that the fixed header fits, read the same set
 * of fields from different offsets and end with the shared constant table. Failures collect in the
 * reader, whose state decides the final result.
 */
#include "Files/Option/GameFileOptions.h"

// There is no row for bit 19, so the old layout leaves it clear, as the mask does for the new one.
const OldOptionWord kOldOptionWords[] = {
    {0, 0},   {4, 1},    {8, 2},    {12, 3},   {16, 4},   {24, 5},   {28, 6},   {36, 7},
    {52, 8},  {60, 9},   {64, 10},  {68, 11},  {72, 12},  {76, 13},  {80, 14},  {88, 15},
    {92, 16}, {108, 17}, {116, 18}, {124, 20}, {128, 21}, {132, 22}, {136, 23},
};
const int kOldOptionWordCount = sizeof kOldOptionWords / sizeof kOldOptionWords[0];

namespace {

constexpr uint32_t kNewHeaderSize = 64;
constexpr uint32_t kOldHeaderSize = 144;

void ReadConstants(ChunkReader& chunk, uint32_t countAt, OptionsChunk& out) {
    uint32_t count = chunk.U32(countAt);
    // The count is checked against the chunk before it sizes the reserve, so a damaged count
    // cannot ask for a huge allocation.
    if (chunk.Failed() || !chunk.CheckCount(countAt + 4, count, 8, "constants")) return;
    out.constants.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        // Pairs of text offsets follow the count: with the count at 60, pair 2 has its name offset
        // at 80 and its value offset at 84.
        uint32_t at = countAt + 4 + 8 * i;
        const char* name = chunk.Text(chunk.U32(at));
        const char* value = chunk.Text(chunk.U32(at + 4));
        out.constants.push_back({name ? name : "", value ? value : ""});
    }
}

}  // namespace

bool Options_Parse(ChunkReader& chunk, int bytecodeVersion, OptionsChunk& out) {
    out = OptionsChunk{};
    int32_t first = chunk.I32(0);
    if (chunk.Failed()) return false;
    out.newLayout = first < 0;
    if (out.newLayout) {
        out.version = chunk.U32(4);
        if (out.version != 2) {
            // An unknown version is reported through the flag, not as a failure, so the caller
            // must look at refused as well.
            out.refused = true;
            return !chunk.Failed();
        }
        if (!chunk.CheckCount(0, 1, kNewHeaderSize, "option headers")) return false;
        out.bits = chunk.U32(8) & ~(1u << 19);
        if (bytecodeVersion < 5) out.bits &= ~(1u << 23);
        out.value16 = chunk.I32(16);
        out.windowColour = chunk.U32(20);
        out.colourDepth = chunk.I32(24);
        out.resolution = chunk.I32(28);
        out.frequency = chunk.I32(32);
        out.value36 = chunk.I32(36);
        out.value40 = chunk.I32(40);
        out.optionText = chunk.Text(chunk.U32(52));
        out.value56 = chunk.U32(56) != 0 ? 1 : 0;
        ReadConstants(chunk, 60, out);
        return !chunk.Failed();
    }

    if (!chunk.CheckCount(0, 1, kOldHeaderSize, "option headers")) return false;
    for (int i = 0; i < kOldOptionWordCount; ++i) {
        const OldOptionWord& word = kOldOptionWords[i];
        if (word.bit == 23 && bytecodeVersion < 5) continue;
        if (chunk.U32(word.at) != 0) out.bits |= 1u << word.bit;
    }
    out.value16 = chunk.I32(20);
    out.windowColour = chunk.U32(32);
    out.colourDepth = chunk.I32(40);
    out.resolution = chunk.I32(44);
    out.frequency = chunk.I32(48);
    out.value36 = chunk.I32(56);
    out.value40 = chunk.I32(84);
    out.optionText = chunk.Text(chunk.U32(104));
    out.value56 = chunk.U32(112) != 0 ? 1 : 0;
    ReadConstants(chunk, 140, out);
    return !chunk.Failed();
}
