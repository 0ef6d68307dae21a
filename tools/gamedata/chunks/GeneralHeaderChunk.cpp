// "GEN8" (and "GEN7", "GENL"): the general header.

#include <algorithm>
#include <cinttypes>
#include <cstring>

#include "Files/File/GameFileHeader.h"
#include "tools/gamedata/ChunkModule.h"
#include "tools/gamedata/NamedBits.h"

namespace {

// Writes the general header as one zeroed block whose fields are set at fixed offsets, and prints
// a parsed header. Write also passes the bytecode version and model to later chunks through the
// build context. If the description gives no last instance id, it leaves the place of that word in
// the context, and GeneralHeader_FinishLastInstanceId fills it in later. This table of flag names
// serves both directions.
const NamedBit kFlagNames[] = {
    {"full_screen", kHeaderFullScreen},
    {"keep_aspect", kHeaderKeepAspect},
    {"show_cursor", kHeaderShowCursor},
    {"sizeable", kHeaderSizeable},
    {"steam", kHeaderSteam},
    {"roaming_save", kHeaderRoamingSave},
    {"borderless", kHeaderBorderless},
    {"object_model", kHeaderObjectModel},
    {"splash", kHeaderSplash},
};
constexpr int kFlagNameCount = sizeof kFlagNames / sizeof kFlagNames[0];

void Write(DescObject& entry, ChunkBlob& blob, BuildContext& context) {
    const int v = static_cast<int>(entry.Int("bytecode_version", 17));
    if (v < 0 || v > 255) entry.Fail("\"bytecode_version\" must be 0 to 255");
    const std::vector<int64_t> rooms = entry.Indices("room_order", IndexTable::Room);
    const RoomOrderPlace place = GameHeader_RoomOrderPlace(v);
    if (v <= 7 && !rooms.empty())
        entry.Fail("a header below version 8 keeps its room order where the project name stands");

    const uint32_t N = static_cast<uint32_t>(rooms.size());
    // From version 14 on, the room list is followed by the game speed, which takes the last word:
    // three rooms give 188 bytes with the speed at 184. Older headers have at least 124 bytes and
    // grow only when the room list reaches further.
    const uint32_t size = v >= 14 ? 176 + 4 * N : std::max<uint32_t>(124, place.listAt + 4 * N);
    blob.Zeros(size);
    // A field that would lie beyond the end of the block is skipped, so the calls below need no
    // version checks of their own.
    auto put = [&](uint32_t at, uint32_t value) {
        if (at + 4 <= size) blob.SetU32(at, value);
    };
    auto text = [&](uint32_t at, const std::optional<std::string>& value) {
        if (value && at + 4 <= size) blob.RefAt(at, AtText(*value));
    };

    // The debug value takes the low byte and the version the next one: debug 0 and version 17 give
    // 0x1100.
    blob.SetU32(0, static_cast<uint32_t>(entry.Int("debug", 0) & 0xFF) | static_cast<uint32_t>(v) << 8);
    // Testing for the key first limits the default to a missing "config"; a key that is present
    // goes through OptionalString.
    text(8, entry.Has("config") ? entry.OptionalString("config") : std::optional<std::string>("Default"));
    if (entry.Has("last_instance_id")) {
        put(12, entry.Word("last_instance_id", 100000));
    } else if (12 + 4 <= size) {
        // The pointer is kept in the context, so this blob must still exist when the id is filled
        // in.
        context.headerBlob = &blob;
        context.headerLastInstanceIdAt = 12;
    }
    put(16, entry.Word("last_tile_id", 10000000));
    put(20, entry.Word("game_id", 0));
    text(40, entry.Has("project_name") ? entry.OptionalString("project_name") : std::optional<std::string>("Game"));
    const uint32_t model = entry.Word("model_version", 2);
    put(44, model);
    put(60, entry.Word("window_width", 640));
    put(64, entry.Word("window_height", 480));
    uint32_t flags = entry.Word("flags", 0) | NamedBits_Parse(entry.Strings("flag_names"), kFlagNames, kFlagNameCount,
                                                              entry.Path() + ".flag_names");
    // The cursor default applies only when "flags" is absent and no name set a bit; an explicit
    // "flags": 0 stays 0.
    if (!entry.Has("flags") && flags == 0) flags = kHeaderShowCursor;
    put(68, flags);
    text(100, entry.OptionalString("display_name"));
    const int64_t optionWord = entry.Int("option_word", 4);
    // The 64-bit value is split with its low half first, so 4 is stored as the words 4 and 0.
    put(112, static_cast<uint32_t>(optionWord));
    put(116, static_cast<uint32_t>(static_cast<uint64_t>(optionWord) >> 32));
    put(120, entry.Word("steam_app_id", 0));
    put(place.countAt, N);
    for (uint32_t i = 0; i < N; ++i) put(place.listAt + 4 * i, static_cast<uint32_t>(rooms[i]));
    const float speed = static_cast<float>(entry.Number("game_speed", 60.0));
    if (v >= 14) {
        uint32_t bits;
        std::memcpy(&bits, &speed, sizeof bits);
        put(172 + 4 * N, bits);
    }
    entry.Finish();
    // Font and object chunks choose their record layout by this version, so the header has to be
    // written before them.
    context.bytecodeVersion = v;
    context.newerModel = model >= 2;
}

}  // namespace

// Call this once lastRoomInstanceId has its final value. It does nothing if the description gave
// an id, as the pointer is then never set.
void GeneralHeader_FinishLastInstanceId(BuildContext& context) {
    if (context.headerBlob) {
        context.headerBlob->SetU32(context.headerLastInstanceIdAt, static_cast<uint32_t>(context.lastRoomInstanceId));
    }
}

namespace {

bool Dump(ChunkReader& chunk, const GameFileInfo&, DumpText& out) {
    GameHeader h;
    if (!GameHeader_Parse(chunk, h)) return false;
    out.Line("debug %u", h.debugFlag);
    out.Line("bytecode_version %u", h.bytecodeVersion);
    out.Line("config %s", DumpText::Quote(h.configName).c_str());
    out.Line("last_instance_id %u", h.lastInstanceId);
    out.Line("last_tile_id %u", h.lastTileId);
    out.Line("game_id %u", h.gameId);
    out.Line("project_name %s", DumpText::Quote(h.projectName).c_str());
    out.Line("model_version %u", h.modelVersion);
    // Window size and flags are printed only if the parser found them in this header.
    if (h.hasWindow) {
        out.Line("window %d x %d", h.windowWidth, h.windowHeight);
        out.Line("flags %s", NamedBits_Describe(h.flags, kFlagNames, kFlagNameCount).c_str());
    }
    out.Line("display_name %s", DumpText::Quote(h.displayName).c_str());
    out.Line("option_word 0x%016" PRIx64, h.optionWord);
    out.Line("steam_app_id %u", h.steamAppId);
    std::string rooms;
    for (int32_t room : h.roomOrder) rooms += " " + std::to_string(room);
    out.Line("room_order %zu:%s", h.roomOrder.size(), rooms.c_str());
    if (h.hasGameSpeed) out.Line("game_speed %g", h.gameSpeed);
    return true;
}

}  // namespace

extern const ChunkModule kGeneralHeaderModule = {{"GEN8", "GEN7", "GENL", nullptr}, Write, Dump};
