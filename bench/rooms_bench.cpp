// Bookkeeping that grows with the number of instances: for 1,000, 10,000 and 50,000 instances,
// the room's end (room-end and clean-up events, every instance leaving the room, its layer, its
// object lists and the collision tree), the removal of a random half of a room's instances after
// they were destroyed, and the creation of a physics body for each instance of a room. Prints the
// milliseconds of each and the microseconds an instance (best of three rounds); work that is
// constant an instance keeps the second figure of each steady from size to size.
//
// The instances are of two objects under one parent (so each sits in three object lists), with a
// collision event between them (so the collision tree holds them), on one instance layer.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <malloc.h>
#include <random>
#include <vector>

#include "bench/support/OneProcessor.h"
#include "bench/support/ProcessorTime.h"
#include "Files/Base/ErrorReport.h"
#include "Files/Code/GameLink.h"
#include "Files/Collision/CollisionTree.h"
#include "Files/Collision/CollisionTreeServices.h"
#include "Files/Object/EventDispatch.h"
#include "Files/Object/Function_Instance.h"
#include "Files/Object/Instance.h"
#include "Files/Collision/Instance_BBox.h"
#include "Files/Object/Object.h"
#include "Files/Physics/PhysicsFixture.h"
#include "Files/Physics/PhysicsServices.h"
#include "Files/Physics/PhysicsWorld.h"
#include "Files/Room/Room.h"
#include "Files/Room/RoomChunk.h"
#include "Files/Room/Room_Layers.h"
#include "Files/Room/RoomFlow.h"
#include "Files/Room/RoomTable.h"
#include "Files/Run/RoomFlow.h"
#include "bench/support/InstanceCounts.h"
#include "bench/support/Usage.h"

namespace {

long g_events = 0;
void CountEvent(CInstance*, CInstance*) { ++g_events; }

// Processor time on the one processor the benchmark stays on (bench/support).
struct Clock {
    static double now() { return bench::ProcessorSeconds(); }
};
double Millis(double from, double to) { return 1e3 * (to - from); }

constexpr int32_t kParent = 0, kFirst = 1, kSecond = 2;

void DeclareObjects() {
    Object_Insert(new CObject(kParent, "base", -1));
    CObject* first = new CObject(kFirst, "first", kParent);
    CObject* second = new CObject(kSecond, "second", kParent);
    Object_Insert(first);
    Object_Insert(second);
    CObject* parent = Object_Data(kParent);
    parent->AddEvent(EVENT_OTHER, 5, 0);  // room end
    parent->AddEvent(EVENT_CLEANUP, 0, 0);
    first->AddEvent(EVENT_COLLISION, kSecond, 0);
    Object_LinkParents();
    Object_RebuildEventLists();
}

// A room of `count` placed instances, the two objects alternating on a grid, on one layer.
int32_t AddRoom(int count) {
    RoomChunkRecord record;
    record.present = true;
    record.name = "bench";
    record.formatVersion = kRoomLayersFormat;
    RoomLayerRecord layer;
    layer.name = "Instances";
    layer.id = 1;
    layer.kind = ROOM_LAYER_INSTANCES;
    layer.depth = 0;
    for (int i = 0; i < count; ++i) {
        const int32_t id = g_InstanceIdCounter + 1 + i;
        record.instances.push_back(RoomInstanceRecord{(i % 200) * 24, (i / 200) * 24, i % 2 ? kSecond : kFirst, id, -1,
                                                      1.0f, 1.0f, 1.0f, 0, 0xFFFFFFFF, 0.0f, -1});
        layer.instanceIds.push_back(id);
    }
    g_InstanceIdCounter += count;
    record.layers.push_back(layer);
    auto* room = new CRoom();
    Room_LoadFromRecord(room, record, 17);
    const int32_t index = Room_Count();
    Room_SetTemplate(index, room, record.name);
    return index;
}

struct Result {
    double roomEnd, destroy, bodies;  // milliseconds
    int destroyed;
    double slowestRoomEnd;  // of the rounds Run takes
};

Result RunOnce(int32_t index, int count) {
    Result result{};

    Room_Start(index, false);
    auto start = Clock::now();
    Room_End(false);
    result.roomEnd = Millis(start, Clock::now());

    Room_Start(index, false);
    std::vector<CInstance*> doomed;
    for (CInstance* at = Room_Current()->instances.active.first; at; at = at->nextInRoom) doomed.push_back(at);
    std::mt19937 random(count);
    std::shuffle(doomed.begin(), doomed.end(), random);
    doomed.resize(doomed.size() / 2);
    for (CInstance* instance : doomed) Instance_Destroy(instance);
    result.destroyed = int(doomed.size());
    start = Clock::now();
    Run_RemoveMarkedInstances();
    result.destroy = Millis(start, Clock::now());
    Room_End(false);

    Room_Start(index, false);
    CPhysicsWorld world(0.1f, 60);
    CPhysicsFixture* fixture = PhysicsFixture_Create();
    fixture->SetBoxShape(1, 1);
    fixture->density = 1;
    start = Clock::now();
    for (CInstance* at = Room_Current()->instances.active.first; at; at = at->nextInRoom) {
        world.CreateBody(fixture, at, 0, 0);
    }
    result.bodies = Millis(start, Clock::now());
    PhysicsFixture_DeleteAll(false);
    Room_End(false);  // the instances take their bodies with them
    return result;
}

// The best of three rounds of each figure, steadier on a shared machine.
Result Run(int count) {
    const int32_t index = AddRoom(count);
    Result best = RunOnce(index, count);
    best.slowestRoomEnd = best.roomEnd;
    for (int round = 1; round < 3; ++round) {
        const Result r = RunOnce(index, count);
        best.slowestRoomEnd = std::max(best.slowestRoomEnd, r.roomEnd);
        best.roomEnd = std::min(best.roomEnd, r.roomEnd);
        best.destroy = std::min(best.destroy, r.destroy);
        best.bodies = std::min(best.bodies, r.bodies);
    }
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    if (bench::HelpAsked(argc, argv, "bench_rooms [INSTANCES...]")) return 0;
    const std::vector<int> sizes = bench::InstanceCounts(argc, argv);
    if (sizes.empty()) return 2;
    // The C library gives the heap's top back to the system once enough of it is free, and when it
    // does depends on the order of earlier allocations: a round whose memory was given back pays
    // page faults for all of it again (the bodies column, 1,000 instances: 0.5 against 3 to 6 us).
    // Fixed thresholds keep every round on the same heap.
    mallopt(M_MMAP_THRESHOLD, 256 << 20);
    mallopt(M_TRIM_THRESHOLD, 512 << 20);

    static CompiledFunction functions[] = {CompiledFunction_Code("zsl_Bench_Rooms", CountEvent)};
    static CompiledGameLink link{};
    link.functionCount = 1;
    link.functions = functions;
    g_GameLink = &link;
    g_Headless = true;
    g_InstanceNewerModel = true;
    g_InstanceIdCounter = 100000;
    EventDispatch_Init();
    Object_Init();
    Room_Init();
    RoomFlow_InstallRoomServices();
    Collision_InstallServices();
    Physics_InstallServices();
    g_CollisionTreeEnabled = true;
    DeclareObjects();

    if (const int cpu = bench::StayOnThisProcessor(); cpu >= 0) std::printf("on processor %d\n", cpu);
    std::printf("processor time, best of 3 rounds; spread: the slowest round's room end over the best's\n");
    std::printf("%10s %12s %14s %12s %14s %12s %14s %8s\n", "instances", "room end ms", "us/instance", "destroy ms",
                "us/instance", "bodies ms", "us/body", "spread");
    for (int count : sizes) {
        const Result r = Run(count);
        std::printf("%10d %12.1f %14.3f %12.1f %14.3f %12.1f %14.3f %7.2fx\n", count, r.roomEnd,
                    1000 * r.roomEnd / count, r.destroy, 1000 * r.destroy / r.destroyed, r.bodies,
                    1000 * r.bodies / count, r.roomEnd > 0 ? r.slowestRoomEnd / r.roomEnd : 0.0);
        std::fflush(stdout);
    }
    std::printf("events run: %ld\n", g_events);
    Room_Free();
    LayerPools_Destroy();
    Instance_DeleteAll();
    Object_FreeEventLists();
    Object_FreeAll();
    return 0;
}
