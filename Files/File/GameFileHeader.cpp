/*
 * Turns the header chunk into a GameHeader, reading more fields as the bytecode version rises.
 * GameHeader_Parse reads the fixed fields first, then the versioned ones, then the room order,
 * whose place comes from GameHeader_RoomOrderPlace. Failed reads return zeros and are remembered
 * by the ChunkReader, so the result counts only when the parse returns true.
 */
#include "Files/File/GameFileHeader.h"

namespace {

// A 64-bit header value from its two words. The low word is zero-extended: extending its sign
// would turn every bit of the high word on whenever bit 31 of the low word is set.
uint64_t ReadWide(ChunkReader& chunk, uint32_t at) {
    uint64_t low = chunk.U32(at);
    uint64_t high = chunk.U32(at + 4);
    return high << 32 | low;
}

}  // namespace

// From version 8 on, the count moves back as fields are added before it: the 4-byte name offset at
// 100 moves it to 104 in version 10, and the 8 bytes at 104 move it to 112 in version 11.
RoomOrderPlace GameHeader_RoomOrderPlace(int v) {
    if (v <= 7) return {36, 40};
    if (v <= 9) return {100, 104};
    if (v == 10) return {104, 108};
    if (v == 11) return {112, 116};
    if (v == 12) return {120, 124};
    if (v == 13) return {124, 128};
    return {128, 132};
}

bool GameHeader_Parse(ChunkReader& chunk, GameHeader& out) {
    // Resetting first leaves fields that an older version lacks at their defaults, whatever the
    // caller passed in.
    out = GameHeader{};
    out.debugFlag = chunk.U8(0);
    out.bytecodeVersion = chunk.U8(1);
    const int v = out.bytecodeVersion;
    out.configName = chunk.Text(chunk.U32(8));
    out.lastInstanceId = chunk.U32(12);
    out.lastTileId = chunk.U32(16);
    out.gameId = chunk.U32(20);
    for (uint32_t i = 0; i < 16; ++i) out.guid[i] = chunk.U8(24 + i);
    out.projectName = chunk.Text(chunk.U32(40));
    out.modelVersion = chunk.U32(44);
    if (v >= 8) {
        out.hasWindow = true;
        out.windowWidth = chunk.I32(60);
        out.windowHeight = chunk.I32(64);
        out.flags = chunk.U32(68);
        // A size of 0 or less asks for the default size.
        if (out.windowWidth > kMaxHeaderWindowExtent || out.windowHeight > kMaxHeaderWindowExtent) {
            chunk.Fail("window size %d x %d is past what the runner can hold (at most %d x %d)", out.windowWidth,
                       out.windowHeight, kMaxHeaderWindowExtent, kMaxHeaderWindowExtent);
            return false;
        }
    }
    if (v >= 10) {
        // Offset 0 gives null and keeps the default name.
        if (const char* name = chunk.Text(chunk.U32(100))) out.displayName = name;
    }
    if (v >= 11) out.value104 = ReadWide(chunk, 104);
    if (v >= 12) out.optionWord = ReadWide(chunk, 112);
    if (v >= 13) out.steamAppId = chunk.U32(120);

    RoomOrderPlace place = GameHeader_RoomOrderPlace(v);
    uint32_t count = chunk.U32(place.countAt);
    // This must precede the reserve, or a damaged count could ask for gigabytes.
    if (chunk.Failed() || !chunk.CheckCount(place.listAt, count, 4, "room order entries")) return false;
    out.roomOrder.reserve(count);
    for (uint32_t i = 0; i < count; ++i) out.roomOrder.push_back(chunk.I32(place.listAt + 4 * i));

    if (v >= 14 && out.NewerModel()) {
        out.hasGameSpeed = true;
        // The speed lies 40 bytes past the list's end: 3 rooms fill 132 to 143, and it is read at
        // 184.
        out.gameSpeed = chunk.F32(172 + 4 * count);
    }
    return !chunk.Failed();
}
