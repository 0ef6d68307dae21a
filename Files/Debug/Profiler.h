#pragma once
// The profiler: where each frame's time goes. Runner sections, code units and built-in calls open
// and close markers; the profiler keeps a call tree of markers with call counts and microsecond
// totals, measures whole frames and the frame's step, and leaves its own time out of every figure.
// With -profiledump FILE SECONDS it writes a report into the save area at that interval of wall
// time and once more at shutdown; otherwise it records only while a debugger asks for it.

#include <cstdint>
#include <string>
#include <vector>

#include "Files/Base/ProfileMarkers.h"

// The profiler's own time in the frame that ended, which the frame's timing leaves out.
extern uint64_t g_ProfilerPreviousOverhead;

class IBuffer;

class CProfiler {
public:
    struct Node {
        uint32_t key;
        uint64_t calls = 0;
        uint64_t total = 0;  // microseconds
        int32_t firstChild = -1;
        int32_t nextSibling = -1;
        int32_t frameTime = 0;
    };

    // file: the report's name (a name without a folder lands in the save area), or empty to
    // record for a debugger; seconds: between reports.
    void Init(const char* file, int32_t seconds);
    void BeginFrame();
    void BeginStep();
    void EndStep();
    void EndFrame();
    void Push(uint32_t kind, uint32_t id);
    void Pop();
    void SetEnabled(bool on);
    void SetSuspended(bool on);
    // The profiler block of the debugger's update, then a fresh tree.
    void SendToDebugger(IBuffer* out);
    // Writes the report when reports were asked for.
    void DumpAtExit();
    // Writes the report now; false when the file could not be written.
    bool DumpToFile();
    void Reset();
    void Shutdown();

    bool Initialised() const { return m_initialised; }
    int32_t FrameCount() const { return m_frameCount; }
    const std::vector<Node>& Nodes() const { return m_nodes; }
    const std::string& FileName() const { return m_fileName; }
    // The report's text, as DumpToFile writes it.
    std::string ReportText();

private:
    struct Marker {
        uint32_t kind, id;
        int32_t node;
        uint64_t start;
    };
    int32_t ChildOf(int32_t parent, uint32_t key);
    std::string NameOf(uint32_t key);

    uint64_t m_overhead = 0;
    std::vector<Marker> m_markers;
    std::vector<Node> m_nodes;
    bool m_initialised = false;
    bool m_enabled = false;
    bool m_suspended = false;
    bool m_frameOpen = false;
    bool m_sampling = false;
    bool m_dumping = false;
    std::string m_fileName;
    uint64_t m_lastDump = 0;
    int32_t m_interval = 0;
    int32_t m_frameCount = 0;
    int32_t m_builtinCount = 0;
    uint64_t m_frameStart = 0;
    uint64_t m_frameTotal = 0;
    uint64_t m_wallTotal = 0;
    uint64_t m_stepStart = 0;
    uint64_t m_stepTotal = 0;
    uint64_t m_lastStep = 0;
    int32_t m_current = 0;
    std::vector<int32_t> m_samples;
};

extern CProfiler g_Profiler;

// Points the markers that the code below opens (g_ProfilerMarkers) at g_Profiler; the debug area's
// start-up calls it.
void Profiler_InstallMarkers();

// The clock the profiler reads (the runner's clock unless a test sets another; null restores it).
void Profiler_SetClock(int64_t (*clock)());
void Profiler_Reset();
