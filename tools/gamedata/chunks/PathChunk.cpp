// "PATH" (paths: a name, kind, closed flag, precision and control points each).
//
//     {"tag": "PATH", "paths": [{"name": "path_loop", "kind": "smooth", "closed": true, "precision": 4,
//                                "points": [{"x": 0, "y": 0, "speed": 100}, ...]}, null]}

#include "Files/Path/Path_Main.h"
#include "tools/gamedata/ChunkModule.h"

namespace {

// A missing "kind" means straight. The last statement is Fail with no return after it, so the
// function relies on Fail never returning.
int32_t PathKind(DescObject& path) {
    if (!path.Has("kind")) return PATH_KIND_STRAIGHT;
    const std::string kind = path.String("kind", "straight");
    if (kind == "straight") return PATH_KIND_STRAIGHT;
    if (kind == "smooth") return PATH_KIND_SMOOTH;
    path.Fail("kind must be \"straight\" or \"smooth\"");
}

// Works in two passes: first one word per path, a reference or 0 for null, then the records those
// references point to. Null entries keep their place, so a path's index in the file equals its
// index in the description.
void WritePaths(DescObject& entry, ChunkBlob& blob, BuildContext&) {
    auto paths = entry.Objects("paths");
    blob.U32(static_cast<uint32_t>(paths.size()));
    for (size_t i = 0; i < paths.size(); ++i) {
        if (paths[i])
            blob.Ref(AtLabel("PATH#" + std::to_string(i)));
        else
            blob.U32(0);
    }
    for (size_t i = 0; i < paths.size(); ++i) {
        if (!paths[i]) continue;
        DescObject& path = *paths[i];
        // The number is the position in the whole list, nulls included, and must be built as in
        // the first pass. For [A, null, B] the labels are PATH#0 and PATH#2.
        blob.Label("PATH#" + std::to_string(i));
        blob.TextRef(path.RequiredString("name"));
        blob.I32(PathKind(path));
        blob.I32(path.Bool("closed", true) ? 1 : 0);
        blob.I32(static_cast<int32_t>(path.Int("precision", 4)));
        auto points = path.Objects("points");
        blob.I32(static_cast<int32_t>(points.size()));
        for (auto& point : points) {
            // Points are stored inline right after their count, with no offsets, so an absent one
            // could not be expressed.
            if (!point) path.Fail("points must not hold null");
            blob.F32(static_cast<float>(point->Number("x", 0)));
            blob.F32(static_cast<float>(point->Number("y", 0)));
            blob.F32(static_cast<float>(point->Number("speed", 100)));
            point->Finish();
        }
        path.Finish();
    }
    entry.Finish();
}

// Prints an absent path as "(none)" under its own index, so the numbering matches the order of
// "paths". The kind appears as its stored number, not as the word PathKind accepts.
bool DumpPaths(ChunkReader& chunk, const GameFileInfo&, DumpText& out) {
    std::vector<PathChunkEntry> paths;
    if (!Path_ParseChunk(chunk, paths)) return false;
    out.Line("paths %zu", paths.size());
    for (size_t i = 0; i < paths.size(); ++i) {
        const PathChunkEntry& path = paths[i];
        if (!path.present) {
            out.Line("%zu (none)", i);
            continue;
        }
        out.Line("%zu %s kind %d closed %d precision %d points %zu", i, DumpText::Quote(path.name).c_str(), path.kind,
                 path.closed, path.precision, path.points.size());
        for (const PathPoint& point : path.points) out.Line("  (%g, %g) speed %g", point.x, point.y, point.speed);
    }
    return true;
}

}  // namespace

extern const ChunkModule kPathModule = {{"PATH", nullptr}, WritePaths, DumpPaths};
