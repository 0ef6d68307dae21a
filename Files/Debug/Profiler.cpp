/*
 * Measures how long marked pieces of work take and under which caller they ran, in microseconds.
 * Push and Pop walk a call tree in m_nodes, where a node stands for one key under one parent and
 * its time includes its children. BeginFrame and EndFrame bracket a frame, with BeginStep and
 * EndStep inside it; the tree keeps adding up over frames until it is reset. Time spent inside
 * Push collects in m_overhead and is taken off the measured times. Results leave as a text report
 * merged by key, or as raw words for the debugger followed by a reset.
 */
#include "Files/Debug/Profiler.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <map>

#include "Files/Base/Console.h"
#include "Files/File/IBuffer.h"
#include "Files/Code/Code_Function.h"
#include "Files/Code/Code_Main.h"
#include "Files/File/LoadSave.h"
#include "Files/File/LoadedGame.h"
#include "Platform/Timing.h"

CProfiler g_Profiler;

// The hooks act on the global g_Profiler, and Push does nothing there until Init has run.
void Profiler_InstallMarkers() {
    g_ProfilerMarkers.push = [](uint32_t kind, uint32_t id) { g_Profiler.Push(kind, id); };
    g_ProfilerMarkers.pop = [] { g_Profiler.Pop(); };
}
uint64_t g_ProfilerPreviousOverhead = 0;

namespace {

constexpr size_t kMarkerGrowth = 10;
constexpr size_t kFirstNodes = 128;
constexpr size_t kFirstSamples = 0x8000;
constexpr uint64_t kMicrosPerSecond = 1000000;
constexpr size_t kLineLimit = 1022;

// Any replacement must count microseconds, because the dump interval and the millisecond figures
// are worked out on that basis.
int64_t (*g_clock)() = Timing_Time;

uint64_t Now() { return static_cast<uint64_t>(g_clock()); }

// Indexed by section id, so the order must follow the section constants; an entry put in the
// middle would rename those after it.
constexpr const char* kSectionNames[] = {
    "HandleCollision",
    "Collision_Instance",
    "Compute_BoundingBox",
    "PreciseCollision",
    "HandleStep",
    "HandleInstanceMovement",
    "PhysicsWorldUpdate",
    "UpdateActiveLists",
    "HandleAlarm",
    "HandleMouse",
    "HandleOther",
    "ParticleSystem_UpdateAll",
    "DrawRoom",
    "DrawTheRoom",
    "GraphicsFlush",
    "SpriteDraw",
    "SpriteDrawSimple",
    "SoundTick",
    "ProcessMessages",
    "Mainloop_Process",
    "RoomSpeedSync",
    "DoAStep",
    "RoundTrip",
    "ProfileCode",
    "TickDebugger",
    "Start_Frame",
    "End_Frame",
};

// The kind takes the top 4 bits and the id the lower 28: kind 2 with id 5 gives 0x20000005.
uint32_t KeyOf(uint32_t kind, uint32_t id) { return (kind << 28) | (id & 0x0FFFFFFF); }

// One report line: formatted into at most 1022 characters, then a line feed.
void Line(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));
void Line(std::string& out, const char* format, ...) {
    char text[kLineLimit + 1];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    out += text;
    out += '\n';
}

}  // namespace

// A file name selects dumping and starts measuring at once. Without one, per-frame samples are
// kept for the debugger, unless the game is of the newer model.
void CProfiler::Init(const char* file, int32_t seconds) {
    *this = CProfiler{};
    m_initialised = true;
    m_dumping = file && *file;
    m_sampling = !m_dumping && !Game_IsNewerModel();
    m_interval = seconds;
    m_markers.reserve(kMarkerGrowth);
    m_builtinCount = Function_Count();
    m_nodes.reserve(kFirstNodes);
    // Node 0 is the root that every top-level marker hangs from; m_current can be 0 only because
    // it exists.
    m_nodes.push_back(Node{0});
    g_ProfilingThisFrame = false;
    if (m_sampling) m_samples.reserve(kFirstSamples);
    if (m_dumping) {
        m_enabled = true;
        const std::string name = file;
        // A bare name is resolved to a save path, while a name with a slash is used as given.
        if (name.find('/') == std::string::npos) {
            LoadSave_ResolveSavePath(m_fileName, file);
        } else {
            m_fileName = name;
        }
    }
}

void CProfiler::BeginFrame() {
    if (!m_initialised || !m_enabled || m_suspended) {
        g_ProfilingThisFrame = false;
        // Zero marks a break, so the pause is not added to m_wallTotal when measuring resumes.
        m_frameStart = 0;
        return;
    }
    g_ProfilingThisFrame = true;
    m_frameOpen = true;
    g_ProfilerPreviousOverhead = m_overhead;
    // Marker start times already have the overhead taken off, so it may go back to zero only
    // together with the open markers.
    m_overhead = 0;
    m_markers.clear();
    m_current = 0;
    const uint64_t now = Now();
    // Counts from one frame start to the next, including time between frames: starts at 1000 and
    // 17000 add 16000.
    if (m_frameStart != 0) m_wallTotal += now - m_frameStart;
    m_frameStart = now;
}

// Finds the key among the parent's children or appends it, so siblings stay in order of first
// call. It works with indices because push_back may move the nodes.
int32_t CProfiler::ChildOf(int32_t parent, uint32_t key) {
    int32_t last = -1;
    for (int32_t child = m_nodes[parent].firstChild; child >= 0; child = m_nodes[child].nextSibling) {
        if (m_nodes[child].key == key) return child;
        last = child;
    }
    m_nodes.push_back(Node{key});
    const int32_t added = static_cast<int32_t>(m_nodes.size()) - 1;
    if (last < 0) {
        m_nodes[parent].firstChild = added;
    } else {
        m_nodes[last].nextSibling = added;
    }
    return added;
}

void CProfiler::Push(uint32_t kind, uint32_t id) {
    if (!m_initialised) return;
    const uint64_t t0 = Now();
    m_current = ChildOf(m_current, KeyOf(kind, id));
    if (m_markers.size() == m_markers.capacity()) m_markers.reserve(m_markers.capacity() + kMarkerGrowth);
    m_markers.push_back(Marker{kind, id, m_current, 0});
    const uint64_t t1 = Now();
    m_overhead += t1 - t0;
    // With 5 of overhead so far, t0 100 and t1 103, the overhead becomes 8 and the start 95. A Pop
    // at 203 then gives 203 - 8 - 95 = 100, the time since t1.
    m_markers.back().start = t1 - m_overhead;
}

void CProfiler::Pop() {
    // A marker can be gone already, since BeginFrame and Reset drop the open ones.
    if (m_markers.empty()) return;
    const Marker marker = m_markers.back();
    m_markers.pop_back();
    const uint32_t elapsed = static_cast<uint32_t>(Now() - m_overhead - marker.start);
    Node& node = m_nodes[marker.node];
    node.calls += 1;
    node.total += elapsed;
    node.frameTime += static_cast<int32_t>(elapsed);
    // Goes back to the caller's node, or to the root when no marker is left.
    m_current = m_markers.empty() ? 0 : m_markers.back().node;
}

// Must be matched by EndStep within the same frame, as BeginFrame zeroes the overhead that both
// readings subtract.
void CProfiler::BeginStep() {
    m_stepStart = Now() - m_overhead;
    m_lastStep = 0;
    Push(kProfileSection, kSectionDoAStep);
}

void CProfiler::EndStep() {
    Pop();
    m_lastStep = Now() - m_overhead - m_stepStart;
    m_stepTotal += m_lastStep;
}

void CProfiler::EndFrame() {
    m_frameOpen = false;
    if (!g_ProfilingThisFrame) return;
    m_frameCount += 1;
    const uint64_t now = Now();
    // m_frameStart was read with the overhead at zero, so the whole of it comes off here.
    const uint64_t frameTime = now - m_overhead - m_frameStart;
    m_frameTotal += frameTime;
    if (m_sampling) {
        const int32_t n = static_cast<int32_t>(m_nodes.size());
        // A sample is frame time, step time and node count, then three words per node if there is
        // more than the root. Three nodes make 12 words.
        m_samples.push_back(static_cast<int32_t>(frameTime));
        m_samples.push_back(static_cast<int32_t>(m_lastStep));
        m_samples.push_back(n);
        if (n > 1) {
            for (Node& node : m_nodes) {
                const uint32_t kind = node.key >> 28, id = node.key & 0x0FFFFFFF;
                // Kind 2 with id 17 is stored as 200017.
                m_samples.push_back(static_cast<int32_t>(id + kind * 100000));
                m_samples.push_back(node.frameTime);
                node.frameTime = 0;
                // Next sibling in the upper 16 bits, first child in the lower; a link of -1
                // becomes 0xFFFF.
                m_samples.push_back((node.nextSibling << 16) | (node.firstChild & 0xFFFF));
            }
        }
    }
    if (m_dumping && m_interval > 0) {
        // The first measured frame just starts the interval. A dump clears nothing, so each report
        // covers everything since the last reset.
        if (m_lastDump == 0) {
            m_lastDump = now;
        } else if (now - m_lastDump > static_cast<uint64_t>(m_interval) * kMicrosPerSecond) {
            DumpToFile();
            m_lastDump = now;
        }
    }
}

// Switching off takes effect at once, while switching on waits for the next BeginFrame.
void CProfiler::SetEnabled(bool on) {
    m_enabled = on;
    if (!on) g_ProfilingThisFrame = false;
}

namespace {
// Written byte by byte, lowest first, so the order does not depend on the machine.
void Put32(IBuffer* out, uint32_t value) {
    const uint8_t bytes[4] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
    out->WriteRaw(eBuffer_U8, bytes, 4);
}
void PutF32(IBuffer* out, float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    Put32(out, bits);
}
}  // namespace

void CProfiler::SendToDebugger(IBuffer* out) {
    // Sending ends in Reset, which would drop markers still open in a running frame, so a single
    // zero goes out instead.
    if (m_frameOpen || m_frameCount == 0) {
        Put32(out, 0);
        return;
    }
    Put32(out, uint32_t(m_frameCount));
    PutF32(out, float(m_frameTotal) / 1000.0f);
    PutF32(out, float(m_stepTotal) / 1000.0f);
    PutF32(out, float(m_wallTotal) / 1000.0f);
    Put32(out, uint32_t(m_nodes.size()));
    if (m_nodes.size() > 1) {
        for (const Node& node : m_nodes) {
            Put32(out, node.key);
            Put32(out, uint32_t(node.calls));
            Put32(out, uint32_t(node.total));
            Put32(out, uint32_t(node.firstChild));
            Put32(out, uint32_t(node.nextSibling));
        }
    }
    if (m_sampling) {
        // No length precedes the samples; the node count in each gives its size.
        Put32(out, 1);
        for (int32_t sample : m_samples) Put32(out, uint32_t(sample));
        m_samples.clear();
    } else {
        Put32(out, 0);
    }
    Reset();
}

void CProfiler::SetSuspended(bool on) {
    m_suspended = on;
    if (on) g_ProfilingThisFrame = false;
}

// Yields "<?>" for any key it cannot name, so a report line is still written.
std::string CProfiler::NameOf(uint32_t key) {
    const uint32_t kind = key >> 28, id = key & 0x0FFFFFFF;
    if (kind == kProfileBuiltin) {
        const BuiltinFunction* record =
            static_cast<int32_t>(id) < m_builtinCount ? Function_Record(static_cast<int32_t>(id)) : nullptr;
        return record ? record->name : "<?>";
    }
    if (kind == kProfileCode) {
        const char* name = Code_NameOfIndex(static_cast<int32_t>(id));
        return name && *name ? name : "<?>";
    }
    if (kind == kProfileSection && id < std::size(kSectionNames)) return std::string("[") + kSectionNames[id] + "]";
    return "<?>";
}

std::string CProfiler::ReportText() {
    // Nodes of one key under different callers are one line.
    std::map<uint32_t, std::pair<uint64_t, uint64_t>> merged;  // key: calls, total
    // Starts at 1 to leave out the root, which is no call.
    for (size_t i = 1; i < m_nodes.size(); ++i) {
        auto& entry = merged[m_nodes[i].key];
        entry.first += m_nodes[i].calls;
        entry.second += m_nodes[i].total;
    }
    std::vector<std::pair<uint32_t, std::pair<uint64_t, uint64_t>>> sorted(merged.begin(), merged.end());
    // Largest total first; equal totals keep the key order of the map.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const auto& a, const auto& b) { return a.second.second > b.second.second; });

    const double frames = m_frameCount;
    std::string out;
    Line(out, "%s (%s)\n", Game_FilePath().c_str(), "Win32");
    Line(out, "%-30s %d", "Frame Count:", m_frameCount);
    Line(out, "%-30s %d", "Frame total ms:", static_cast<int>(m_frameTotal / 1000));
    Line(out, "%-30s %.2f", "Average frame time(ms):", static_cast<double>(m_frameTotal) / 1000.0 / frames);
    Line(out, "%-30s %.2f", "Average step time(ms):", static_cast<double>(m_stepTotal) / 1000.0 / frames);
    Line(out, "%s", "");
    Line(out, "%-50s %-12s %-12s %s", "CALL", "MS/FRAME", "MS/CALL", "CALLS/FRAME");
    for (const auto& [key, figures] : sorted) {
        const double calls = static_cast<double>(figures.first), total = static_cast<double>(figures.second);
        // A total of 5000 µs over 4 calls and 2 frames prints 2.500, 1.250 and 2.000.
        Line(out, "%-50s %-12.3f %-12.3f %.3f", NameOf(key).c_str(), total / frames * 0.001,
             calls > 0 ? total / calls * 0.001 : 0.0, calls / frames);
    }
    return out;
}

bool CProfiler::DumpToFile() {
    DebugConsole->Output("Dumping profile data to %s\n", m_fileName.c_str());
    const std::string text = ReportText();
    if (!m_fileName.empty()) File_CreateDirectoriesForPath(m_fileName);
    if (m_fileName.empty() || !LoadSave_ReplaceFile(m_fileName, text.data(), text.size())) {
        DebugConsole->Output("...FAILED to open file\n");
        return false;
    }
    return true;
}

void CProfiler::DumpAtExit() {
    if (m_initialised && m_dumping && !m_fileName.empty()) DumpToFile();
}

// Nodes and markers must be emptied together, since markers hold node indices. The mode, the
// enabled state and the samples are kept.
void CProfiler::Reset() {
    m_frameCount = 0;
    m_frameTotal = m_wallTotal = m_stepTotal = 0;
    m_markers.clear();
    m_nodes.clear();
    m_nodes.push_back(Node{0});
    m_current = 0;
}

// Writes no report, so DumpAtExit has to come first if one is wanted.
void CProfiler::Shutdown() {
    if (!m_initialised) return;
    *this = CProfiler{};
    g_ProfilingThisFrame = false;
}

void Profiler_SetClock(int64_t (*clock)()) { g_clock = clock ? clock : Timing_Time; }

// Unlike Shutdown, this works without Init and also puts the standard clock back.
void Profiler_Reset() {
    g_Profiler = CProfiler{};
    g_ProfilingThisFrame = false;
    g_ProfilerPreviousOverhead = 0;
    g_clock = Timing_Time;
}
