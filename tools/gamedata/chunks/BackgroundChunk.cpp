// "BGND" (backgrounds and tilesets: a name, the three flags, a texture-page entry and, for a
// tileset, its tile geometry and tile id table).
//
//     {"tag": "BGND", "backgrounds": [{"name": "ts_ground", "page_entry": "TPAG#0",
//         "tileset": {"tile_width": 16, "tile_height": 16, "columns": 4, "count": 8,
//                     "frames": 1, "frame_time": 0, "ids": [0, 1, 2, ...]}}, null]}

#include "Files/Background/Background.h"
#include "tools/gamedata/ChunkModule.h"

namespace {

// The tileset version the runner reads tileset fields from (above 1).
constexpr int32_t kTilesetVersion = 2;

// Writes the tail of a background record. Its fixed part takes 44 bytes with or without a tileset:
// a version word, 32 bytes of geometry and an 8-byte frame time. Only a tileset adds the id table
// after it, so a field added to one branch must be added to the other.
void WriteTileset(DescObject* tileset, ChunkBlob& blob) {
    if (!tileset) {
        blob.I32(0);     // no tileset data
        blob.Zeros(32);  // tile geometry
        blob.U64(0);     // frame time
        return;
    }
    const int64_t count = tileset->Int("count", 0), frames = tileset->Int("frames", 1);
    if (count < 0 || frames < 0) tileset->Fail("\"count\" and \"frames\" must not be negative");
    blob.I32(static_cast<int32_t>(tileset->Int("version", kTilesetVersion)));
    blob.I32(static_cast<int32_t>(tileset->RequiredInt("tile_width")));
    blob.I32(static_cast<int32_t>(tileset->RequiredInt("tile_height")));
    blob.I32(static_cast<int32_t>(tileset->Int("border_x", 0)));
    blob.I32(static_cast<int32_t>(tileset->Int("border_y", 0)));
    blob.I32(static_cast<int32_t>(tileset->RequiredInt("columns")));
    blob.I32(static_cast<int32_t>(frames));
    blob.I32(static_cast<int32_t>(count));
    // Completes the eight geometry words, the same 32 bytes that the branch without a tileset
    // fills with zeros.
    blob.I32(0);
    blob.U64(static_cast<uint64_t>(tileset->Int("frame_time", 0)));
    std::vector<int64_t> ids = tileset->Ints("ids");
    // The default table is grouped by tile, not by frame: count 3 with 2 frames gives 0 0 1 1 2 2.
    if (ids.empty()) {
        // Tile t shows page cell t in every frame.
        for (int64_t t = 0; t < count; ++t) ids.insert(ids.end(), static_cast<size_t>(frames), t);
    }
    // Holds for the default table by construction, so this catches lists from the description:
    // count 8 with 2 frames needs 16 ids.
    if (static_cast<int64_t>(ids.size()) != count * frames) tileset->Fail("\"ids\" must hold count × frames ids");
    for (int64_t id : ids) blob.I32(static_cast<int32_t>(id));
    tileset->Finish();
}

// Writes the count, a pointer per slot and then the records; a null background keeps its index
// through a 0 pointer.
void WriteBackgrounds(DescObject& entry, ChunkBlob& blob, BuildContext&) {
    auto backgrounds = entry.Objects("backgrounds");
    blob.U32(static_cast<uint32_t>(backgrounds.size()));
    for (size_t i = 0; i < backgrounds.size(); ++i) {
        if (backgrounds[i])
            blob.Ref(AtLabel("BGND#" + std::to_string(i)));
        else
            blob.U32(0);
    }
    for (size_t i = 0; i < backgrounds.size(); ++i) {
        if (!backgrounds[i]) continue;
        DescObject& background = *backgrounds[i];
        blob.Label("BGND#" + std::to_string(i));
        blob.TextRef(background.RequiredString("name"));
        blob.I32(background.Bool("transparent", false) ? 1 : 0);
        blob.I32(background.Bool("smooth", false) ? 1 : 0);
        blob.I32(background.Bool("preload", true) ? 1 : 0);
        // The texture-page entry lies outside this chunk, so it is referred to by label. An empty
        // name stores 0, meaning no entry.
        const std::string page = background.PageEntry("page_entry");
        if (page.empty())
            blob.U32(0);
        else
            blob.Ref(AtLabel(page));
        // The optional must outlive the call, because WriteTileset receives a pointer into it, or
        // null when the description has no tileset.
        std::optional<DescObject> tileset = background.Object("tileset");
        WriteTileset(tileset ? &*tileset : nullptr, blob);
        background.Finish();
    }
    entry.Finish();
}

// Prints one line per background, plus two more for a tileset.
bool DumpBackgrounds(ChunkReader& chunk, const GameFileInfo& info, DumpText& out) {
    std::vector<BackgroundChunkRecord> records;
    if (!BackgroundChunk_Parse(chunk, info, records)) return false;
    out.Line("backgrounds %zu", records.size());
    for (size_t i = 0; i < records.size(); ++i) {
        const BackgroundChunkRecord& r = records[i];
        if (!r.present) {
            out.Line("%zu (none)", i);
            continue;
        }
        out.Line("%zu %s transparent %d smooth %d preload %d entry %u", i, DumpText::Quote(r.name).c_str(),
                 r.transparent, r.smooth, r.preload, r.entryOffset);
        // Version 0, which WriteTileset stores when there is no tileset, ends the record's output
        // here, as do version 1 and files without the newer model.
        if (r.tilesetVersion <= 1 || !info.newerModel) continue;
        out.Line("  tileset %dx%d border %d,%d columns %d frames %d count %d frame time %lld", r.tileWidth,
                 r.tileHeight, r.borderX, r.borderY, r.tileColumns, r.framesPerTile, r.tileCount,
                 static_cast<long long>(r.frameTime));
        std::string ids;
        for (int32_t id : r.tileIds) ids += (ids.empty() ? "" : " ") + std::to_string(id);
        out.Line("  ids [%s]", ids.c_str());
    }
    return true;
}

}  // namespace

// The one way in from outside: both functions are local to this source file, and extern gives the
// const table external linkage.
extern const ChunkModule kBackgroundsModule = {{"BGND", nullptr}, WriteBackgrounds, DumpBackgrounds};
