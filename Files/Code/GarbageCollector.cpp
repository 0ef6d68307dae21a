/*
 * Finds unreachable script objects by marking from roots into a bitmap with one bit per object
 * table slot, then sweeps the slots whose bit stayed clear. GC_Step collects one target generation
 * through GC_Collect and picks the next target from the statistics that run leaves behind. The
 * write barrier fills per-generation root sets, which let a young collection leave older objects
 * untraversed. In threaded mode the sweep queues objects for a collector thread, and the next
 * collection waits for that pass and takes back its chains before it marks. GC_CollectAll ignores
 * the generation root sets and marks from the global object, rooms, data structures and context
 * stack.
 */
#include "Files/Code/GarbageCollector.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <unordered_set>
#include <vector>

#include "Files/Base/Console.h"
#include "Files/Code/ObjectBase.h"
#include "Files/Code/RuntimeHooks.h"
#include "Platform/StartUpValue.h"
#include "Platform/Thread.h"
#include "Platform/Timing.h"

namespace {

// Roots, table index range and statistics of one generation. The range starts inverted (lowest at
// the maximum, highest at -1), so an empty generation adds nothing to a sweep, and lastFrame of -1
// means not collected yet.
struct GCGeneration {
    std::unordered_set<VLObjectBase*> rootSet;
    std::vector<VLObjectBase*> rootList;
    int32_t lowestIndex = 0x7FFFFFFF;
    int32_t highestIndex = -1;
    int32_t lastFrame = -1;
    int32_t liveBaseline = 0;
    int32_t live = 0;
    int32_t freed = 0;
    float freedRatio = 4096.0f;
    int32_t previousAge = 0;
    int32_t age = 0;
    int32_t suggestedGeneration = 0;
    int64_t duration = 0;

    // Only widens the range. Promote rebuilds it from nothing, because compaction changes both
    // indexes and generations.
    void NoteIndex(int32_t index) {
        lowestIndex = std::min(lowestIndex, index);
        highestIndex = std::max(highestIndex, index);
    }
    void Reset() {
        rootSet.clear();
        rootList.clear();
        lowestIndex = 0x7FFFFFFF;
        highestIndex = -1;
        lastFrame = -1;
        liveBaseline = live = freed = 0;
        freedRatio = 4096.0f;
        previousAge = age = suggestedGeneration = 0;
        duration = 0;
    }
};

GCGeneration g_generations[GC_GENERATIONS];
bool g_on = false;
bool g_threaded = true;
// Copy of g_threaded taken when a collection starts, so that switching modes from a dispose call
// cannot split one sweep between the two paths.
bool g_threadedNow = true;
// Tells the next collection that the last one queued a pass whose chains must be taken back first.
bool g_previousThreaded = false;
uint32_t g_collectionNumber = 0;
int32_t g_frameNumber = 0;
int32_t g_target = 0;
std::vector<uint32_t> g_bitmap;
// One-shot pass for the next root, whatever its generation. Marker::Root clears it, so collections
// set it again before each root.
bool g_markAll = true;
// Generation limit for marking. The highest generation is 3, so the resting value of 4 filters
// nothing; GC_Collect lowers it only while it marks.
int32_t g_highestToMark = 4;
int32_t g_markedCount = 0;
std::vector<VLObjectBase*> g_contextStack;
VLObjectBase* g_globalObject = nullptr;
std::vector<VLObjectBase*> g_pendingDisposes;

// Hand-off to the collector thread. The main thread fills the list only after the thread has
// finished every pass requested so far; the thread touches only its own chains.
struct CollectorThread {
    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable passDone;
    std::vector<VLObjectBase*> handOff;
    VLObjectBase* freedHead = nullptr;
    VLObjectBase* freedTail = nullptr;
    ScriptValue* cellHead = nullptr;
    ScriptValue* cellTail = nullptr;
    // Passes asked for and passes finished, both changed under `mutex`. They are equal when no
    // pass is outstanding.
    int32_t requested = 0;
    int32_t done = 0;
    Thread* thread = nullptr;  // the "GC Thread"; none when it could not be started
    GCPacer pacer;             // the thread's own

    ~CollectorThread() { Stop(); }

    void Start();
    // Must not be called with `mutex` held: it takes that lock itself, and the thread needs it to
    // leave its wait. Clearing the pointer afterwards lets Start launch a new thread.
    void Stop() {
        if (!thread) return;
        thread->terminateMutex->Lock();
        thread->stopRequested = 1;
        thread->terminateMutex->Unlock();
        {
            // Taken so that the thread is either waiting (and woken) or sees the flag.
            std::lock_guard<std::mutex> lock(mutex);
        }
        wake.notify_all();
        thread->WaitForExit();
        delete thread;
        thread = nullptr;
    }

    // Frees the variables of the handed-off objects onto the thread's chains. Under `mutex`.
    void FreeHandOff() {
        // The list is left filled here and emptied by GC_RecycleFreed. That has to happen before
        // more objects are queued, or a later pass would free these a second time.
        for (VLObjectBase* object : handOff) {
            object->FreeVariables(false, &cellHead, &cellTail);
            object->next = freedHead;
            // The first object pushed stays last: handing off A, B, C gives the chain C, B, A with
            // A as the tail.
            if (!freedHead) freedTail = object;
            freedHead = object;
            object->backLink = nullptr;
        }
        // Counts the pass even when the list was empty, to match the request made by every
        // threaded collection.
        ++done;
    }
};

CollectorThread& Collector() {
    static CollectorThread collector;
    return collector;
}

bool StopRequested(Thread* self) {
    self->terminateMutex->Lock();
    bool stop = self->stopRequested != 0;
    self->terminateMutex->Unlock();
    return stop;
}

int32_t CollectorMain(Thread* self) {
    CollectorThread& collector = Collector();
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(collector.mutex);
            // This takes terminateMutex while holding `mutex`. Stop releases terminateMutex before
            // it takes `mutex`, so the two threads cannot deadlock over the pair.
            collector.wake.wait(lock, [&] { return StopRequested(self) || collector.requested > collector.done; });
            // A stop wins over a queued pass, which is why GC_StopThread waits for the passes
            // first.
            if (StopRequested(self)) return 0;
            GCPacer_BeginPass(collector.pacer, Timing_Time());
            collector.FreeHandOff();
        }
        collector.passDone.notify_all();
        // Sleeps without the lock, so the main thread can queue the next pass meanwhile. A wake
        // sent during the sleep is not lost, since the wait checks its condition before blocking.
        Timing_Sleep(GCPacer_EndPass(collector.pacer, Timing_Time()));
    }
}

void CollectorThread::Start() {
    if (thread) return;
    thread = new Thread();
    // On failure the pointer goes back to null, which GC_Collect takes as the sign to run the pass
    // itself.
    if (!thread->Start(CollectorMain, 0, "GC Thread", THREAD_PRIORITY_NORMAL_KIND)) {
        delete thread;
        thread = nullptr;
    }
}

int64_t NowMicroseconds() {
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void SizeBitmap() {
    // Rounds up to whole words: a capacity of 33 gives (33 + 31) / 32 = 2 words. The assign also
    // clears the bits of the previous collection.
    size_t words = (static_cast<size_t>(g_ObjectTable.capacity) + 31) / 32;
    g_bitmap.assign(words, 0);
}

bool BitSet(int32_t index) {
    // An index outside the bitmap, such as -1 for an object not in the table, counts as unmarked.
    return index >= 0 && static_cast<size_t>(index) / 32 < g_bitmap.size() &&
           (g_bitmap[static_cast<size_t>(index) / 32] >> (index % 32)) & 1u;
}

// Marks everything reachable from one root. The root itself passes whatever its generation; the
// objects it leads to are marked only up to the highest generation being collected (older ones
// are not swept by this collection and keep their own roots).
class Marker {
public:
    Marker(uint32_t* bitmap, int32_t bitCount) : m_bitmap(bitmap), m_bitCount(bitCount) {}

    // An older container that the write barrier put in a younger root set passes only through
    // g_markAll. It must be visited, since its references are what keep the younger objects alive.
    void Root(VLObjectBase* object) {
        if (!object) return;
        bool passes = g_markAll || object->generation <= g_highestToMark;
        g_markAll = false;
        if (passes) Visit(object);
        Drain();
    }

    // Does not consult g_markAll, so even the object held directly by the value is subject to the
    // generation limit.
    void Value(const ScriptValue* value) {
        Push(value);
        Drain();
    }

private:
    void Push(const ScriptValue* value) {
        uint32_t kind = value->Kind();
        if ((kind == VALUE_OBJECT || kind == VALUE_ACCESSOR) && value->obj) {
            if (value->obj->generation <= g_highestToMark) m_work.push_back(value->obj);
        } else if (kind == VALUE_ARRAY && value->arr && m_arrays.insert(value->arr).second) {
            // Objects held in arrays are reachable too: an array in a variable keeps them alive.
            const RefArray* array = value->arr;
            for (int32_t r = 0; r < array->rowCount; ++r) {
                for (int32_t c = 0; c < array->rows[r].length; ++c) Push(&array->rows[r].items[c]);
            }
        }
    }

    void Visit(VLObjectBase* object) {
        // Visits an object once per collection number, which also ends reference cycles. The
        // number must be raised before a new marking round, or objects marked in the last round
        // would be skipped.
        if (object->lastMark >= g_collectionNumber) return;
        object->lastMark = g_collectionNumber;
        ++g_markedCount;
        // An object that is reachable again after its dispose call loses the flag, so dispose can
        // run again when it next becomes unreachable.
        object->flags &= static_cast<uint8_t>(~OBJECT_FLAG_DISPOSED);
        if (object->objectKind == OBJECT_KIND_SCRIPTREF) {
            auto* reference = static_cast<CScriptRef*>(object);
            Push(&reference->scope);
            Push(&reference->boundSelf);
        }
        int32_t index = object->tableIndex;
        // Index 70, for example, sets bit 6 of word 2.
        if (index >= 0 && index < m_bitCount) m_bitmap[index / 32] |= 1u << (index % 32);
        if (object->prototype && object->prototype->generation <= g_highestToMark) m_work.push_back(object->prototype);
        if (object->variables) {
            for (auto& [slot, cell] : *object->variables) Push(cell);
        }
        if (object->slots) {
            for (int32_t i = 0; i < object->slotCapacity; ++i) Push(&object->slots[i]);
        }
    }

    // Works through an explicit list instead of recursing, so a long chain of objects cannot
    // exhaust the call stack.
    void Drain() {
        while (!m_work.empty()) {
            VLObjectBase* object = m_work.back();
            m_work.pop_back();
            Visit(object);
        }
    }

    uint32_t* m_bitmap;
    int32_t m_bitCount;
    std::vector<VLObjectBase*> m_work;
    std::unordered_set<const RefArray*> m_arrays;
};

void AppendRoot(VLObjectBase* object, void* list) {
    if (object) static_cast<std::vector<VLObjectBase*>*>(list)->push_back(object);
}

void GatherRoomRoots(GCVisit visit, void* context) { g_RuntimeHooks.visitRoomInstances(visit, context); }

// Returns at once when nothing is outstanding. The wait releases the mutex, which the thread needs
// to run its pass.
void WaitForPasses() {
    CollectorThread& collector = Collector();
    std::unique_lock<std::mutex> lock(collector.mutex);
    collector.passDone.wait(lock, [&] { return collector.done >= collector.requested; });
}

// Only plain objects without slots can have a dispose call, and neither scopes nor objects already
// disposed qualify.
bool FindDispose(VLObjectBase* object, ScriptValue* out) {
    if (object->objectKind != OBJECT_KIND_PLAIN || object->slots ||
        (object->flags & (OBJECT_FLAG_DISPOSED | OBJECT_FLAG_SCOPE)))
        return false;
    return g_RuntimeHooks.findDispose(object, out);
}

void Promote(int generation) {
    // Goes from high to low so that each set moves up one step. For generation 3, set 1 joins set
    // 2 and then set 0 joins set 1; the other order would carry set 0 all the way to set 2.
    for (int k = generation - 2; k >= 0; --k) {
        for (VLObjectBase* object : g_generations[k].rootSet) g_generations[k + 1].rootSet.insert(object);
        g_generations[k].rootSet.clear();
    }
    for (GCGeneration& record : g_generations) {
        record.lowestIndex = 0x7FFFFFFF;
        record.highestIndex = -1;
    }
    // Promote the young and compact the table in index order.
    ObjectTable& table = g_ObjectTable;
    int32_t free = 0;
    for (int32_t i = 0; i < table.capacity; ++i) {
        VLObjectBase* object = table.entries[i];
        if (!object) continue;
        // Objects rise one step and stop at generation - 1: collecting 3 turns 0 into 1 and 1 into
        // 2, while collecting 2 only turns 0 into 1.
        if (object->generation < generation - 1) ++object->generation;
        // `free` never passes `i`, so entries only move down into slots already dealt with. Slots
        // A, empty, B become A, B, empty, and nextFree ends at 2.
        if (free < i) {
            table.entries[free] = object;
            table.entries[i] = nullptr;
            object->tableIndex = free;
        }
        g_generations[object->generation].NoteIndex(object->tableIndex);
        ++free;
    }
    table.nextFree = free;
}

void UpdateStatistics(int g, int32_t frame, int32_t oldestAge, int64_t start) {
    GCGeneration& record = g_generations[g];
    const int32_t m = g_markedCount;
    if (record.lastFrame == -1) {
        record.liveBaseline = m;
        record.suggestedGeneration = g;
    } else if (frame > record.lastFrame + 1) {
        record.suggestedGeneration = g;
        for (int k = g + 1; k < GC_GENERATIONS; ++k) {
            if (g_generations[k].lastFrame > record.lastFrame) {
                record.liveBaseline = m;
                record.freedRatio = m == 0 ? 4096.0f : static_cast<float>(record.freed) / static_cast<float>(m);
                record.previousAge = record.age;
                record.suggestedGeneration = k;
            }
        }
    }
    // Written only after the comparison above, which needs the age and frame of the previous run.
    record.age = oldestAge;
    record.lastFrame = frame;
    record.live = m;
    record.duration = NowMicroseconds() - start;
}

}  // namespace

void GC_SetEnabled(bool on) { g_on = on; }
bool GC_IsEnabled() { return g_on; }
void GC_SetThreaded(bool on) { g_threaded = on; }
bool GC_IsThreaded() { return g_threaded; }
uint32_t GC_CollectionNumber() { return g_collectionNumber; }
int32_t GC_TargetGeneration() { return g_target; }

// Returns a snapshot. The generation is not checked here and must be from 0 to 3.
GCGenerationStats GC_GetGenerationStats(int generation) {
    const GCGeneration& r = g_generations[generation];
    return {r.lowestIndex,         r.highestIndex, r.lastFrame,
            r.liveBaseline,        r.live,         r.freed,
            r.freedRatio,          r.previousAge,  r.age,
            r.suggestedGeneration, r.duration,     static_cast<int32_t>(r.rootSet.size())};
}

void GC_SetGlobalObject(VLObjectBase* object) {
    g_globalObject = object;
    // The object joins the root set only if the collector is already on. GC_CollectAll uses
    // g_globalObject itself and does not depend on this.
    if (object && g_on) {
        object->generation = GC_GENERATIONS - 1;
        GC_AddRoot(GC_GENERATIONS - 1, object);
    }
}

void GC_AddRoot(int generation, VLObjectBase* object) {
    if (object && generation >= 0 && generation < GC_GENERATIONS) g_generations[generation].rootSet.insert(object);
}

bool GC_IsRoot(int generation, VLObjectBase* object) { return g_generations[generation].rootSet.count(object) != 0; }

void GC_RemoveFromRootSets(VLObjectBase* object) {
    // Every freed object comes here: an empty set needs no hashing.
    for (GCGeneration& record : g_generations) {
        if (!record.rootSet.empty()) record.rootSet.erase(object);
    }
}

// A sweep looks only inside the recorded ranges, so a new object has to be noted before generation
// 0 can free it.
void GC_NoteNewObject(VLObjectBase* object) {
    if (g_on && object->tableIndex >= 0) g_generations[0].NoteIndex(object->tableIndex);
}

void GC_WriteBarrier(VLObjectBase* container, VLObjectBase* stored) {
    if (!g_on || !container || !stored) return;
    if (stored->generation >= container->generation) return;
    // Storing a generation 0 object in a generation 3 container makes the object a root of set 0
    // and the container a root of sets 1 and 2. Collections of 0, 1 and 2 do not otherwise follow
    // the container, so each finds the reference through its own set.
    g_generations[stored->generation].rootSet.insert(stored);
    for (int k = stored->generation + 1; k < container->generation; ++k) g_generations[k].rootSet.insert(container);
}

// Does not raise g_collectionNumber, so an object already visited under the current number is not
// marked again, not even in a different bitmap.
void GC_MarkObject(VLObjectBase* object, uint32_t* bitmap, int32_t bitCount) { Marker(bitmap, bitCount).Root(object); }

void GC_MarkValue(const ScriptValue* value, uint32_t* bitmap, int32_t bitCount) {
    Marker(bitmap, bitCount).Value(value);
}

void GC_Collect(int g, int32_t frameNumber, bool gatherRoots) {
    if (!g_on || g < 0 || g >= GC_GENERATIONS) return;
    // Raised before marking because lastMark and touched are both compared with it.
    ++g_collectionNumber;
    // Emptying the hand-off list and chains first keeps the objects of the last pass out of the
    // new one.
    if (g_previousThreaded) {
        WaitForPasses();
        GC_RunPendingDisposes();
        GC_RecycleFreed();
    }
    g_threadedNow = g_threaded;
    const int64_t start = NowMicroseconds();
    SizeBitmap();
    GCGeneration& record = g_generations[g];
    record.rootList.clear();
    if (gatherRoots) {
        GatherRoomRoots(AppendRoot, &record.rootList);
        g_RuntimeHooks.visitDataStructureObjects(AppendRoot, &record.rootList);
    }

    g_highestToMark = g;
    g_markedCount = 0;
    int32_t oldestAge = 0;
    const int32_t bitCount = g_ObjectTable.capacity;
    Marker marker(g_bitmap.data(), bitCount);
    std::vector<VLObjectBase*> roots(record.rootSet.begin(), record.rootSet.end());
    for (VLObjectBase* root : roots) {
        g_markAll = true;
        // Age counts the collections since a root was touched: touched at 12 and now at 50 gives
        // 38. Older containers in the set are left out, as they say nothing about this generation.
        if (root->generation == g) {
            oldestAge = std::max(oldestAge, static_cast<int32_t>(g_collectionNumber - root->touched));
        }
        marker.Root(root);
    }
    for (VLObjectBase* root : record.rootList) {
        g_markAll = true;
        marker.Root(root);
    }
    // Objects that native code holds while it runs (temporaries, the self of a native call).
    const std::vector<VLObjectBase*> held = g_contextStack;
    for (VLObjectBase* root : held) {
        if (!root) continue;
        g_markAll = true;
        marker.Root(root);
    }
    g_highestToMark = 4;

    // Covers the ranges of all generations being swept. If all are empty, low stays at the maximum
    // and high at -1, so the loop does not run.
    int32_t low = 0x7FFFFFFF, high = -1;
    for (int k = 0; k <= g; ++k) {
        low = std::min(low, g_generations[k].lowestIndex);
        high = std::max(high, g_generations[k].highestIndex);
    }
    record.freed = 0;
    std::vector<VLObjectBase*> handOff;
    high = std::min(high, g_ObjectTable.capacity - 1);
    for (int32_t i = std::max(low, 0); i <= high; ++i) {
        VLObjectBase* object = g_ObjectTable.entries[i];
        if (!object || BitSet(i) || object->generation > g) continue;
        // Instances belong to their rooms and the id map, which delete them; objects made while
        // this collection ran (by a dispose method) were never marked.
        if (object->objectKind == OBJECT_KIND_INSTANCE || object->touched >= g_collectionNumber) continue;
        if (object->tableIndex != i) {
            DebugConsole->Output("Entry in wrong slot - entry = %d, actual = %d\n", i, object->tableIndex);
        }
        // The write barrier files an object only in sets up to its own generation, so sets 0 to g
        // are the ones it can have put this object in.
        for (int k = 0; k <= g; ++k) g_generations[k].rootSet.erase(object);
        if (g_threadedNow && object->objectKind != OBJECT_KIND_SCRIPTREF) {
            ScriptValue dispose;
            // Disposal takes two sweeps. The first calls dispose and leaves the object in the
            // table with the flag set, since the call may have made it reachable again; a later
            // sweep that still finds it unmarked hands it off.
            if ((object->flags & OBJECT_FLAG_DISPOSED) || !FindDispose(object, &dispose)) {
                // Leaves the table before it is queued, so the main thread no longer meets the
                // object there while the collector thread takes it apart.
                ObjectTable_Remove(object);
                handOff.push_back(object);
            } else {
                g_RuntimeHooks.callFunction(object, &dispose);
                object->flags |= OBJECT_FLAG_DISPOSED;
                continue;
            }
        } else {
            VLObjectBase_Free(object, false);
        }
        ++record.freed;
    }
    if (g_threadedNow) {
        CollectorThread& collector = Collector();
        {
            std::lock_guard<std::mutex> lock(collector.mutex);
            collector.handOff.insert(collector.handOff.end(), handOff.begin(), handOff.end());
            ++collector.requested;
        }
        // Does nothing if the thread already runs.
        collector.Start();
        if (collector.thread) {
            collector.wake.notify_all();
        } else {
            // Without a thread the pass runs here.
            std::lock_guard<std::mutex> lock(collector.mutex);
            collector.FreeHandOff();
        }
    }
    g_previousThreaded = g_threadedNow;
    // Must follow the sweep, because compaction renumbers the slots that the bitmap bits stand
    // for.
    if (g >= 2) Promote(g);
    UpdateStatistics(g, frameNumber, oldestAge, start);
}

void GC_Step() {
    if (!g_on) return;
    const int t = g_target;
    GC_Collect(t, g_frameNumber, true);
    GCGeneration& record = g_generations[t];
    // Falls back to generation 0 unless a test below escalates. With 200 or fewer live objects it
    // always does.
    int next = 0;
    if (record.liveBaseline != 0 && record.live > 200) {
        // Growth since the baseline: 700 live against a baseline of 300 is 2.33 and escalates.
        bool escalate = static_cast<float>(record.live) / static_cast<float>(record.liveBaseline) > 2.0f;
        if (!escalate && record.live > 0 && record.freedRatio > 0) {
            float r = static_cast<float>(record.freed) / static_cast<float>(record.live);
            // Escalates when the yield falls below half of the remembered ratio: 100 freed for
            // 1000 live is 0.1, and against 0.3 that is 0.33. The starting ratio of 4096 makes any
            // yield under 4 escalate.
            escalate = r < 4.0f && r / record.freedRatio < 0.5f;
            // Raises the bar by 10% at each check, so a steady yield also escalates in time.
            record.freedRatio *= 1.1f;
        }
        if (!escalate && t == 1 && g_generations[0].duration > 0) {
            escalate =
                static_cast<float>(g_generations[1].duration) / static_cast<float>(g_generations[0].duration) > 2.0f;
        }
        int h = escalate ? 1 : 0;
        // Old roots override the tests above. A suggestion above t gives at least 2, which the cap
        // makes exactly 2, so target 0 jumps to 2 and target 1 to 3; otherwise the step is 1.
        if (t < 2 && record.age > 30) {
            h = (record.suggestedGeneration > t && record.age >= record.previousAge)
                    ? record.suggestedGeneration - t + 1
                    : 1;
            h = std::min(h, 2);
        }
        if (h > 0 && t + h < GC_GENERATIONS) {
            next = t + h;
        } else if (h > 0) {
            // Reached only from generation 3, which has nothing above it. The current live count
            // becomes its baseline, so growth is measured afresh.
            g_generations[GC_GENERATIONS - 1].liveBaseline = g_generations[GC_GENERATIONS - 1].live;
        }
    }
    g_target = next;
    ++g_frameNumber;
}

// Runs whether or not the collector is on. A test object also causes full marking, and one that is
// not in the table is reported as unreachable.
bool GC_CollectAll(VLObjectBase* testObject) {
    ++g_collectionNumber;
    SizeBitmap();
    const int32_t bitCount = g_ObjectTable.capacity;
    Marker marker(g_bitmap.data(), bitCount);
    std::vector<VLObjectBase*> roots;
    if (g_globalObject) roots.push_back(g_globalObject);
    GatherRoomRoots(AppendRoot, &roots);
    g_RuntimeHooks.visitDataStructureObjects(AppendRoot, &roots);
    for (VLObjectBase* root : g_contextStack) {
        if (root) roots.push_back(root);
    }
    for (VLObjectBase* root : roots) {
        g_markAll = true;
        marker.Root(root);
    }
    if (testObject) return !BitSet(testObject->tableIndex);
    // Keeps the sweep to the slots present when it began, while the second bound covers a table
    // that shrinks during the frees.
    const int32_t end = g_ObjectTable.capacity;
    for (int32_t i = 0; i < end && i < g_ObjectTable.capacity; ++i) {
        VLObjectBase* object = g_ObjectTable.entries[i];
        if (!object || BitSet(i) || object->objectKind == OBJECT_KIND_INSTANCE) continue;
        if (object->touched >= g_collectionNumber) continue;
        GC_RemoveFromRootSets(object);
        VLObjectBase_Free(object, false);
    }
    return false;
}

void GC_CollectBeforeAllocation() {
    static bool collecting = false;
    if (!g_on || collecting) return;
    collecting = true;
    GC_CollectAll(nullptr);
    collecting = false;
}

void GC_WaitForThread() { WaitForPasses(); }

void GC_RunPendingDisposes() {
    std::vector<VLObjectBase*> pending;
    // Swapping the list out first lets a dispose call queue more objects without disturbing this
    // loop.
    pending.swap(g_pendingDisposes);
    for (VLObjectBase* object : pending) {
        ScriptValue dispose;
        if (FindDispose(object, &dispose)) g_RuntimeHooks.callFunction(object, &dispose);
        object->flags |= OBJECT_FLAG_DISPOSED;
    }
}

// Call only after WaitForPasses: clearing the list while a pass is outstanding would drop objects
// whose variables have not been freed.
void GC_RecycleFreed() {
    CollectorThread& collector = Collector();
    std::lock_guard<std::mutex> lock(collector.mutex);
    VLObjectBase_PushRecycled(collector.freedHead, collector.freedTail);
    collector.freedHead = collector.freedTail = nullptr;
    ScriptValueCells_Splice(collector.cellHead, collector.cellTail);
    collector.cellHead = collector.cellTail = nullptr;
    collector.handOff.clear();
}

void GC_StartThread() { Collector().Start(); }

void GC_StopThread() {
    WaitForPasses();
    Collector().Stop();
}

// With 10000 left and a previous pause of 0 the result is 200, then 396 if the time left stays the
// same. A previous pause of 9500 is cut to 9000, and a deadline already missed gives 0.
int64_t GC_PassPause(int64_t remaining, int64_t previousPause) {
    const double limit = 0.9 * static_cast<double>(remaining);
    double pause = static_cast<double>(previousPause) > limit
                       ? limit
                       : static_cast<double>(previousPause) + 0.02 * static_cast<double>(remaining - previousPause);
    return pause > 0 ? static_cast<int64_t>(pause) : 0;
}

void GCPacer_BeginPass(GCPacer& pacer, int64_t now) {
    pacer.hasDeadline = pacer.hasPreviousStart;
    // A clock that went back gives a negative interval, used as it is.
    if (pacer.hasDeadline) pacer.deadline = now + std::min(now - pacer.previousStart, kGCPassIntervalLimit);
    pacer.previousStart = now;  // becomes the previous start once the pass has ended
}

int64_t GCPacer_EndPass(GCPacer& pacer, int64_t now) {
    int64_t pause = 0;
    if (pacer.hasPreviousPause && pacer.hasDeadline) pause = GC_PassPause(pacer.deadline - now, pacer.previousPause);
    pacer.previousPause = pause;
    pacer.hasPreviousPause = true;
    // Set at the end of the pass, so the first pass has no deadline and the second is the first to
    // get one.
    pacer.hasPreviousStart = true;
    return pause;
}

// Leaves g_collectionNumber counting, so marks on objects still alive remain older than the next
// collection.
void GC_Reset() {
    WaitForPasses();
    GC_RunPendingDisposes();
    GC_RecycleFreed();
    g_target = 0;
    g_frameNumber = 0;
    g_previousThreaded = false;
    for (GCGeneration& record : g_generations) record.Reset();
}

void GC_ResetToStartUp() {
    GC_StopThread();
    // Dropped before anything else runs, so these objects get no dispose call.
    g_pendingDisposes.clear();
    GC_RecycleFreed();
    // Saved and put back after the loop, since this reset must not change the setting for what
    // follows.
    const bool disposeCalls = g_DisposeCallsEnabled;
    g_DisposeCallsEnabled = false;
    for (int32_t i = 0; i < g_ObjectTable.capacity; ++i) {
        VLObjectBase* object = g_ObjectTable.entries[i];
        if (object && object->objectKind != OBJECT_KIND_INSTANCE) VLObjectBase_Free(object, false);
    }
    g_DisposeCallsEnabled = disposeCalls;
    VLObjectBase_DeleteRecycled();
    ObjectTable_Release();
    for (GCGeneration& record : g_generations) record.Reset();
    g_contextStack.clear();
    g_globalObject = nullptr;
    g_bitmap.clear();
    // The thread has ended by now, so its pacer can be replaced without a lock.
    Collector().pacer = GCPacer{};
    RESTORE_START_UP(g_on);
    RESTORE_START_UP(g_threaded);
    RESTORE_START_UP(g_threadedNow);
    RESTORE_START_UP(g_previousThreaded);
    RESTORE_START_UP(g_collectionNumber);
    RESTORE_START_UP(g_frameNumber);
    RESTORE_START_UP(g_target);
    RESTORE_START_UP(g_markAll);
    RESTORE_START_UP(g_highestToMark);
    RESTORE_START_UP(g_markedCount);
}

void GC_FreeAll() {
    WaitForPasses();
    GC_RunPendingDisposes();
    GC_RecycleFreed();
    // Turned off only after the pending disposes have run; the frees below then make no dispose
    // calls.
    g_DisposeCallsEnabled = false;
    // Instances are left to the rooms and the id map, which delete them later in the shutdown.
    for (int32_t i = 0; i < g_ObjectTable.capacity; ++i) {
        VLObjectBase* object = g_ObjectTable.entries[i];
        if (object && object->objectKind != OBJECT_KIND_INSTANCE) VLObjectBase_Free(object, false);
    }
    for (GCGeneration& record : g_generations) record.rootSet.clear();
    g_globalObject = nullptr;
    g_DisposeCallsEnabled = true;
}

// Returns its argument so that it can be used inside an expression. Null is pushed too, which
// keeps pushes and drops paired; the root loops skip it.
VLObjectBase* ContextStack_Push(VLObjectBase* object) {
    if (g_on) g_contextStack.push_back(object);
    return object;
}

void ContextStack_Drop() {
    // Tolerates an empty stack because pushes made while the collector is off store nothing, yet
    // their drops still arrive.
    if (!g_contextStack.empty()) g_contextStack.pop_back();
}

VLObjectBase* ContextStack_Top() { return g_contextStack.empty() ? nullptr : g_contextStack.back(); }

int32_t ContextStack_Count() { return static_cast<int32_t>(g_contextStack.size()); }
