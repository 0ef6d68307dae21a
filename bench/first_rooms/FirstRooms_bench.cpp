// Every room of the first game entered in turn, headless by the real runner on the game's data
// file, with the player parked at the room's arrival point (where the first door into it puts the
// player; the room's centre when no door leads there), and run for 600 frames. For each room it
// prints the median main-thread CPU time a frame of the steps (all of the frame but the room's
// drawing) and of the drawing, then the ten heaviest rooms.
//
//   bench-first-rooms [FILE.win] [--room N]...
//
// FILE is the first game's data file (build/first/first.win by default). With --room only the
// rooms named (by index) are run, which keeps a profile of one room free of the others. The runner runs on its
// fixed test clock, so frames never wait for their time slot. A room that leaves by itself (a
// title, a scene that ends) is measured as it runs, into the rooms it goes to.
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "bench/support/FrameBars.h"
#include "Files/Object/Function_Instance.h"
#include "Files/Object/Instance.h"
#include "Files/Room/RoomChangeCommands.h"
#include "Files/Room/RoomFlow.h"
#include "Files/Run/FrameLoop.h"
#include "Files/File/Folders.h"
#include "Files/Base/RunHooks.h"
#include "Files/Runner/Runner.h"
#include "games/first/GameCode.h"
#include "host/os/Os.h"
#include "bench/support/HeadlessGame.h"
#include "bench/support/Usage.h"

namespace {

constexpr int kStartFrames = 3;
constexpr int kFramesPerRoom = 600;
constexpr double kTargetMs = 8.0;

struct RoomInfo {
    const char* name;
    int width, height;
    double arrivalX = -1, arrivalY = -1;
};

struct Figures {
    int room;
    double stepMs, drawMs;
};

struct Bench {
    CompiledGameLink* link = nullptr;
    std::vector<RoomInfo> rooms;
    double drawMs = 0;
    int frame = 0, room = -1;
    std::vector<double> steps, draws;
    std::vector<Figures> results;
    std::vector<int> only;  // the rooms to run; every room when empty
    bool done = false;
};
Bench g_bench;

double ThreadCpuMs() {
    timespec now;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

double Median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The rooms of the manifest and, for each, the point where the first door leading into it puts the
// player: each door's creation code run on a stand-in instance.
void ReadRooms(CompiledGameLink* link) {
    std::map<std::string, CompiledCode> code;
    for (intptr_t i = 0; i < link->functionCount; ++i) {
        if (link->functions[i].kind == CompiledKind::Code)
            code[link->functions[i].name] = CompiledFunction_AsCode(&link->functions[i]);
    }
    std::vector<std::string> doors;
#define FIRST_ROOM(name, width, height) g_bench.rooms.push_back({#name, width, height});
#define FIRST_INSTANCE(room, n, object, x, y) \
    if (std::string(#object).find("oor") != std::string::npos) doors.push_back("zsl_RoomCC_" #room "_" #n "_Create");
#include "games/first/FirstGame.def"
    CInstance* probe = Instance_CreateLayerByName(firstgame::obj::element_biological, 0, 0, "Instances");
    if (!probe) return;
    for (const std::string& door : doors) {
        auto found = code.find(door);
        if (found == code.end()) continue;
        firstgame::Slot(probe, firstgame::VAR_targetroom) = ScriptValue();
        found->second(probe, probe);
        if (!firstgame::Slot(probe, firstgame::VAR_targetroom).IsNumber()) continue;
        const int target = static_cast<int>(ScriptValue_ToReal(firstgame::Slot(probe, firstgame::VAR_targetroom)));
        if (target < 0 || target >= static_cast<int>(g_bench.rooms.size())) continue;
        RoomInfo& room = g_bench.rooms[target];
        if (room.arrivalX >= 0) continue;
        room.arrivalX = ScriptValue_ToReal(firstgame::Slot(probe, firstgame::VAR_targetX));
        room.arrivalY = ScriptValue_ToReal(firstgame::Slot(probe, firstgame::VAR_targetY));
    }
    ScriptValue id = ScriptValue::Real(probe->id);
    ZSL_instance_destroy(nullptr, nullptr, 1, &id);
}

void EnterRoom(int index) {
    const RoomInfo& room = g_bench.rooms[index];
    const double x = room.arrivalX >= 0 ? room.arrivalX : room.width / 2.0;
    const double y = room.arrivalX >= 0 ? room.arrivalY : room.height / 2.0;
    if (ZSL_instance_exists(nullptr, nullptr, firstgame::obj::velmari)) {
        firstgame::SetBuiltinOn(firstgame::obj::velmari, firstgame::BV_x, firstgame::Real(x));
        firstgame::SetBuiltinOn(firstgame::obj::velmari, firstgame::BV_y, firstgame::Real(y));
    }
    Room_Goto(index);
}

// The first room from `from` on that the run includes; the room count when none is left.
int NextRoom(int from) {
    const int count = static_cast<int>(g_bench.rooms.size());
    while (from < count && !g_bench.only.empty() &&
           std::find(g_bench.only.begin(), g_bench.only.end(), from) == g_bench.only.end())
        ++from;
    return from;
}

void BenchFrame(RunnerLoop& loop) {
    Bench& b = g_bench;
    bench::FrameBars_UseProcessorTime();
    if (b.room < 0 && b.frame == kStartFrames) {
        ReadRooms(b.link);
        b.room = NextRoom(0);
        b.frame = 0;
        if (b.room == static_cast<int>(b.rooms.size())) {
            b.done = true;
            g_RunState.running = false;
            return;
        }
        EnterRoom(b.room);
    }
    b.drawMs = 0;
    const double start = ThreadCpuMs();
    loop.FrameBody();
    b.drawMs = bench::FrameBars_LastFrame().drawMs;
    const double whole = ThreadCpuMs() - start;
    ++b.frame;
    if (b.room < 0) return;
    b.steps.push_back(whole - b.drawMs);
    b.draws.push_back(b.drawMs);
    if (b.frame < kFramesPerRoom) return;
    b.results.push_back({b.room, Median(b.steps), Median(b.draws)});
    std::printf("%4d %-32s %9.3f %9.3f\n", b.room, b.rooms[b.room].name, b.results.back().stepMs,
                b.results.back().drawMs);
    std::fflush(stdout);
    b.steps.clear();
    b.draws.clear();
    b.frame = 0;
    b.room = NextRoom(b.room + 1);
    if (b.room == static_cast<int>(b.rooms.size())) {
        b.done = true;
        g_RunState.running = false;
        return;
    }
    EnterRoom(b.room);
}

CompiledGameLink* FillAndInstrument(CompiledGameLink* link) {
    FirstGame_FillLinkRecord(link);
    g_bench.link = link;
    return link;
}

void Report() {
    std::vector<Figures> heaviest = g_bench.results;
    std::sort(heaviest.begin(), heaviest.end(),
              [](const Figures& a, const Figures& b) { return a.stepMs + a.drawMs > b.stepMs + b.drawMs; });
    std::printf("\nThe ten heaviest rooms (median step + draw ms a frame):\n");
    for (size_t i = 0; i < heaviest.size() && i < 10; ++i) {
        const Figures& f = heaviest[i];
        std::printf("%4d %-32s %9.3f\n", f.room, g_bench.rooms[f.room].name, f.stepMs + f.drawMs);
    }
    const bool met = heaviest.empty() || heaviest.front().stepMs + heaviest.front().drawMs < kTargetMs;
    std::printf("Every room's median step + draw under %.0f ms: %s\n", kTargetMs, met ? "met" : "NOT met");
}

}  // namespace

int main(int argc, char** argv) {
    if (bench::HelpAsked(argc, argv, "bench-first-rooms [FILE.win] [--room N]...")) return 0;
    std::vector<char*> rest = {argv[0]};
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) != "--room") {
            rest.push_back(argv[i]);
            continue;
        }
        char* end = nullptr;
        const long room = i + 1 < argc ? std::strtol(argv[i + 1], &end, 10) : -1;
        if (room < 0 || !end || *end) {
            std::fprintf(stderr, "usage: bench-first-rooms [FILE.win] [--room N]...\n");
            return 2;
        }
        g_bench.only.push_back(static_cast<int>(room));
        ++i;
    }
    const std::string game =
        bench::GameFile(static_cast<int>(rest.size()), rest.data(), "bench-first-rooms", "first", "first.win");
    if (game.empty()) return 2;

    std::printf("First game rooms: %d frames each, medians (ms a frame, main-thread CPU)\n", kFramesPerRoom);
    std::printf("%4s %-32s %9s %9s\n", "room", "name", "step", "draw");
    const int code = bench::RunHeadless("bench-first-rooms", argv[0], game, FillAndInstrument, BenchFrame);
    if (g_bench.results.empty()) {
        std::fprintf(stderr, "bench-first-rooms: no room ran (exit code %d)\n", code);
        return code ? code : 1;
    }
    if (!g_bench.done) std::printf("The game ended in room %d (exit code %d)\n", g_bench.room, code);
    Report();
    return 0;
}
