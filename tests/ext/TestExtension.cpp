// A small native library of the kind a game ships beside its data file. It exports:
//   testext_add(real, real) -> real                the sum
//   testext_repeat(real, string) -> string         the text repeated that many times
//   testext_sum16(16 reals) -> real                the sum of all sixteen
//   RegisterCallbacks(post, create map, add real, add string)   keeps the runtime's entry points
//   testext_callbacks() -> real                    how many of the four entry points were non-null
//   testext_post(real event, string text) -> real  posts a map {"text", "value", "source"} as that
//                                                  asynchronous event; the map's index, or -1
//   testext_load_folder() -> string                the current folder while the library was loaded
//   testext_tick() -> real                         counts one call; the count so far
//   testext_ticks() -> real                        the count

#include <cstdint>
#include <filesystem>
#include <string>

extern "C" {
using PostEvent = void (*)(int32_t map, int32_t eventNumber);
using CreateMapWithPairs = int32_t (*)(int32_t count, ...);
using MapAddReal = int32_t (*)(int32_t map, const char* key, double value);
using MapAddString = int32_t (*)(int32_t map, const char* key, const char* value);
}

namespace {

PostEvent g_post = nullptr;
CreateMapWithPairs g_createMap = nullptr;
MapAddReal g_addReal = nullptr;
MapAddString g_addString = nullptr;

std::string g_loadFolder;
std::string g_repeated;
int g_ticks = 0;

struct RecordLoadFolder {
    RecordLoadFolder() {
        std::error_code error;
        g_loadFolder = std::filesystem::current_path(error).string();
    }
} g_recordLoadFolder;

}  // namespace

extern "C" {

double testext_add(double a, double b) { return a + b; }

const char* testext_repeat(double count, const char* text) {
    g_repeated.clear();
    for (int i = 0; i < static_cast<int>(count) && text; ++i) g_repeated += text;
    return g_repeated.c_str();
}

double testext_sum16(double a0, double a1, double a2, double a3, double a4, double a5, double a6, double a7, double a8,
                     double a9, double a10, double a11, double a12, double a13, double a14, double a15) {
    return a0 + a1 + a2 + a3 + a4 + a5 + a6 + a7 + a8 + a9 + a10 + a11 + a12 + a13 + a14 + a15;
}

void RegisterCallbacks(PostEvent post, CreateMapWithPairs createMap, MapAddReal addReal, MapAddString addString) {
    g_post = post;
    g_createMap = createMap;
    g_addReal = addReal;
    g_addString = addString;
}

double testext_callbacks() {
    return (g_post ? 1 : 0) + (g_createMap ? 1 : 0) + (g_addReal ? 1 : 0) + (g_addString ? 1 : 0);
}

double testext_post(double eventNumber, const char* text) {
    if (!g_post || !g_createMap || !g_addReal || !g_addString) return -1;
    const int32_t map = g_createMap(1, "text", 0.0, text);
    g_addReal(map, "value", 42.0);
    g_addString(map, "source", "testext");
    g_post(map, static_cast<int32_t>(eventNumber));
    return map;
}

const char* testext_load_folder() { return g_loadFolder.c_str(); }

double testext_tick() { return ++g_ticks; }
double testext_ticks() { return g_ticks; }
}
