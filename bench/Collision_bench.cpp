// Cost of the collision pass per frame with the collision tree, for 1,000, 10,000 and 50,000
// instances (or the sizes given as arguments) moving in a room whose area grows with their number
// (so each instance meets about as many others at every size): the median frame of 100, in wall-clock
// time and in the thread's processor time (which other programs on a shared machine do not
// lengthen), every size on the processor the benchmark started on. A pass whose cost grows like
// N log N keeps the last column steady.
// `--frames N` (first) measures N frames instead of 100, so that a profiler's run stays short.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <random>
#include <string_view>
#include <utility>
#include <vector>

#include "Files/Code/GameLink.h"
#include "Files/Collision/CollisionPass.h"
#include "Files/Collision/CollisionTree.h"
#include "Files/Collision/CollisionTreeServices.h"
#include "Files/Object/EventDispatch.h"
#include "Files/Object/Instance.h"
#include "Files/Collision/Instance_BBox.h"
#include "Files/Object/Object.h"
#include "Files/Sprite/SpriteInstanceHooks.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/Sprite_Main.h"
#include "bench/support/InstanceCounts.h"
#include "bench/support/OneProcessor.h"
#include "bench/support/Usage.h"

namespace {

int g_events = 0;
uint64_t g_eventOrder = 1469598103934665603ull;  // FNV-1a over each event's pair of ids, in order
void CountEvent(CInstance* self, CInstance* other) {
    ++g_events;
    for (int32_t id : {self->id, other->id}) g_eventOrder = (g_eventOrder ^ uint32_t(id)) * 1099511628211ull;
}

// A 16 × 16 sprite with a plain box mask.
int BoxSprite() {
    const int index = Sprite_CreateEmpty();
    CSprite* sprite = Sprite_Data(index);
    sprite->frameCount = 1;
    sprite->width = sprite->height = 16;
    sprite->bbox = {0, 0, 15, 15};
    sprite->precise = false;
    return index;
}

double ThreadMicroseconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1e6 + now.tv_nsec / 1e3;
}

struct Result {
    double microsecondsPerFrame;
    double cpuMicrosecondsPerFrame;
    double candidatesPerFrame;
    int32_t treeNodes;
};

Result Run(int count, int frames) {
    RoomInstanceLists room;
    g_CurrentRoomInstances = &room;
    CObject* object = new CObject(0, "mover", -1);
    Object_Insert(object);
    object->spriteIndex = BoxSprite();
    object->AddEvent(EVENT_COLLISION, 0, 0);
    Object_LinkParents();
    Object_RebuildEventLists();
    CollisionTree_Rebuild(true);

    const float side = 32.0f * std::sqrt(float(count));  // about one instance per 32 × 32 pixels
    std::mt19937 random(count);
    std::uniform_real_distribution<float> at(0, side), speed(-3, 3);
    std::vector<CInstance*> instances;
    for (int i = 0; i < count; ++i) {
        auto* instance = new CInstance(at(random), at(random), INSTANCE_ID_BASE + 1 + i, 0, true);
        Instance_AddToIdMap(instance);
        InstanceList_AddByDepth(&room.active, instance);
        instance->SetHspeed(speed(random));
        instance->SetVspeed(speed(random));
        CollisionTree_AddInstance(instance);
        instances.push_back(instance);
    }
    auto frame = [&] {
        for (CInstance* instance : instances) {
            instance->xprevious = instance->x;
            instance->yprevious = instance->y;
            float x = instance->x + instance->hspeed, y = instance->y + instance->vspeed;
            if (x < 0 || x > side) instance->SetHspeed(-instance->hspeed);
            if (y < 0 || y > side) instance->SetVspeed(-instance->vspeed);
            instance->SetPosition(instance->x + instance->hspeed, instance->y + instance->vspeed);
        }
        const auto start = std::chrono::steady_clock::now();
        const double cpuStart = ThreadMicroseconds();
        HandleCollision();
        const double cpu = ThreadMicroseconds() - cpuStart;
        return std::pair{std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count(),
                         cpu};
    };
    for (int i = 0; i < 10; ++i) frame();
    std::vector<double> times, cpuTimes;
    double candidates = 0;
    for (int i = 0; i < frames; ++i) {
        const auto [wall, cpu] = frame();
        times.push_back(wall);
        cpuTimes.push_back(cpu);
        candidates += g_CollisionPassStats.candidateTests;
    }
    // The median frame: other programs on a shared machine lengthen some frames, not the median.
    std::sort(times.begin(), times.end());
    std::sort(cpuTimes.begin(), cpuTimes.end());
    Result result{times[times.size() / 2], cpuTimes[cpuTimes.size() / 2], candidates / frames,
                  CollisionTree_Index()->NodesInUse()};

    Instance_DeleteAll();
    Object_FreeEventLists();
    Object_FreeAll();
    CollisionTree_Reset();
    g_CurrentRoomInstances = nullptr;
    return result;
}

}  // namespace

int main(int argc, char** argv) {
    if (bench::HelpAsked(argc, argv, "bench_collision [--frames N] [INSTANCES...]")) return 0;
    int frames = 100;
    if (argc >= 3 && std::string_view(argv[1]) == "--frames") {
        const long wanted = std::strtol(argv[2], nullptr, 10);
        if (wanted < 1 || wanted > 100000) {
            std::fprintf(stderr, "usage: %s [--frames 1..100000] [INSTANCES...]\n", argv[0]);
            return 2;
        }
        frames = int(wanted);
        argv[2] = argv[0];
        argc -= 2;
        argv += 2;
    }
    const std::vector<int> sizes = bench::InstanceCounts(argc, argv);
    if (sizes.empty()) return 2;

    static CompiledFunction functions[] = {CompiledFunction_Code("zsl_Bench_Collision", CountEvent)};
    static CompiledGameLink link{};
    link.functionCount = 1;
    link.functions = functions;
    g_GameLink = &link;
    EventDispatch_Init();
    Object_Init();
    Collision_InstallServices();
    Sprite_InstallInstanceHooks();
    g_CollisionTreeEnabled = true;
    g_CollisionRoundPositions = true;

    // Every size on one processor: the figures are compared with each other.
    if (const int cpu = bench::StayOnThisProcessor(); cpu >= 0) std::printf("on processor %d\n", cpu);
    std::printf("%10s %14s %14s %18s %12s %22s\n", "instances", "us per frame", "cpu us", "candidates/frame",
                "tree nodes", "cpu us / (N log2 N) x1000");
    for (int count : sizes) {
        const Result r = Run(count, frames);
        const double nlogn = count * std::log2(double(count));
        std::printf("%10d %14.1f %14.1f %18.0f %12d %26.3f\n", count, r.microsecondsPerFrame, r.cpuMicrosecondsPerFrame,
                    r.candidatesPerFrame, r.treeNodes, 1000.0 * r.cpuMicrosecondsPerFrame / nlogn);
    }
    std::printf("collision events run: %d (order checksum %016llx)\n", g_events, (unsigned long long)g_eventOrder);
    return 0;
}
