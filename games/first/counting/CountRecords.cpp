// The counting build's tally: every record of the function table with the number of times its
// function ran, written when the program ends to the file RUNNER_COUNT_RECORDS names (one
// "COUNT NAME" line per record, in table order), so that several runs can be added up.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// The record names, in the order of the first game's function table.
const char* const kRecords[] = {
#define FIRST_SCRIPT(name, slot) "zsl_Script_" #name,
#define FIRST_EVENT(object, event, number) "zsl_Object_" #object "_" #event "_" #number,
#define FIRST_COLLISION(object, key, partner) "zsl_Object_" #object "_Collision_" #key,
#define FIRST_MOMENT(timeline, number, step) "Timeline_" #timeline "_" #number,
#define FIRST_ROOM_CODE(room) "zsl_Room_" #room "_Create",
#define FIRST_INSTANCE(room, number, object, x, y) "zsl_RoomCC_" #room "_" #number "_Create",
#define FIRST_GLOBAL_SCRIPT(name) #name,
#include "games/first/FirstGame.def"
};

// Frame names are string literals, so a name's address finds its count quickly; names are
// compared by text only when the tally is written. The table is never freed: it must outlive the
// exit handler that writes it.
std::unordered_map<const char*, long long>& Runs() {
    static auto* runs = new std::unordered_map<const char*, long long>;
    return *runs;
}

void WriteTally() {
    const char* path = std::getenv("RUNNER_COUNT_RECORDS");
    if (!path || !*path) return;
    std::unordered_map<std::string, long long> byName;
    for (const auto& [name, count] : Runs()) byName[name] += count;
    FILE* out = std::fopen(path, "w");
    if (!out) {
        std::fprintf(stderr, "counting: cannot write %s\n", path);
        return;
    }
    for (const char* record : kRecords) {
        const auto found = byName.find(record);
        std::fprintf(out, "%lld %s\n", found == byName.end() ? 0LL : found->second, record);
    }
    std::fclose(out);
}

}  // namespace

void FirstGame_CountRecord(const char* name) {
    static const bool registered = std::atexit(WriteTally) == 0;
    (void)registered;
    ++Runs()[name];
}
