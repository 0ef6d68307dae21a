#pragma once
// The debugger link: a server with the debug flag on 127.0.0.1, the debugger's packets and their
// replies, breakpoints, stepping, pausing, the per-frame service and the "Debugger Thread" that
// answers while a modal dialog holds the main thread.
//
// The link is dormant: start-up's Debug_InitRemoteInterface creates nothing, so a game never
// listens. Only a deliberate call of Debug_StartServer (tests do) makes a server.
//
// Everything a debugger sends is checked before use: strings and counts must lie inside the
// packet, breakpoints must sit on an instruction of a loaded code unit, the patch offsets of a code
// block must lie inside the block, and objects and arrays are named by handles that this
// connection was given, never by address.

#include <cstddef>
#include <cstdint>
#include <string>

#include "Files/Debug/DebugMessages.h"

class IBuffer;
class vlSocket;
struct CCode;
struct RefArray;
class VLObjectBase;

constexpr uint32_t kDebugMagic = 0xBE11C0DE;
constexpr int32_t kDebugMessageLimit = 4096;
constexpr int32_t kDebugOutputCapacity = 32768;
constexpr int32_t kDebugFpsSamples = 128;

// Starts the debug server on 127.0.0.1 (port 0: the kernel picks). The port it listens on, or -1.
int Debug_StartServer(int port);
bool Debug_ServerExists();
// The listening socket's handle (-1 without a server), for a look at where it listens.
int Debug_ServerSocketHandle();
// Destroys the server and forgets the connection (shutdown, tests).
void Debug_StopServer();

// Start-up's hook: nothing in this runner starts the link.
void Debug_InitRemoteInterface();
// Installs the link's entries in the frame, error, interpreter and server tables.
void Debug_InstallServices();

void Debug_Tick();
// Pauses and serves the debugger until it resumes: 1 when it asked for a step.
int Debug_WaitWhilePaused();
bool Debug_IsConnected();
bool Debug_IsPaused();
void Debug_SetConnected(bool connected);
void Debug_SetPaused(bool paused);
void Debug_ApplyPendingRestart();

// The "Debugger Thread" around a modal dialog (only while a debugger is connected).
void Debug_StartThread();
void Debug_StopThread();
bool Debug_ThreadRunning();
// Starts the thread for the life of a modal dialog when a debugger is connected.
class DebugDialogScope {
public:
    DebugDialogScope();
    ~DebugDialogScope();
    DebugDialogScope(const DebugDialogScope&) = delete;
    DebugDialogScope& operator=(const DebugDialogScope&) = delete;

private:
    bool m_started;
};

// Event messages and whether the game wants them: Files/Debug/DebugMessages.h.
void Debug_AppendOutput(const char* text);

// Handles one complete packet from a connection (null: the reply is built and not sent).
void Debug_ProcessPacket(vlSocket* connection, const uint8_t* bytes, size_t count);
// The last reply built (tests and the fuzz harness).
const IBuffer& Debug_LastReply();

// Writes the count of the current room's instances and, when asked, each one's id and object index.
void Debug_WriteInstanceList(IBuffer* buffer, bool withInstances);

// The text of the script error that paused the game, for the paused-state dump.
void Debug_SetPendingText(const char* text);

void DebugLink_Reset();

// ---- shared by the link's parts -----------------------------------------------------------------

// Reads a request inside its packet: every read past the end fails the reader and gives 0.
class DebugReader {
public:
    DebugReader(const uint8_t* bytes, size_t count, size_t at = 0) : m_bytes(bytes), m_count(count), m_at(at) {}
    uint32_t U32();
    int32_t S32() { return static_cast<int32_t>(U32()); }
    uint64_t U64();
    double F64();
    // A u32 byte count and that many bytes (the sender includes the zero byte); the text ends at
    // the first zero byte.
    std::string String();
    // n bytes in place; null (and failed) when they are not all there.
    const uint8_t* Bytes(uint32_t n);
    // True when n entries of at least `each` bytes can still follow; fails otherwise.
    bool Fits(uint64_t n, uint64_t each);
    void Fail(const char* why);
    bool Failed() const { return m_failed; }
    const char* Why() const { return m_why; }
    size_t Left() const { return m_count - m_at; }

private:
    const uint8_t* m_bytes;
    size_t m_count;
    size_t m_at;
    bool m_failed = false;
    const char* m_why = "";
};

// Little-endian writes to a reply.
void DW_U8(IBuffer* out, uint8_t value);
void DW_U16(IBuffer* out, uint16_t value);
void DW_U32(IBuffer* out, uint32_t value);
void DW_U64(IBuffer* out, uint64_t value);
void DW_F32(IBuffer* out, float value);
void DW_F64(IBuffer* out, double value);
void DW_Bytes(IBuffer* out, const void* bytes, size_t count);
// u32 length + 1, the text and a zero byte; null writes "<null>".
void Debug_WriteString(IBuffer* out, const char* text);
// A u32 placeholder; Patch writes the count into it.
int Debug_CountPlaceholder(IBuffer* out);
void Debug_PatchCount(IBuffer* out, int at, uint32_t value);

// Handles of this connection: 0 is none; every other value indexes the table of objects and
// arrays sent so far. A handle the runner never gave, or whose object has gone, finds nothing.
uint64_t Debug_ArrayHandle(RefArray* array);
uint64_t Debug_ObjectHandle(VLObjectBase* object);
RefArray* Debug_FindArray(uint64_t handle);
VLObjectBase* Debug_FindObject(uint64_t handle);
void Debug_ClearHandles();

// The code addresses the debugger sees and sends back: the address of a loaded code unit's
// bytecode (0 for one without).
uint64_t Debug_CodeAddress(const CCode* code);
// The code unit whose bytecode holds the address on an instruction start; null otherwise.
CCode* Debug_CodeAtInstruction(uint64_t address, int32_t* offset);

// Reads a code block (watch or breakpoint condition) and evaluates it in the watch context. False
// when the block is malformed (the reader says why); an evaluation error gives "Unable to
// evaluate" and errored = true.
bool Debug_EvaluateBlock(DebugReader& in, struct ScriptValue* result, bool* errored);

// Memory in use less the link's own buffers.
uint32_t Debug_MemoryUsed(const IBuffer* reply);
// Records of values and state.
void Debug_WriteValue(IBuffer* out, const struct ScriptValue& value);
void Debug_WriteInstance(IBuffer* out, class CInstance* instance);
void Debug_WriteVariables(IBuffer* out, VLObjectBase* object, bool asked, int32_t idBase);
void Debug_WriteLocals(IBuffer* out, VLObjectBase* locals, bool asked);
void Debug_WriteGlobals(IBuffer* out, bool asked);
void Debug_WriteDSPage(IBuffer* out, int32_t kind, int32_t index, int32_t start);
void Debug_WriteDSCounts(IBuffer* out);
void Debug_WritePausedState(IBuffer* out, int32_t flags);
void Debug_WriteRunningState(IBuffer* out, int32_t flags);
void Debug_WriteObjectProperties(IBuffer* out, VLObjectBase* object);
// The globals whose names a game-structure reply sent (one byte a slot); cleared by Reset.
void Debug_MarkGlobalNamesSent(int32_t slotCount, const bool* sent);
void Debug_ResetGlobalNames();

// The read commands (one, or a batch) and the game-structure and debug-data replies.
bool Debug_ReadCommand(int32_t command, IBuffer* out, DebugReader& in);
void Debug_WriteGameStructure(IBuffer* out);
void Debug_WriteDebugData(IBuffer* out);

void Debug_WriteUpdate(IBuffer* out, DebugReader& in);
// The output text (emptied) and the text of the error that paused the game.
void Debug_WriteOutputText(IBuffer* out);
void Debug_WritePendingText(IBuffer* out);
int32_t Debug_SelectedInstance();
