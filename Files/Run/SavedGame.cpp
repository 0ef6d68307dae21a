/*
 * Turns the running game into a sequence of bytes and back. Saving happens at once: the header,
 * globals, cameras, rooms and virtual keys go into one buffer in that order, and loading reads
 * them in the same order until one fails. A script's load request just fills g_queuedLoad, which
 * GameState_ProcessQueued later empties and carries out. SavedGameStream and the pieces that take
 * the buffer directly share the buffer's position, so each piece begins where the one before it
 * stopped.
 */
#include "Files/Run/SavedGame.h"

#include <memory>
#include <optional>
#include <string>

#include "Files/Base/Console.h"
#include "Files/Buffer/Buffer_Manager.h"
#include "Files/File/IBuffer.h"
#include "Files/Code/ScriptValue.h"
#include "Files/Code/ValueBinary.h"
#include "Files/Debug/DebugLink.h"
#include "Files/File/LoadSave.h"
#include "Files/Graphics/CameraManager.h"
#include "Files/Graphics/DrawState.h"
#include "Files/IO/IO_VirtualKeys.h"
#include "Files/Room/RoomChangeCommands.h"
#include "Files/Room/RoomTable.h"
#include "Files/File/LoadedGame.h"
#include "Files/Run/RoomFlow.h"
#include "Files/Run/SavedGameRooms.h"
#include "Files/Base/RunHooks.h"
#include "Files/Variable/Variable_Globals.h"

namespace {

// 131072 bytes to begin with; the buffer is created with eBuffer_Grow, so a larger state still
// fits.
constexpr int kSaveBufferSize = 0x20000;

// The one load waiting for the next frame body: a later request in the same frame replaces an
// earlier one. A script's buffer is kept by its index, not its address, as the script may delete
// it before the load runs; the buffer game_load filled is owned and freed after the load.
struct QueuedLoad {
    // -1 means no script buffer, since 0 is a usable index. At most one of the two fields is set
    // at a time.
    int32_t bufferIndex = -1;
    std::unique_ptr<IBuffer> fileBuffer;
    bool Waiting() const { return bufferIndex >= 0 || fileBuffer; }
};
// A file load replaces a waiting buffer load, and a buffer load replaces another buffer load.
// While a file load waits, both Game_Load and Game_LoadBuffer refuse.
QueuedLoad g_queuedLoad;

// The typed items of the saved state over a byte buffer. A read past the end leaves the stream
// short, and every later read fails too.
class SavedGameStream : public SaveStream, public SaveWriter, public SaveReader {
public:
    // The buffer is borrowed and must outlive the stream.
    explicit SavedGameStream(IBuffer* buffer) : m_buffer(buffer) {}

    void WriteInt32(int32_t v) override { m_buffer->Write(eBuffer_S32, BufferValue::Int(v)); }
    void WriteInt16(int16_t v) override { m_buffer->Write(eBuffer_S16, BufferValue::Int(v)); }
    void WriteReal(double v) { m_buffer->Write(eBuffer_F64, BufferValue::Number(v)); }
    // A null text is stored as an empty one, so it comes back as "" and not as null.
    void WriteText(const char* text) { m_buffer->Write(eBuffer_String, BufferValue::Text(text ? text : "")); }
    void WriteValue(const ScriptValue& value) override;

    bool ReadInt32(int32_t* v) override { return ReadNumber(eBuffer_S32, v); }
    bool ReadInt16(int16_t* v) override { return ReadNumber(eBuffer_S16, v); }
    bool ReadReal(double* v) {
        BufferValue value;
        if (!Read(eBuffer_F64, value)) return false;
        *v = value.AsReal();
        return true;
    }
    bool ReadText(std::string* out) {
        BufferValue value;
        if (!Read(eBuffer_String, value)) return false;
        *out = value.text;
        return true;
    }
    bool ReadValue(ScriptValue* value) override;
    // Clamped at 0, because ValueStreamView casts the result to size_t: 120 bytes used with the
    // position at 124 would otherwise turn -4 into a huge count.
    int64_t Remaining() const override {
        int left = m_buffer->m_UsedSize - m_buffer->m_Position;
        return left > 0 ? left : 0;
    }

    // The binary value form (through ValueStreamView).
    void WriteS32(int32_t v) { WriteInt32(v); }
    void WriteF64(double v) { WriteReal(v); }
    void WriteString(const char* text) { m_buffer->WriteString(text); }
    // The cast keeps the bits: 0xFFFFFFFFFFFFFFFF is handed over as -1, and ReadU64 casts back to
    // unsigned.
    void WriteU64(uint64_t v) { m_buffer->Write(eBuffer_U64, BufferValue::Long(static_cast<int64_t>(v))); }
    // A failed read returns 0, which looks the same as a stored 0; Short() tells them apart.
    int32_t ReadS32() {
        int32_t v = 0;
        ReadInt32(&v);
        return v;
    }
    double ReadF64() {
        double v = 0;
        ReadReal(&v);
        return v;
    }
    // Reads from the buffer without going through Read, so it has to test and set m_short itself.
    // The result is a duplicate made by String_Duplicate, or null when the text could not be read.
    char* ReadString() {
        std::optional<std::string> text = m_short ? std::nullopt : m_buffer->ReadString();
        if (!text) {
            m_short = true;
            return nullptr;
        }
        return String_Duplicate(text->c_str());
    }
    uint64_t ReadU64() {
        BufferValue value;
        return Read(eBuffer_U64, value) ? static_cast<uint64_t>(value.AsInteger()) : 0;
    }
    bool Short() const { return m_short; }

private:
    // Nothing in this class clears m_short again, so a caller may make many reads and check once
    // at the end. The flag belongs to this stream: a failure in the cameras or rooms, which read
    // the buffer by other means, reaches the caller through their return values instead.
    bool Read(int type, BufferValue& out) {
        if (m_short || m_buffer->Read(type, out) != 0) {
            m_short = true;
            return false;
        }
        return true;
    }
    template <typename T>
    bool ReadNumber(int type, T* v) {
        BufferValue value;
        if (!Read(type, value)) return false;
        *v = static_cast<T>(value.AsInteger());
        return true;
    }

    IBuffer* m_buffer;
    bool m_short = false;
};

// The binary value form over the saved-game stream.
class ValueStreamView : public ValueBinaryStream {
public:
    explicit ValueStreamView(SavedGameStream& s) : m_s(s) {}
    void WriteS32(int32_t v) override { m_s.WriteS32(v); }
    void WriteF64(double v) override { m_s.WriteF64(v); }
    void WriteString(const char* t) override { m_s.WriteString(t); }
    void WriteU64(uint64_t v) override { m_s.WriteU64(v); }
    int32_t ReadS32() override { return m_s.ReadS32(); }
    double ReadF64() { return m_s.ReadF64(); }
    char* ReadString() override { return m_s.ReadString(); }
    uint64_t ReadU64() override { return m_s.ReadU64(); }
    size_t Remaining() const override { return static_cast<size_t>(m_s.Remaining()); }

private:
    SavedGameStream& m_s;
};

void SavedGameStream::WriteValue(const ScriptValue& value) {
    ValueStreamView view(*this);
    ScriptValue_WriteToBuffer(value, view);
}

// A pointer read back from a file is an address of another process: it becomes pointer_null, so a
// loaded game never holds (or frees) a raw address.
void ClearPointers(ScriptValue* value, int depth) {
    // The kind stays VALUE_PTR, so a script still sees a pointer, though a null one.
    if (value->Kind() == VALUE_PTR) {
        value->ptr = nullptr;
        value->flags = 0;
    } else if (value->Kind() == VALUE_ARRAY && value->arr && depth < 64) {
        // The depth limit bounds the recursion: counting from 0, arrays at depths 0 to 63 are
        // opened.
        RefArray* array = value->arr;
        for (int32_t r = 0; r < array->rowCount; ++r) {
            for (int32_t i = 0; i < array->rows[r].length; ++i) ClearPointers(&array->rows[r].items[i], depth + 1);
        }
    }
}

bool SavedGameStream::ReadValue(ScriptValue* value) {
    ValueStreamView view(*this);
    // m_short is tested after the value was read, as a read that runs out hands back 0 or null and
    // the value reader may take that for data. Pointers are cleared even on failure, because the
    // value may be partly filled.
    bool ok = ScriptValue_ReadFromBuffer(value, view) && !m_short;
    ClearPointers(value, 0);
    return ok;
}

// The run-state header as read, applied only once it was read whole and checked.
struct SavedHeader {
    int32_t gameId = 0, currentRoom = -1, pendingRoom = -1, transitionKind = 0, score = 0;
    int32_t showScore = 0, showScoreSet = 0, lives = 0, showLives = 0, showHealth = 0;
    int32_t cursorSprite = -1, frameCounter = 0, drawEnabled = 1;
    double health = 0;
    std::string captionScore, captionLives, captionHealth;
};

bool RoomIndexValid(int32_t index) { return Room_Exists(index); }

// A negative code passes when it is one of the four listed, so -2 is refused without a look at the
// room table. Zero and above must name an existing room: 77 is refused in a game with no room 77.
bool PendingCodeValid(int32_t code) {
    return code == -1 || code == -100 || code == -200 || code == -400 || (code >= 0 && RoomIndexValid(code));
}

// The order and types here must match ReadHeader item for item, because nothing in the data names
// an item; the version is the one mark of the layout. The first four items sit at offsets 0, 4, 8
// and 12 when the buffer is written from 0 with alignment 1.
void WriteHeader(SavedGameStream& s) {
    const GameRunValues& v = g_GameValues;
    s.WriteInt32(SAVED_GAME_VERSION);
    s.WriteInt32(static_cast<int32_t>(g_LoadedGame.header.gameId));
    s.WriteInt32(Room_CurrentIndex_Shell());
    s.WriteInt32(g_RunState.pendingRoom);
    s.WriteInt32(g_TransitionKind);
    s.WriteInt32(v.score);
    s.WriteInt32(v.showScore ? 1 : 0);
    s.WriteInt32(v.showScoreSet ? 1 : 0);
    s.WriteText(v.captionScore);
    s.WriteInt32(v.lives);
    s.WriteInt32(v.showLives ? 1 : 0);
    s.WriteText(v.captionLives);
    s.WriteReal(v.health);
    s.WriteInt32(v.showHealth ? 1 : 0);
    s.WriteText(v.captionHealth);
    s.WriteInt32(v.cursorSprite);
    s.WriteInt32(g_RunState.roomFrameCounter);
    s.WriteInt32(Run_DrawEnabled ? 1 : 0);
}

// The version is compared before anything else is read, since another version may lay out the rest
// differently. The chain of reads stops at the first failure, and h may then be partly filled, so
// the caller must not apply it.
bool ReadHeader(SavedGameStream& s, SavedHeader& h) {
    int32_t version = 0;
    if (!s.ReadInt32(&version) || version != SAVED_GAME_VERSION) return false;
    bool ok = s.ReadInt32(&h.gameId) && s.ReadInt32(&h.currentRoom) && s.ReadInt32(&h.pendingRoom) &&
              s.ReadInt32(&h.transitionKind) && s.ReadInt32(&h.score) && s.ReadInt32(&h.showScore) &&
              s.ReadInt32(&h.showScoreSet) && s.ReadText(&h.captionScore) && s.ReadInt32(&h.lives) &&
              s.ReadInt32(&h.showLives) && s.ReadText(&h.captionLives) && s.ReadReal(&h.health) &&
              s.ReadInt32(&h.showHealth) && s.ReadText(&h.captionHealth) && s.ReadInt32(&h.cursorSprite) &&
              s.ReadInt32(&h.frameCounter) && s.ReadInt32(&h.drawEnabled);
    return ok && PendingCodeValid(h.pendingRoom);
}

// Expects a header that ReadHeader accepted. The current room is not set here: it changes when
// SavedGame_ReadRooms replaces the running rooms. Setting pendingRoom changes no room either; it
// restores a request the frame acts on later.
void ApplyHeader(const SavedHeader& h) {
    GameRunValues& v = g_GameValues;
    g_LoadedGame.header.gameId = static_cast<uint32_t>(h.gameId);
    g_RunState.pendingRoom = h.pendingRoom;
    g_TransitionKind = h.transitionKind;
    v.score = h.score;
    v.showScore = h.showScore != 0;
    v.showScoreSet = h.showScoreSet != 0;
    // The caption fields are plain char pointers, so they are changed through
    // GameValues_SetCaption and not by assignment.
    GameValues_SetCaption(&v.captionScore, h.captionScore.c_str());
    v.lives = h.lives;
    v.showLives = h.showLives != 0;
    GameValues_SetCaption(&v.captionLives, h.captionLives.c_str());
    v.health = h.health;
    v.showHealth = h.showHealth != 0;
    GameValues_SetCaption(&v.captionHealth, h.captionHealth.c_str());
    v.cursorSprite = h.cursorSprite;
    g_RunState.roomFrameCounter = h.frameCounter;
    Run_DrawEnabled = h.drawEnabled != 0;
}

// The rooms piece without a room subsystem: no stored rooms.
}  // namespace

// No marker separates the pieces, so the order of these calls is the format and GameState_Load has
// to follow it. The position ends just after the last byte written.
void GameState_Save(IBuffer* buffer) {
    SavedGameStream s(buffer);
    WriteHeader(s);
    Variable_SaveGlobals(s);
    g_CameraManager.Serialise(buffer);
    SavedGame_WriteRooms(buffer);
    IO_WriteVirtualKeys(s);
}

bool GameState_Load(IBuffer* buffer) {
    SavedGameStream s(buffer);
    SavedHeader header;
    if (!ReadHeader(s, header)) return false;
    ApplyHeader(header);
    if (!Variable_LoadGlobals(s)) return false;
    if (!g_CameraManager.Deserialise(buffer)) return false;
    // This index comes from the header but is checked here, after the header, globals and cameras
    // have been applied.
    if (!RoomIndexValid(header.currentRoom)) return false;
    if (!SavedGame_ReadRooms(buffer, header.currentRoom)) return false;
    return IO_ReadVirtualKeys(s);
}

bool Game_Save(const char* fileName) {
    IBuffer buffer(kSaveBufferSize, eBuffer_Grow, 1);
    GameState_Save(&buffer);
    std::string bytes;
    // The position is the length of the state, as writing began at 0. Taking the range up to it
    // leaves out the unused rest of the 131072 bytes.
    buffer.ExtractRange(bytes, 0, buffer.m_Position);
    return LoadSave_WriteSaveFile(fileName, bytes.data(), bytes.size());
}

// Writes from the buffer's current position and leaves it after the state. A script that loads
// from the same buffer has to seek back first.
bool Game_SaveBuffer(int32_t bufferIndex) {
    IBuffer* buffer = Buffer_Get(bufferIndex);
    if (!buffer) return false;
    GameState_Save(buffer);
    if (Debug_GameMessagesWanted()) Debug_AddMessagef(2, "Save game");
    return true;
}

// The file is read now, so changes made to it before the next frame body have no effect. True
// means the load is queued; whether the state is acceptable shows when it is read.
bool Game_Load(const char* fileName) {
    if (!fileName) {
        ReleaseConsole->Output("WARNING: Game load failed, null filename passed\n");
        return false;
    }
    if (g_queuedLoad.fileBuffer) {
        ReleaseConsole->Output("WARNING: Load game being ignored due to load game already queued\n");
        return false;
    }
    std::string path, bytes;
    // Buffer sizes are int, so a file above 2147483647 bytes is refused before the casts below. It
    // gets the same warning as a file that is missing or unreadable.
    if (!LoadSave_FindFile(fileName, path) || !LoadSave_ReadWholeFile(path, bytes) ||
        bytes.size() > static_cast<size_t>(INT32_MAX)) {
        std::string shown = path;
        // When the search left no path, the warning names the place in the save area instead.
        if (shown.empty()) LoadSave_ResolveSavePath(shown, fileName);
        ReleaseConsole->Output("WARNING: Game load failed, %s not found\n", shown.c_str());
        return false;
    }
    auto buffer = std::make_unique<IBuffer>(static_cast<int>(bytes.size()), eBuffer_Grow, 1);
    buffer->CopyFromMemory(bytes.data(), static_cast<int>(bytes.size()), 0, static_cast<int>(bytes.size()), 0);
    // GameState_Load reads from the position, so it must stand at the start of the copied bytes.
    buffer->m_Position = 0;
    // Drops a buffer load requested earlier, so that one request is left waiting.
    g_queuedLoad.bufferIndex = -1;
    g_queuedLoad.fileBuffer = std::move(buffer);
    return true;
}

bool Game_LoadBuffer(int32_t bufferIndex) {
    if (g_queuedLoad.fileBuffer) {
        ReleaseConsole->Output("WARNING: Load game being ignored due to load game already queued\n");
        return false;
    }
    // The lookup is an early check that lets the script learn of a missing buffer at once; the
    // pointer is not kept.
    IBuffer* buffer = Buffer_Get(bufferIndex);
    if (!buffer) {
        ReleaseConsole->Output("WARNING: No buffer available for %d\n", bufferIndex);
        return false;
    }
    g_queuedLoad.bufferIndex = bufferIndex;
    if (Debug_GameMessagesWanted()) Debug_AddMessagef(2, "Load game");
    return true;
}

void GameState_ProcessQueued() {
    if (!g_queuedLoad.Waiting()) return;
    QueuedLoad load = std::move(g_queuedLoad);
    // Moving empties fileBuffer but merely copies bufferIndex, so without this reset a buffer load
    // would run again in each later frame body. It comes before the load, so the queue is already
    // free while the load runs.
    g_queuedLoad = QueuedLoad{};
    if (load.fileBuffer) {
        // The local load owns this buffer and frees it on return.
        GameState_Load(load.fileBuffer.get());
        return;
    }
    IBuffer* buffer = Buffer_Get(load.bufferIndex);
    if (!buffer) {
        ReleaseConsole->Output("WARNING: No buffer available for %d\n", load.bufferIndex);
        return;
    }
    // Reads from wherever the position stands now, so a seek made after the request still counts.
    GameState_Load(buffer);
}

void GameState_ClearQueue() { g_queuedLoad = QueuedLoad{}; }
