#pragma once
// The generational mark-and-sweep collector of objects (strings and arrays are reference-counted;
// objects are not). It runs only when the game data switches the object model on; otherwise every
// entry here does nothing. One step runs per frame between events; unreachable objects are freed
// on the main thread or, in threaded mode, handed to the collector thread, which frees their
// variables while the main thread goes on.

#include <cstdint>

class VLObjectBase;
struct ScriptValue;

constexpr int GC_GENERATIONS = 4;

// Collector statistics of one generation.
struct GCGenerationStats {
    int32_t lowestIndex;
    int32_t highestIndex;
    int32_t lastFrame;
    int32_t liveBaseline;
    int32_t live;
    int32_t freed;
    float freedRatio;
    int32_t previousAge;
    int32_t age;
    int32_t suggestedGeneration;
    int64_t duration;
    int32_t rootSetSize;
};

// On/off comes from the game data's flag word (bit 15); off by default.
void GC_SetEnabled(bool on);
bool GC_IsEnabled();
// Threaded mode (debug_event "MultithreadGCOn"/"MultithreadGCOff"); on by default.
void GC_SetThreaded(bool on);
bool GC_IsThreaded();

uint32_t GC_CollectionNumber();
int32_t GC_TargetGeneration();
GCGenerationStats GC_GetGenerationStats(int generation);

// The per-frame step: one collection of the target generation, then the next target.
void GC_Step();
void GC_Collect(int generation, int32_t frameNumber, bool gatherRoots);
// A full collection (game end and restart). With a test object only reports whether it is
// unreachable, freeing nothing.
bool GC_CollectAll(VLObjectBase* testObject);
// A full collection when the collector is on, unless one is running already (a dispose method
// that makes an object). Start-up makes it the object allocation probe under the collection seam.
void GC_CollectBeforeAllocation();

void GC_WriteBarrier(VLObjectBase* container, VLObjectBase* stored);
void GC_MarkObject(VLObjectBase* object, uint32_t* bitmap, int32_t bitCount);
void GC_MarkValue(const ScriptValue* value, uint32_t* bitmap, int32_t bitCount);

// Root sets: the global object lives in generation 3's.
void GC_AddRoot(int generation, VLObjectBase* object);
void GC_RemoveFromRootSets(VLObjectBase* object);
bool GC_IsRoot(int generation, VLObjectBase* object);
// A new object entered at this table index (widens generation 0's index range).
void GC_NoteNewObject(VLObjectBase* object);

// Starts the collector thread ("GC Thread") once; called at load when the collector is on.
void GC_StartThread();
// Ends the collector thread, if one runs, once it has finished its passes; a fresh program has none.
void GC_StopThread();
// The collector and the object table as a fresh program has them: no thread, every object the
// table still holds freed without dispose calls (instances, which their rooms own, only leave it),
// no root, no pending dispose, the settings and generation records at their start-up values.
void GC_ResetToStartUp();
void GC_RunPendingDisposes();
void GC_RecycleFreed();
// Shutdown: waits for the thread, runs pending work and resets every generation record.
void GC_Reset();
// Shutdown: frees every object left in the object table (without dispose calls).
void GC_FreeAll();
// Waits until the collector thread has finished the passes requested so far.
void GC_WaitForThread();

// Pacing of the collector thread. Freeing is the costly part of a collection, so after each pass
// the thread waits, using at most 90% of the time until the next pass is expected. The time
// between two passes is taken as the expected interval, capped so a slow frame cannot stall it.
constexpr int64_t kGCPassIntervalLimit = 40000;  // microseconds

struct GCPacer {
    bool hasPreviousStart = false;
    int64_t previousStart = 0;
    bool hasDeadline = false;
    int64_t deadline = 0;
    bool hasPreviousPause = false;
    int64_t previousPause = 0;
};

// The pause after a pass, given the time left until the deadline and the previous pause: it
// creeps up by 2% of the gap toward the time left, never above 90% of it, never negative.
int64_t GC_PassPause(int64_t remaining, int64_t previousPause);
// A pass starts at `now` (microseconds): sets the deadline when a previous pass start is known.
void GCPacer_BeginPass(GCPacer& pacer, int64_t now);
// The pass has ended at `now`: returns the pause to wait, keeps it and makes this pass's start
// the previous one. The first pass waits nothing; its pause of 0 is where the creep starts.
int64_t GCPacer_EndPass(GCPacer& pacer, int64_t now);

// The self chain of running code; its top is the container that object stores name.
VLObjectBase* ContextStack_Push(VLObjectBase* object);
void ContextStack_Drop();
VLObjectBase* ContextStack_Top();
int32_t ContextStack_Count();

// Holds an object on the context stack for a scope.
class ContextStackScope {
public:
    explicit ContextStackScope(VLObjectBase* object) { ContextStack_Push(object); }
    ~ContextStackScope() { ContextStack_Drop(); }
    ContextStackScope(const ContextStackScope&) = delete;
    ContextStackScope& operator=(const ContextStackScope&) = delete;
};

// The global object (a root of every full collection).
void GC_SetGlobalObject(VLObjectBase* object);
