/*
 * Runs the game's side of a remote debugger link: it accepts a connection, answers packets, and
 * pauses, steps and sets breakpoints in the interpreter. Debug_InstallServices plugs it into the
 * interpreter, the error hooks and the server; the server is polled from Debug_Tick, from
 * Debug_WaitWhilePaused while stopped, or from a helper thread. Packets are read through
 * DebugReader, which keeps its first failure, and answers are built in one shared buffer between
 * BeginReply and FinishReply. The session lives in g_link, while messages and printed text wait
 * under g_queueLock until a reply collects them.
 */
#include "Files/Debug/DebugLink.h"

#include <atomic>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "Files/Base/Console.h"
#include "Files/Base/ErrorHooks.h"
#include "Files/Base/ErrorReport.h"
#include "Files/File/IBuffer.h"
#include "Files/Code/Code_Function.h"
#include "Files/Code/Code_Main.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Code/ScriptValue.h"
#include "Files/Code/VMBuffer.h"
#include "Files/Interpreter/VM_Debug.h"
#include "Files/Interpreter/VM_Exec.h"
#include "Files/Interpreter/VM_Listing.h"
#include "Files/Interpreter/VM_Strings.h"
#include "Files/Code/ValueConvert.h"
#include "Files/Debug/Profiler.h"
#include "Files/Graphics/Window/Window.h"
#include "Files/Graphics/WindowMapping.h"
#include "Files/IO/IO_Input.h"
#include "Files/Networking/NetFraming.h"
#include "Files/Networking/vlServer.h"
#include "Files/Networking/vlSocket.h"
#include "Files/Object/Instance.h"
#include "Files/Collision/Instance_BBox.h"
#include "Files/Room/RoomChangeCommands.h"
#include "Files/Base/FrameState.h"
#include "Files/File/LoadedGame.h"
#include "Files/File/GameFileReader.h"
#include "Files/Base/RunHooks.h"
#include "Files/Graphics/Window/Window.h"
#include "Platform/Thread.h"
#include "host/os/Os.h"
#include "host/os/Thread.h"

namespace {

// A queued message keeps at most 511 bytes and its terminator; vsnprintf cuts off the rest.
constexpr int kMessageText = 512;
constexpr int kOutputLimit = kDebugOutputCapacity - 2;
constexpr int64_t kSendBoundMs = 5000;

// DebugLink_Reset replaces this whole struct with a fresh one, so anything it owns through a raw
// pointer has to be released before that.
struct LinkState {
    vlServer* server = nullptr;
    vlSocket* connection = nullptr;
    bool connected = false;
    bool paused = false;
    bool quitRequested = false;
    // Set by Restart while a packet is handled and cleared at the start of the next tick; until
    // then Debug_Tick leaves the breakpoints unmarked.
    bool restartPending = false;
    bool breakpointsReceived = false;
    bool waitForDebugger = false;
    int32_t selectedInstance = -1;
    bool mouseDown = false;
    int64_t lastService = 0;
    // The newer model keeps single samples here and the older one adds them up in fpsSum; fpsCount
    // counts for both and returns to 0 with each update.
    std::vector<float> fpsSamples;
    int32_t fpsCount = 0;
    float fpsSum = 0;
    std::string pendingText;
    bool hasPendingText = false;
    Thread* thread = nullptr;
    // The condition bytes of each breakpoint, owned here while the table points at them.
    std::map<const uint8_t*, std::vector<uint8_t>> conditions;
    // Stands in for self and other when watch code runs with no frame to borrow them from. Created
    // on first use and kept until DebugLink_Reset.
    CInstance* watchInstance = nullptr;
};
LinkState g_link;
// Read by every thread that queues a message; set on the main thread.
std::atomic<bool> g_linkExists{false};
IBuffer* g_reply = nullptr;

// Filled by any thread that prints; emptied by the update.
std::mutex g_queueLock;
struct QueuedMessage {
    uint16_t type;
    std::string text;
};
std::vector<QueuedMessage> g_messages;
bool g_messagesOverflowed = false;
std::string g_output;
// Remembers that g_output holds its full reserve, so that Debug_MemoryUsed can leave those bytes
// out of the game's figure.
bool g_outputAllocated = false;

// One buffer serves all replies, so starting a reply overwrites the previous one, including what
// Debug_LastReply gave out.
IBuffer& Reply() {
    if (!g_reply) g_reply = new IBuffer(1024, eBuffer_Grow, 1);
    return *g_reply;
}

void Put(IBuffer* out, const void* bytes, size_t count) {
    if (count > 0) out->WriteRaw(eBuffer_U8, bytes, int(count));
}

void Refuse(vlSocket* connection, const char* why) {
    ReleaseConsole->Output("Debugger packet refused: %s\n", why);
    // The server closes a refused connection once this packet's handling returns.
    if (connection) connection->refused = true;
}

// Sends the whole reply; a peer that does not take it within the bound loses its connection.
void SendReply(vlSocket* connection, const IBuffer& reply) {
    if (!connection) return;
    const uint8_t* at = reply.m_pData;
    int left = reply.m_UsedSize;
    const int64_t deadline = HostClock_Microseconds() + kSendBoundMs * 1000;
    while (left > 0 && connection->handle != kNetNoHandle) {
        const int sent = HostNet_Send(connection->handle, at, left);
        if (sent > 0) {
            at += sent;
            left -= sent;
            continue;
        }
        // A result of 0 or a would-block error means waiting for room. Other errors leave the loop
        // with bytes still unsent, which refuses the connection below.
        if (sent < 0 && HostNet_LastError() != kNetErrorWouldBlock) break;
        const int64_t now = HostClock_Microseconds();
        if (now >= deadline) break;
        NetPollEntry entry;
        entry.handle = connection->handle;
        entry.wantRead = false;
        entry.wantWrite = true;
        // Rounded up, because with 400 microseconds left the division gives 0 and the loop would
        // spin without waiting.
        HostNet_Poll(&entry, 1, int((deadline - now) / 1000) + 1);
    }
    if (left > 0) Refuse(connection, "the reply could not be sent");
}

// The length at byte 4 can only be written once the payload is complete. It counts the header too:
// a reply with one 4-byte value after the 12-byte header gets 16.
void FinishReply(IBuffer* out) {
    const uint32_t length = uint32_t(out->m_UsedSize);
    std::memcpy(out->m_pData + 4, &length, 4);
}

// Resets both the position and the used size, since the shared buffer still holds the last reply.
// The zero is the length that FinishReply overwrites, and the command number is echoed so that the
// peer can match the answer.
void BeginReply(IBuffer* out, int32_t command) {
    out->Seek(eBuffer_SeekStart, 0);
    out->m_UsedSize = 0;
    DW_U32(out, kDebugMagic);
    DW_U32(out, 0);
    DW_U32(out, uint32_t(command));
}

// ---- the server's side --------------------------------------------------------------------------

void OnConnected(vlSocket* connection) {
    g_link.connection = connection;
    Debug_ClearHandles();
    Debug_SetConnected(true);
}

// The order matters: the table's entries carry the saved code words, so these go back into the
// code before the table is emptied, and the condition bytes are released after nothing in the
// table points at them. Clearing the pause lets a waiting Debug_WaitWhilePaused return.
void OnDisconnected(vlSocket* connection) {
    if (connection != g_link.connection) return;
    g_link.connection = nullptr;
    Breakpoint_RestoreAll();
    Breakpoint_ResetAll();
    g_link.conditions.clear();
    Debug_ClearHandles();
    Debug_SetPaused(false);
    Debug_SetConnected(false);
}

// Disconnects by hand first, so the code is free of breakpoints before the sockets go. By then
// g_link.connection is null, and a further OnDisconnected for the same socket does nothing.
void DestroyServer() {
    if (!g_link.server) return;
    if (g_link.connection) OnDisconnected(g_link.connection);
    vlServer* server = g_link.server;
    g_link.server = nullptr;
    g_linkExists = false;
    // A copy of the slots keeps this loop valid even if deleting a socket changes the server's own
    // list.
    std::vector<vlSocket*> sockets = server->master.slots();
    for (vlSocket* socket : sockets) {
        if (socket && socket != server->mainSocket) delete socket;
    }
    delete server;
}

// Waits briefly for the debugger to say something, so that the pause loop does not spin.
void WaitForPeer(int milliseconds) {
    if (!g_link.server) return;
    std::vector<NetPollEntry> entries;
    for (vlSocket* socket : g_link.server->master.slots()) {
        if (!socket || socket->handle == kNetNoHandle) continue;
        NetPollEntry entry;
        entry.handle = socket->handle;
        entries.push_back(entry);
    }
    if (!entries.empty()) HostNet_Poll(entries.data(), int(entries.size()), milliseconds);
}

void PollServer() {
    if (g_link.server) g_link.server->Poll();
}

// ---- instance pick ------------------------------------------------------------------------------

void PickInstanceUnderMouse() {
    const bool down = IO_MouseButtonDown(1, 0);
    if (down == g_link.mouseDown) return;
    g_link.mouseDown = down;
    if (!down) return;
    g_link.selectedInstance = -1;
    int x = 0, y = 0;
    IO_WindowToRoom(g_Input.mouseX, g_Input.mouseY, &x, &y);
    if (!g_CurrentRoomInstances) return;
    for (CInstance* at = g_CurrentRoomInstances->active.first; at; at = at->nextInRoom) {
        if (at->instanceFlags & (INSTANCE_MARKED | INSTANCE_DEACTIVATED)) continue;
        if (Instance_CollisionPoint(at, float(x), float(y), true)) {
            g_link.selectedInstance = at->id;
            return;
        }
    }
}

// ---- commands -----------------------------------------------------------------------------------

void Step(int32_t kind) {
    VMCallFrame* frame = g_VMCurrentFrame;
    if (frame) {
        g_VMStep.line = Source_LineAt(LineTable_Find(frame->lineTable, frame->pc), frame->source, nullptr);
        g_VMStep.source = frame->source;
        g_VMStep.depth = VMDebug_CurrentDepth();
    } else {
        g_VMStep.line = -1;
        g_VMStep.source = nullptr;
        g_VMStep.depth = 0;
    }
    g_VMStep.mode = kind;
    g_link.paused = false;
}

void RemoveBreakpoint(uint8_t* address) {
    // The word goes back at once, whether or not the table is marked in the code right now.
    if (Breakpoint* entry = Breakpoint_Find(address)) std::memcpy(address, &entry->savedWord, 4);
    Breakpoint_Remove(address);
    // Erased after the table entry is gone, since the entry points at these bytes.
    g_link.conditions.erase(address);
}

// An entry is an 8-byte address and a 4-byte enabled word, and in the newer model also a condition
// size with its bytes; hence at least 12 or 16 bytes each for the Fits test. Entries are applied
// as they are read, so those before a malformed one stay in effect. Breakpoints the packet does
// not mention are left alone.
void SetBreakpoints(vlSocket* connection, DebugReader& in) {
    const uint32_t n = in.U32();
    g_link.breakpointsReceived = true;
    const bool newer = Game_IsNewerModel();
    if (!in.Fits(n, newer ? 16 : 12)) return;
    for (uint32_t i = 0; i < n && !in.Failed(); ++i) {
        const uint64_t address = in.U64();
        const bool enabled = in.U32() != 0;
        uint32_t size = 0;
        const uint8_t* condition = nullptr;
        if (newer) {
            size = in.U32();
            condition = in.Bytes(size);
        }
        if (in.Failed()) return;
        int32_t offset = 0;
        CCode* code = Debug_CodeAtInstruction(address, &offset);
        if (!code) {
            ReleaseConsole->Output("Debugger breakpoint refused: 0x%llx is not an instruction of a loaded code unit\n",
                                   static_cast<unsigned long long>(address));
            (void)connection;
            continue;
        }
        // The cast is allowed because Debug_CodeAtInstruction returns a unit only when its bytes
        // may be written.
        uint8_t* at = const_cast<uint8_t*>(code->vmBuffer->data) + offset;
        if (!enabled) {
            RemoveBreakpoint(at);
            continue;
        }
        if (Breakpoint_Find(at)) continue;  // one already there keeps its condition
        // The bytes are stored before the table gets a pointer to them. A std::map does not move
        // its elements when others are added or erased, so that pointer stays valid until this
        // entry is erased.
        std::vector<uint8_t>& kept = g_link.conditions[at];
        if (condition && size > 0) kept.assign(condition, condition + size);
        Breakpoint_Add(at, kept.empty() ? nullptr : kept.data(), int32_t(kept.size()));
        if (!Breakpoint_Find(at)) g_link.conditions.erase(at);  // the table was full
    }
}

// The original code words go back before the restart. The flag keeps the Debug_Tick whose poll led
// here from marking them again; marking resumes at the next tick.
void Restart() {
    g_link.restartPending = true;
    Breakpoint_RestoreAll();
    Game_Restart();
    if (g_link.paused) Debug_SetPaused(false);
}

void SendStructure(vlSocket* connection, IBuffer* out) {
    BeginReply(out, 2);
    Debug_WriteGameStructure(out);
    FinishReply(out);
    DebugConsole->Output("Debug_SendGameStructure: packet size %d\n", out->m_UsedSize);
    SendReply(connection, *out);
}

// This header has just the magic and the length, with no command word, so BeginReply cannot be
// used; FinishReply still fits because the length is at byte 4 as well.
void SendDebugData(vlSocket* connection, IBuffer* out) {
    out->Seek(eBuffer_SeekStart, 0);
    out->m_UsedSize = 0;
    DW_U32(out, kDebugMagic);
    DW_U32(out, 0);
    Debug_WriteDebugData(out);
    FinishReply(out);
    DebugConsole->Output("Debug_SendVLDebug: packet size %d\n", out->m_UsedSize);
    SendReply(connection, *out);
}

// The commands answered through Debug_ReadCommand, with 19 as a batch of them; the rest go to the
// switch in Debug_ProcessPacket.
bool IsReadCommand(int32_t command) {
    switch (command) {
        case 1:
        case 7:
        case 8:
        case 10:
        case 11:
        case 12:
        case 13:
        case 16:
        case 17:
        case 18:
        case 19: return true;
        default: return false;
    }
}

// A batch holds a count and then each command number followed by its own fields; the reply repeats
// the count and puts each number before its answer. The reply goes out only when the whole packet
// was read, so a bad field in the last command discards the answers before it too.
void HandleReadCommands(vlSocket* connection, IBuffer* out, int32_t command, DebugReader& in) {
    BeginReply(out, command);
    if (command == 19) {
        const int32_t n = in.S32();
        if (n < 0 || !in.Fits(uint64_t(n), 4)) {
            // Fits records its own reason, but a negative count never gets that far and needs one
            // here.
            if (!in.Failed()) in.Fail("a batch count larger than the packet");
            Refuse(connection, in.Why());
            return;
        }
        DW_U32(out, uint32_t(n));
        for (int32_t i = 0; i < n && !in.Failed(); ++i) {
            const int32_t sub = in.S32();
            if (in.Failed()) break;
            DW_U32(out, uint32_t(sub));
            Debug_ReadCommand(sub, out, in);
        }
    } else {
        Debug_ReadCommand(command, out, in);
    }
    if (in.Failed()) {
        Refuse(connection, in.Why());
        return;
    }
    FinishReply(out);
    SendReply(connection, *out);
}

}  // namespace

// ---- reader and writers -------------------------------------------------------------------------

void DebugReader::Fail(const char* why) {
    if (!m_failed) m_why = why;
    m_failed = true;
    m_at = m_count;
}

// A failed read gives 0, the same as a real zero, so callers check Failed() before they act on the
// value.
uint32_t DebugReader::U32() {
    const uint8_t* at = Bytes(4);
    return at ? Net_ReadLE32(at) : 0;
}

uint64_t DebugReader::U64() {
    const uint8_t* at = Bytes(8);
    return at ? uint64_t(Net_ReadLE32(at)) | uint64_t(Net_ReadLE32(at + 4)) << 32 : 0;
}

double DebugReader::F64() {
    const uint64_t bits = U64();
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// Gives a pointer into the packet and not a copy, so it is valid as long as the packet's bytes
// are. Comparing with the bytes left, instead of adding to the position, cannot overflow.
const uint8_t* DebugReader::Bytes(uint32_t n) {
    if (m_failed) return nullptr;
    if (n > Left()) {
        Fail("a field runs past the end of the packet");
        return nullptr;
    }
    const uint8_t* at = m_bytes + m_at;
    m_at += n;
    return at;
}

// The length word decides how far the position moves, while the text ends at the first zero within
// it: length 4 with "ab" and two zeros gives "ab" and still consumes 4 bytes.
std::string DebugReader::String() {
    const uint32_t n = U32();
    if (m_failed) return {};
    if (n > Left()) {
        Fail("a string runs past the end of the packet");
        return {};
    }
    const uint8_t* at = Bytes(n);
    const void* zero = std::memchr(at, 0, n);
    return std::string(reinterpret_cast<const char*>(at), zero ? size_t(static_cast<const uint8_t*>(zero) - at) : n);
}

// Tests a count before a loop trusts it. Dividing avoids the overflow that n * each could have:
// with 20 bytes left and 8 per item, 2 fit and 3 fail.
bool DebugReader::Fits(uint64_t n, uint64_t each) {
    if (m_failed) return false;
    if (n > Left() / (each ? each : 1)) {
        Fail("a count larger than the bytes left in the packet");
        return false;
    }
    return true;
}

void DW_U8(IBuffer* out, uint8_t value) { Put(out, &value, 1); }
void DW_U16(IBuffer* out, uint16_t value) {
    const uint8_t bytes[2] = {uint8_t(value), uint8_t(value >> 8)};
    Put(out, bytes, 2);
}
void DW_U32(IBuffer* out, uint32_t value) {
    uint8_t bytes[4];
    Net_WriteLE32(bytes, value);
    Put(out, bytes, 4);
}
// Low word first, which together with DW_U32 makes the whole value little-endian, as
// DebugReader::U64 expects it.
void DW_U64(IBuffer* out, uint64_t value) {
    DW_U32(out, uint32_t(value));
    DW_U32(out, uint32_t(value >> 32));
}
void DW_F32(IBuffer* out, float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    DW_U32(out, bits);
}
void DW_F64(IBuffer* out, double value) {
    uint64_t bits;
    std::memcpy(&bits, &value, 8);
    DW_U64(out, bits);
}
void DW_Bytes(IBuffer* out, const void* bytes, size_t count) { Put(out, bytes, count); }

// The length includes the terminator: "ab" is sent as 3 and then three bytes. A null text is sent
// as "<null>".
void Debug_WriteString(IBuffer* out, const char* text) {
    if (!text) text = "<null>";
    const size_t length = std::strlen(text);
    DW_U32(out, uint32_t(length + 1));
    Put(out, text, length + 1);
}

// Returns a position instead of a pointer, because later writes can make the buffer grow and move
// its data.
int Debug_CountPlaceholder(IBuffer* out) {
    const int at = out->m_Position;
    DW_U32(out, 0);
    return at;
}

// Writes directly into the data, so the buffer's position stays at the end and writing can go on
// after it.
void Debug_PatchCount(IBuffer* out, int at, uint32_t value) {
    uint8_t bytes[4];
    Net_WriteLE32(bytes, value);
    std::memcpy(out->m_pData + at, bytes, 4);
}

// ---- code units ---------------------------------------------------------------------------------

uint64_t Debug_CodeAddress(const CCode* code) {
    if (!code || !code->vmBuffer || !code->vmBuffer->data) return 0;
    return reinterpret_cast<uintptr_t>(code->vmBuffer->data);
}

// Searches the loaded units for the one whose bytes contain the address. Null comes back when no
// unit does, when its bytes may not be written, or when the address falls inside an instruction;
// the offset is set only on success.
CCode* Debug_CodeAtInstruction(uint64_t address, int32_t* offset) {
    GameFileBlock& block = Game_DataBlock();
    for (int32_t i = 0; i < Code_Count(); ++i) {
        CCode* code = Code_GetCode(i);
        const VMBuffer* buffer = code ? code->vmBuffer : nullptr;
        if (!buffer || !buffer->data || buffer->size <= 0) continue;
        const uint64_t start = reinterpret_cast<uintptr_t>(buffer->data);
        if (address < start || address >= start + uint64_t(buffer->size)) continue;
        // Only bytes the runner may write hold a breakpoint: a unit's own copy or the loaded file.
        const bool writable =
            code->ownsBuffer || buffer->ownsData || (block.MutableData() && block.Contains(buffer->data));
        const int32_t at = int32_t(address - start);
        if (!writable || !VMBuffer_IsInstructionStart(buffer, at)) return nullptr;
        *offset = at;
        return code;
    }
    return nullptr;
}

// ---- code blocks --------------------------------------------------------------------------------

namespace {

// A watch block's branch budget: the interpreter calls the message pump every 4,096 branches.
constexpr int32_t kWatchPumpLimit = 256;
struct WatchRun {
    VMMessagePump savedPump;
    VMCallFrame* below;  // the frame that was running when the watch started (null: none)
    int32_t pumps;
} g_watch{nullptr, nullptr, 0};

// Runs in place of the usual pump while watch code executes, and calls that one first so its work
// goes on. The first 256 calls pass, about a million branches; the 257th reports the failure and
// aborts the frames above the one that was running before, so functions called by the watch code
// stop too and the game's own frame is untouched.
void WatchPump() {
    if (g_watch.savedPump) g_watch.savedPump();
    if (++g_watch.pumps <= kWatchPumpLimit) return;
    VMCallFrame* running = g_VMCurrentFrame;
    if (running && running != g_watch.below && !running->aborted)
        VM_Fail(running, "Watch code ran past %d branches", kWatchPumpLimit * 4096);
    for (VMCallFrame* f = running; f && f != g_watch.below; f = f->previous) f->aborted = true;
}

}  // namespace

// The block holds a name, the bytecode, patch lists for variables and functions, the strings, and
// the places that refer to them. False means the block itself is malformed; code that ran but
// failed gives true with *errored set and a fixed text as the result.
bool Debug_EvaluateBlock(DebugReader& in, ScriptValue* result, bool* errored) {
    *errored = false;
    in.String();  // the block's name
    const uint32_t size = in.U32();
    const uint8_t* bytes = in.Bytes(size);
    if (in.Failed()) return false;
    // Copied because the patches below change it, while the packet's bytes are const.
    std::vector<uint8_t> code(bytes, bytes + size);
    // Replaces the bits outside keepMask. With mask 0xF0000000, an old word of 0xA0000005 and an
    // id of 0x12 give 0xA0000012. The caller has to check that the word lies inside the code.
    auto patch = [&](uint64_t at, uint32_t word, uint32_t keepMask) {
        uint32_t old;
        std::memcpy(&old, code.data() + at, 4);
        const uint32_t merged = (old & keepMask) | (word & ~keepMask);
        std::memcpy(code.data() + at, &merged, 4);
    };

    const uint32_t variables = in.U32();
    // The smallest item is an empty name's length word and a reference count, 8 bytes together.
    if (!in.Fits(variables, 8)) return false;
    for (uint32_t i = 0; i < variables; ++i) {
        const std::string name = in.String();
        const uint32_t m = in.U32();
        if (!in.Fits(m, 8)) return false;
        for (uint32_t j = 0; j < m; ++j) {
            const int32_t kind = in.S32();
            const uint32_t offset = in.U32();
            if (in.Failed()) return false;
            // The patch goes into the word after the instruction word, so 8 bytes must be
            // available from the offset. The sum is 64-bit to keep a large offset from wrapping
            // past the test.
            if (uint64_t(offset) + 8 > size) {
                in.Fail("a variable patch outside the code block");
                return false;
            }
            const int32_t id = Variable_LookupName(name.c_str(), kind);
            patch(uint64_t(offset) + 4, uint32_t(id), 0xF0000000u);
        }
    }
    const uint32_t functions = in.U32();
    if (!in.Fits(functions, 8)) return false;
    for (uint32_t i = 0; i < functions; ++i) {
        const std::string name = in.String();
        const uint32_t m = in.U32();
        if (!in.Fits(m, 4)) return false;
        int32_t index = -1;
        Function_Find(name.c_str(), &index);
        for (uint32_t j = 0; j < m; ++j) {
            const uint32_t offset = in.U32();
            if (in.Failed()) return false;
            if (uint64_t(offset) + 8 > size) {
                in.Fail("a function patch outside the code block");
                return false;
            }
            patch(uint64_t(offset) + 4, uint32_t(index), 0);
        }
    }
    const uint32_t stringCount = in.U32();
    if (!in.Fits(stringCount, 4)) return false;
    std::vector<std::string> strings;
    for (uint32_t i = 0; i < stringCount && !in.Failed(); ++i) strings.push_back(in.String());
    const uint32_t stringRefs = in.U32();
    if (!in.Fits(stringRefs, 4)) return false;
    for (uint32_t i = 0; i < stringRefs; ++i) {
        const uint32_t offset = in.U32();
        if (in.Failed()) return false;
        // The patched word is a push whose operand, the string's index, is the word at the offset.
        if (offset < 4 || uint64_t(offset) + 4 > size) {
            in.Fail("a string patch outside the code block");
            return false;
        }
        // For an offset of 8 this rewrites the word at byte 4 and leaves the index at byte 8 as
        // sent; the test for offsets below 4 keeps the subtraction from wrapping.
        patch(uint64_t(offset) - 4, 0xC0070000u, 0);
    }
    if (in.Failed()) return false;

    if (!g_link.watchInstance) g_link.watchInstance = new CInstance(0, 0, 0, 0, false);
    // Watch code borrows self, other and the locals of the frame that is running, so it sees the
    // same values as the stopped code.
    VMCallFrame* frame = g_VMCurrentFrame;
    VLObjectBase* self = frame && frame->self ? frame->self : g_link.watchInstance;
    VLObjectBase* other = frame && frame->other ? frame->other : g_link.watchInstance;
    // These pointers lead into the strings above, so that vector must not change until the run is
    // over.
    std::vector<const char*> table;
    for (const std::string& text : strings) table.push_back(text.c_str());

    CCode unit(-1, 0);
    unit.name = "watch";
    Code_SetBytecode(&unit, code.data(), int32_t(code.size()), 0);
    // Saved so that a watch leaves no trace in the stopped program. Mode -1 turns stepping off
    // during the run, and clearing both error flags makes *errored tell about this run alone.
    const int32_t savedStep = g_VMStep.mode;
    const bool savedProbe = g_ErrorQuietProbe, savedSeen = g_ErrorSeen, savedExecution = g_ExecutionError;
    g_VMStep.mode = -1;
    g_ErrorQuietProbe = true;
    g_ErrorSeen = false;
    g_ExecutionError = false;
    VM_SetDebugStrings(table);
    ScriptValue value;
    // Code from the peer may loop without end: it runs for a bounded number of branches.
    const VMMessagePump savedPump = VM_MessagePump();
    g_watch = {savedPump, g_VMCurrentFrame, 0};
    VM_SetMessagePump(WatchPump);
    VM_ExecuteCode(&unit, self, other, &value, frame ? VM_FrameLocals(frame) : nullptr, 0, nullptr);
    VM_SetMessagePump(savedPump);
    // The string table points at locals of this function, so it is emptied before they go out of
    // scope.
    VM_SetDebugStrings({});
    *errored = g_ErrorSeen || g_ExecutionError;
    g_VMStep.mode = savedStep;
    g_ErrorQuietProbe = savedProbe;
    g_ErrorSeen = savedSeen;
    g_ExecutionError = savedExecution;
    if (*errored) {
        ScriptValue_Free(&value);
        ScriptValue_SetString(result, "Unable to evaluate");
    } else {
        *result = std::move(value);
    }
    return true;
}

namespace {

// The interpreter's breakpoint condition: a code block in the debugger's form.
bool RunCondition(const uint8_t* code, int32_t size, VMCallFrame*, double* value) {
    DebugReader in(code, size_t(size > 0 ? size : 0));
    ScriptValue result;
    bool errored = false;
    if (!Debug_EvaluateBlock(in, &result, &errored)) return false;
    const bool number = result.Kind() == VALUE_REAL || result.Kind() == VALUE_INT32 || result.Kind() == VALUE_INT64 ||
                        result.Kind() == VALUE_BOOL;
    *value = number ? ScriptValue_ToReal(result) : 0;
    ScriptValue_Free(&result);
    return !errored;
}

void NoteStopped() {}

bool ErrorHookConnected() { return Debug_IsConnected(); }

// The text is there for Debug_WritePendingText while the wait goes on, and is dropped afterwards
// so that a later pause does not show an old error.
void ErrorHookWait(const char* text) {
    Debug_SetPendingText(text);
    Debug_WaitWhilePaused();
    g_link.hasPendingText = false;
    g_link.pendingText.clear();
}

void WaitFromInterpreter() { Debug_WaitWhilePaused(); }

// Polls about every 16 ms. The stop flag is read under the same mutex that Debug_StopThread uses
// to set it.
int32_t ThreadMain(Thread* thread) {
    for (;;) {
        PollServer();
        thread->terminateMutex->Lock();
        const bool stop = thread->stopRequested != 0;
        thread->terminateMutex->Unlock();
        if (stop) return 0;
        HostClock_SleepMilliseconds(16);
    }
}

}  // namespace

// ---- entry points -------------------------------------------------------------------------------

int Debug_StartServer(int port) {
    DestroyServer();
    auto* server = new vlServer(false);
    if (server->Start(0, port, 1, true) != 0 || !server->mainSocket) {
        delete server;
        return -1;
    }
    g_link.server = server;
    g_linkExists = true;
    return server->mainSocket->port;
}

bool Debug_ServerExists() { return g_link.server != nullptr; }
int Debug_ServerSocketHandle() {
    return g_link.server && g_link.server->mainSocket ? g_link.server->mainSocket->handle : -1;
}
void Debug_StopServer() { DestroyServer(); }

void Debug_InitRemoteInterface() {}

void Debug_InstallServices() {
    g_GameRestartSettings.debugMessage = Debug_AddMessage;
    g_ErrorHooks.debuggerConnected = ErrorHookConnected;
    g_ErrorHooks.debuggerWaitWhilePaused = ErrorHookWait;
    g_VMDebugHooks.connected = Debug_IsConnected;
    g_VMDebugHooks.waitWhilePaused = WaitFromInterpreter;
    g_VMDebugHooks.tick = Debug_Tick;
    g_VMDebugHooks.stopped = NoteStopped;
    g_VMDebugHooks.runCondition = RunCondition;
    g_DebugLinkHooks.connected = OnConnected;
    g_DebugLinkHooks.packet = Debug_ProcessPacket;
    g_DebugLinkHooks.disconnected = OnDisconnected;
}

void Debug_Tick() {
    if (!g_link.server) return;
    Debug_ApplyPendingRestart();
    g_link.lastService = HostClock_Microseconds();
    // The original words are put back before polling, so packets are handled with unmodified code;
    // the marks return after the poll unless a restart arrived in it.
    Breakpoint_RestoreAll();
    PollServer();
    if (!g_link.restartPending) Debug_MarkBreakpoints();
    if (g_link.waitForDebugger && !g_link.paused) {
        g_link.waitForDebugger = false;
        g_RunState.waitingForDebugger = false;
    }
    if (g_link.paused) PickInstanceUnderMouse();
    if (!g_link.paused) {
        const float rate = g_FrameClock.measuredRate;
        if (Game_IsNewerModel()) {
            // Once the sample array is full, further frames are dropped until Debug_WriteUpdate
            // empties it.
            if (g_link.fpsCount < kDebugFpsSamples) {
                g_link.fpsSamples.resize(kDebugFpsSamples);
                g_link.fpsSamples[size_t(g_link.fpsCount++)] = rate;
            }
        } else {
            g_link.fpsSum += rate;
            ++g_link.fpsCount;
        }
    }
    // A quit waits for the peer to disconnect; the server is then closed outside any packet
    // handling.
    if (!g_link.connected && g_link.quitRequested) {
        ReleaseConsole->Output("Killing debug server\n");
        g_link.quitRequested = false;
        DestroyServer();
    }
}

// Blocks the caller but keeps window messages and the server going. Returns 1 when the peer asked
// for a step, and 0 when it resumed, the server is gone or the game is quitting.
int Debug_WaitWhilePaused() {
    g_VMStep.breakRequest = false;
    g_link.paused = true;
    g_FrameSettings.debuggerPaused = true;
    for (;;) {
        PickInstanceUnderMouse();
        g_link.lastService = HostClock_Microseconds();
        Window_ProcessMessages();
        PollServer();
        if (g_VMStep.mode >= 0) return 1;
        if (!g_link.paused || !g_link.server || g_RunState.quitReceived) return 0;
        WaitForPeer(16);
    }
}

bool Debug_IsConnected() { return g_link.connected; }
bool Debug_IsPaused() { return g_link.paused; }

void Debug_SetConnected(bool connected) {
    g_link.connected = connected;
    if (connected) {
        ReleaseConsole->Output("Debugger connected\n");
        return;
    }
    ReleaseConsole->Output("Debugger disconnected\n");
    // An update's flags may have switched the timing wait off and the profiler on; without a
    // debugger both go back.
    g_FrameSettings.timingWait = true;
    g_Profiler.SetEnabled(false);
}

void Debug_SetPaused(bool paused) {
    g_Profiler.SetSuspended(paused);
    g_link.paused = paused;
    g_FrameSettings.debuggerPaused = paused;
    g_VMStep.line = -1;
    g_VMStep.source = nullptr;
    if (!paused) Window_BringToFront();
}

void Debug_ApplyPendingRestart() {
    if (!g_link.server || !g_link.restartPending) return;
    g_link.restartPending = false;
    Debug_MarkBreakpoints();
}

// Keeps the server polled while the calling thread is busy elsewhere. The profiler is suspended
// even when the thread already runs or fails to start, and Debug_StopThread lifts that in either
// case.
void Debug_StartThread() {
    g_Profiler.SetSuspended(true);
    if (g_link.thread) return;
    g_VMStep.breakRequest = false;
    auto* thread = new Thread();
    if (!thread->Start(ThreadMain, 0, "Debugger Thread", THREAD_PRIORITY_NORMAL_KIND)) {
        delete thread;
        return;
    }
    g_link.thread = thread;
}

void Debug_StopThread() {
    g_Profiler.SetSuspended(false);
    Thread* thread = g_link.thread;
    if (!thread) return;
    thread->terminateMutex->Lock();
    thread->stopRequested = 1;
    thread->terminateMutex->Unlock();
    // The thread object is deleted only after ThreadMain has returned, since its loop still uses
    // the mutex inside it.
    thread->WaitForExit();
    delete thread;
    g_link.thread = nullptr;
}

bool Debug_ThreadRunning() { return g_link.thread != nullptr; }

// Remembers the decision made here, so the destructor stops the thread even if the debugger has
// disconnected in the meantime.
DebugDialogScope::DebugDialogScope() : m_started(Debug_IsConnected()) {
    if (m_started) Debug_StartThread();
}
DebugDialogScope::~DebugDialogScope() {
    if (m_started) Debug_StopThread();
}

// May be called from any thread: the atomic flag avoids the work when no server exists, and the
// text is formatted before the lock is taken. Once the queue is full, new messages are dropped and
// the older ones kept.
void Debug_AddMessagef(int32_t type, const char* format, ...) {
    if (!g_linkExists) return;
    char text[kMessageText];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    std::lock_guard<std::mutex> hold(g_queueLock);
    if (int32_t(g_messages.size()) >= kDebugMessageLimit) {
        g_messagesOverflowed = true;
        return;
    }
    g_messages.push_back({uint16_t(type), text});
}

bool Debug_GameMessagesWanted() { return Game_IsNewerModel() && Game_DebugFlag() == 0; }

// Passed through "%s" so that a percent sign in the text is not taken as a format.
void Debug_AddMessage(int32_t type, const char* text) { Debug_AddMessagef(type, "%s", text ? text : ""); }

void Debug_AppendOutput(const char* text) {
    if (!text) return;
    std::lock_guard<std::mutex> hold(g_queueLock);
    if (!g_outputAllocated) {
        g_output.reserve(kDebugOutputCapacity);
        g_outputAllocated = true;
    }
    const size_t length = std::strlen(text);
    // A text that does not fit is dropped whole instead of being cut, while a shorter one after it
    // may still be added.
    if (g_output.size() + length > size_t(kOutputLimit)) return;
    g_output.append(text, length);
}

void Debug_SetPendingText(const char* text) {
    g_link.hasPendingText = text != nullptr;
    g_link.pendingText = text ? text : "";
}

// The header is four words: the magic, a fixed 44, the length of the whole packet and the command;
// the fields start at byte 16. The reader ends at the stated length, so bytes that arrived beyond
// it are ignored.
void Debug_ProcessPacket(vlSocket* connection, const uint8_t* bytes, size_t count) {
    if (count < kDebugPacketMinimum || Net_ReadLE32(bytes) != kDebugMagic || Net_ReadLE32(bytes + 4) != 44) {
        Refuse(connection, "a packet shorter than its header, or without the debugger's header");
        return;
    }
    const uint32_t length = Net_ReadLE32(bytes + 8);
    if (length < kDebugPacketMinimum || length > count) {
        Refuse(connection, "a packet whose length does not match what arrived");
        return;
    }
    const int32_t command = int32_t(Net_ReadLE32(bytes + 12));
    DebugReader in(bytes, length, 16);
    IBuffer* out = &Reply();
    if (IsReadCommand(command)) {
        HandleReadCommands(connection, out, command, in);
        return;
    }
    switch (command) {
        case 2: SendStructure(connection, out); break;
        case 3: Debug_SetPaused(true); break;
        case 4: Debug_SetPaused(false); break;
        case 6: {
            const int32_t kind = in.S32();
            if (in.Failed() || kind < 0 || kind > 2) {
                Refuse(connection, in.Failed() ? in.Why() : "an unknown step kind");
                return;
            }
            Step(kind);
            // Step clears g_link.paused but not this copy of the flag in the frame settings.
            g_FrameSettings.debuggerPaused = false;
            break;
        }
        case 9:
            SetBreakpoints(connection, in);
            if (in.Failed()) Refuse(connection, in.Why());
            break;
        case 14: Restart(); break;
        case 15:
            BeginReply(out, 15);
            DW_U32(out, uint32_t(g_link.selectedInstance));
            FinishReply(out);
            SendReply(connection, *out);
            break;
        case 20:
            // Only noted here, because closing the server now would delete the connection whose
            // packet is being handled; Debug_Tick does it after the disconnect.
            g_link.quitRequested = true;
            ReleaseConsole->Output("Got Debugger quit command\n");
            break;
        case 21: SendDebugData(connection, out); break;
        default: ReleaseConsole->Output("ProcessDebugPacket called with unknown command %d\n", command); break;
    }
}

const IBuffer& Debug_LastReply() { return Reply(); }

// ---- the update ---------------------------------------------------------------------------------

uint32_t Debug_MemoryUsed(const IBuffer* reply) {
    int64_t used = int64_t(HostMemory_InUse());
    if (g_link.server) used -= 65536;  // the server's receive area
    if (reply) used -= reply->m_Size;
    if (g_outputAllocated) used -= kDebugOutputCapacity;
    return uint32_t(used > 0 ? used : 0);
}

// Writes the pause state, the echoed token, frame rates, memory, queued messages and printed text,
// followed by the profiler's data. Writing also consumes: the frame counters start again and the
// queues are emptied.
void Debug_WriteUpdate(IBuffer* out, DebugReader& in) {
    const uint32_t token = in.U32();
    const int32_t flags = in.S32();
    if (in.Failed()) return;
    DW_U32(out, g_link.paused ? 1 : 0);
    DW_U32(out, token);
    const uint32_t memory = Debug_MemoryUsed(out);
    if (Game_IsNewerModel()) {
        DW_U32(out, uint32_t(g_link.fpsCount));
        for (int32_t i = 0; i < g_link.fpsCount; ++i) DW_F32(out, g_link.fpsSamples[size_t(i)]);
        DW_U32(out, uint32_t(g_FrameClock.framesPerSecond));
        g_link.fpsCount = 0;
    } else {
        // No frame since the last update averages 0.
        const int32_t average = g_link.fpsCount > 0 ? int32_t(g_link.fpsSum / float(g_link.fpsCount)) : 0;
        DW_U32(out, uint32_t(average));
        g_link.fpsSum = 0;
        g_link.fpsCount = 0;
    }
    DW_U32(out, memory);
    DW_U64(out, 0);
    std::vector<QueuedMessage> messages;
    std::string output;
    {
        std::lock_guard<std::mutex> hold(g_queueLock);
        // Swapping keeps the lock short, as the texts are written after it is released. The swap
        // also gives the reserve away, so g_output gets a new one to match g_outputAllocated.
        messages.swap(g_messages);
        g_messagesOverflowed = false;
        output.swap(g_output);
        if (g_outputAllocated) g_output.reserve(kDebugOutputCapacity);
    }
    if (Game_IsNewerModel()) {
        DW_U16(out, uint16_t(messages.size()));
        for (const QueuedMessage& message : messages) {
            DW_U16(out, message.type);
            Debug_WriteString(out, message.text.c_str());
        }
    }
    Debug_WriteString(out, output.c_str());
    // Bit 0 turns the profiler on and bit 1 turns the timing wait off, so flags of 3 do both. The
    // profiler is switched before it writes its part of the reply.
    g_Profiler.SetEnabled((flags & 1) != 0);
    g_FrameSettings.timingWait = (flags & 2) == 0;
    g_Profiler.SendToDebugger(out);
}

void Debug_WriteOutputText(IBuffer* out) {
    std::string output;
    {
        std::lock_guard<std::mutex> hold(g_queueLock);
        output.swap(g_output);
        if (g_outputAllocated) g_output.reserve(kDebugOutputCapacity);
    }
    Debug_WriteString(out, output.c_str());
}

void Debug_WritePendingText(IBuffer* out) {
    Debug_WriteString(out, g_link.hasPendingText ? g_link.pendingText.c_str() : "");
}

int32_t Debug_SelectedInstance() { return g_link.selectedInstance; }

// The thread stops first because it polls the server, and the server goes before g_link is
// replaced because its teardown still needs the connection and the conditions. The watch instance
// is deleted here, as the fresh state forgets its pointer.
void DebugLink_Reset() {
    Debug_StopThread();
    DestroyServer();
    delete g_link.watchInstance;
    g_link = LinkState{};
    delete g_reply;
    g_reply = nullptr;
    {
        std::lock_guard<std::mutex> hold(g_queueLock);
        g_messages.clear();
        g_messagesOverflowed = false;
        g_output.clear();
        g_output.shrink_to_fit();
        g_outputAllocated = false;
    }
    Debug_ClearHandles();
    Debug_ResetGlobalNames();
}
