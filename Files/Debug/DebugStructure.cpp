// The game-structure reply (code units, objects and their events, scripts, names, rooms,
// timelines) and the project debug data reply.
#include <cstring>
#include <memory>
#include <vector>

#include "Files/Base/Console.h"
#include "Files/File/IBuffer.h"
#include "Files/Code/Code_Function.h"
#include "Files/Code/Code_Main.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Code/VMBuffer.h"
#include "Files/Debug/DebugLink.h"
#include "Files/Debug/DebugData.h"
#include "Files/Object/Object.h"
#include "Files/Room/Room.h"
#include "Files/Room/RoomTable.h"
#include "Files/File/LoadedGame.h"
#include "Files/Script/Script_Main.h"
#include "Files/Variable/Variable_BuiltIn.h"
#include "Files/timeline/TimeLine_Class.h"
#include "Files/timeline/TimeLine_Main.h"

namespace {

// Serialises the loaded game's structure into a debugger reply as a run of tagged sections, each
// filled by its own helper. The helpers walk the runner's tables by index and write 32-bit fields,
// 64-bit code addresses and strings straight into the buffer. Code units, objects, events,
// scripts, rooms and timelines refer to each other through code indices, with -1 standing for no
// code. Where empty entries are skipped, a count is usually reserved first and patched once the
// real number is known. The project debug data reply is separate and copies its block unchanged.
constexpr uint32_t kTagVersion = 0x5645525F;    // VER_
constexpr uint32_t kTagCode = 0x434F4445;       // CODE
constexpr uint32_t kTagObjects = 0x4F424A5F;    // OBJ_
constexpr uint32_t kTagScripts = 0x53435254;    // SCRT
constexpr uint32_t kTagNames = 0x46554E43;      // FUNC
constexpr uint32_t kTagRooms = 0x43434F44;      // CCOD
constexpr uint32_t kTagTimelines = 0x544D4C4E;  // TMLN
constexpr int32_t kEventTypes = 15;

// Writes the length, the bytes and then zeros up to the next multiple of four, so the following
// field stays aligned relative to this one. The length excludes the padding: 5 bytes give a count
// of 5 and 3 zeros, while 8 bytes give none because of the outer modulo.
void WriteCodeBytes(IBuffer* out, const uint8_t* bytes, uint32_t count) {
    DW_U32(out, count);
    DW_Bytes(out, bytes, count);
    static const uint8_t kZeros[3] = {0, 0, 0};
    DW_Bytes(out, kZeros, (4 - count % 4) % 4);
}

// Gives null and a size of 0 when the unit, its buffer or its data is absent, so the caller writes
// an empty block instead of having to test each link.
const uint8_t* CodeBytes(const CCode* code, uint32_t* size) {
    if (code && code->vmBuffer && code->vmBuffer->data && code->vmBuffer->size > 0) {
        *size = uint32_t(code->vmBuffer->size);
        return code->vmBuffer->data;
    }
    *size = 0;
    return nullptr;
}

void WriteCodeUnits(IBuffer* out) {
    DW_U32(out, uint32_t(Code_Count()));
    int32_t written = 0;
    for (int32_t i = 0; i < Code_Count(); ++i) {
        const CCode* code = Code_GetCode(i);
        if (!code) continue;
        DW_U32(out, uint32_t(code->index));
        Debug_WriteString(out, code->name);
        // A nonzero start offset means the unit begins partway into its buffer, so only a zero
        // length is sent for it. The bytes go out with the unit that starts at offset 0.
        if (code->startOffset != 0) {
            DW_U32(out, 0);
        } else {
            uint32_t size = 0;
            const uint8_t* bytes = CodeBytes(code, &size);
            WriteCodeBytes(out, bytes, size);
        }
        ++written;
    }
    DebugConsole->Output("%d code buffers added (%d)\n", written, out->m_UsedSize);
}

// The -1 for missing code becomes 0xFFFFFFFF once callers cast it to an unsigned field.
int32_t CodeIndexOf(const CCode* code) { return code ? code->index : -1; }

void WriteObjects(IBuffer* out) {
    // Missing objects are skipped, so the count is reserved here and patched after the loop. Each
    // record carries the object's own index because its position in the reply may differ from its
    // slot.
    const int at = Debug_CountPlaceholder(out);
    uint32_t written = 0;
    for (int32_t i = 0; i < Object_Count(); ++i) {
        CObject* object = Object_Data(i);
        if (!object) continue;
        DW_U32(out, uint32_t(object->index));
        DW_U32(out, object->flags);
        DW_U32(out, uint32_t(object->spriteIndex));
        DW_U32(out, uint32_t(object->maskIndex));
        DW_U32(out, uint32_t(object->depth));
        DW_U32(out, uint32_t(object->parentIndex));
        Debug_WriteString(out, object->name);
        // Each event type gets a count even when it has no events, since the reader knows the type
        // only by its position among the 15 lists. The whole event map is scanned again for every
        // type, with the cursor restarted at 0.
        for (int32_t type = 0; type < kEventTypes; ++type) {
            const int count = Debug_CountPlaceholder(out);
            uint32_t events = 0;
            int cursor = 0;
            while (auto* entry = object->events.Next(cursor, nullptr)) {
                CEvent* event = entry->value;
                if (EventKey_Kind(entry->key) != type || !event) continue;
                DW_U32(out, uint32_t(EventKey_Subtype(entry->key)));
                DW_U32(out, uint32_t(CodeIndexOf(event->code)));
                // Unlike scripts and room creation code, an event without code still has its
                // address field, so event records keep the same field order.
                DW_U64(out, Debug_CodeAddress(event->code));
                Debug_WriteString(out, event->code ? event->code->name : nullptr);
                ++events;
            }
            Debug_PatchCount(out, count, events);
        }
        ++written;
    }
    Debug_PatchCount(out, at, written);
}

void WriteScripts(IBuffer* out) {
    const int at = Debug_CountPlaceholder(out);
    uint32_t written = 0;
    for (int32_t i = 0; i < Script_Count(); ++i) {
        CScript* script = Script_GetByIndex(i);
        const CCode* code = script ? script->code : nullptr;
        // The linked code unit's index wins; the index stored in the script is the fallback when
        // no unit is linked, and an empty slot gives -1. Empty slots are still written, which
        // keeps a script's position equal to its index.
        const int32_t index = code ? code->index : (script ? script->codeIndex : -1);
        DW_U32(out, uint32_t(index));
        // A negative index is followed directly by the name, so a reader must test it before
        // expecting the two addresses.
        if (index >= 0) {
            const uint64_t address = Debug_CodeAddress(code);
            DW_U64(out, address);
            // The first address is the buffer's, the second the script's entry point: 4096 with a
            // start offset of 64 gives 4096 and 4160. Code can be null here when the index came
            // from the fallback, so this relies on a zero address to keep the offset from being
            // read.
            DW_U64(out, address ? address + uint64_t(code->startOffset) : 0);
        }
        Debug_WriteString(out, script ? script->name : nullptr);
        ++written;
    }
    Debug_PatchCount(out, at, written);
}

void WriteNames(IBuffer* out) {
    DW_U32(out, uint32_t(Function_Count()));
    for (int32_t i = 0; i < Function_Count(); ++i) {
        const BuiltinFunction* record = Function_Record(i);
        // A missing record still sends a string, so that the names stay in step with the count and
        // the function indices.
        Debug_WriteString(out, record ? record->name : nullptr);
    }
    if (!Game_IsNewerModel()) {
        // Null names are dropped first because the count goes out ahead of the names. This list
        // exists only for the older model, and no marker tells the reader that it was left out.
        std::vector<const char*> names;
        for (int32_t i = 0; i < Variable_BuiltinCount(); ++i) {
            const char* name = Variable_BuiltinName(i);
            if (name) names.push_back(name);
        }
        DW_U32(out, uint32_t(names.size()));
        for (const char* name : names) Debug_WriteString(out, name);
    }
    const NameList& globals = Variable_GlobalNames();
    // A negative count would turn into a huge size when cast, so it is treated as zero.
    std::vector<bool> sent(size_t(globals.count > 0 ? globals.count : 0), false);
    int at = Debug_CountPlaceholder(out);
    uint32_t written = 0;
    for (int32_t i = 0; i < globals.count; ++i) {
        const char* name = globals.Get(i);
        if (!name) continue;
        // The slot number travels with the name because empty slots leave gaps.
        DW_U32(out, uint32_t(i));
        Debug_WriteString(out, name);
        sent[size_t(i)] = true;
        ++written;
    }
    Debug_PatchCount(out, at, written);
    // A vector of bool is packed and cannot hand out a plain bool array, so the marks are copied
    // into one. The extra element keeps it non-empty with no globals, and the array lives only
    // until this function returns.
    std::unique_ptr<bool[]> marks(new bool[sent.size() + 1]);
    for (size_t i = 0; i < sent.size(); ++i) marks[i] = sent[i];
    Debug_MarkGlobalNamesSent(int32_t(sent.size()), marks.get());

    const NameList& instances = Variable_InstanceNames();
    at = Debug_CountPlaceholder(out);
    written = 0;
    for (int32_t i = 0; i < instances.count; ++i) {
        const char* name = instances.Get(i);
        if (!name) continue;
        // Instance names are numbered from 100000, so slot 7 is sent as 100007. Slot 100000 would
        // reach 200000, where the local names begin.
        DW_U32(out, uint32_t(i + 100000));
        Debug_WriteString(out, name);
        ++written;
    }
    Debug_PatchCount(out, at, written);
    // Local names per code unit, numbered from 200000 in slot order.
    const std::vector<LocalNameTable>& locals = Variable_LocalNameTables();
    DW_U32(out, uint32_t(locals.size()));
    for (const LocalNameTable& table : locals) {
        Debug_WriteString(out, table.scriptName.c_str());
        DW_U32(out, uint32_t(table.names.size()));
        // Numbering restarts for each table, so a local's number identifies it only together with
        // the script name sent before it.
        for (size_t j = 0; j < table.names.size(); ++j) {
            DW_U32(out, uint32_t(200000 + j));
            Debug_WriteString(out, table.names[j].c_str());
        }
    }
    if (!Game_IsNewerModel()) {
        DW_U64(out, 0);  // where the string constants live is the runner's own business
        DW_U32(out, uint32_t(Game_Strings().size()));
        for (const char* text : Game_Strings()) Debug_WriteString(out, text);
    }
}

void WriteRooms(IBuffer* out) {
    // Names of instance creation code come from the project's debug data, in placement order.
    DebugData debugData;
    DebugData_Open(Game_DebugData(), &debugData);
    // Runs on across all rooms, because the names form one sequence for the whole project and not
    // one per room.
    int32_t nextName = 0;
    DW_U32(out, uint32_t(Room_Count()));
    for (int32_t i = 0; i < Room_Count(); ++i) {
        CRoom* room = Room_Data(i);
        if (!room) {
            Debug_WriteString(out, nullptr);
            // An empty slot sends the same fields as a room without creation code or instances,
            // which keeps room positions equal to room indices. No address follows the 0xFFFFFFFF.
            DW_U32(out, 0xFFFFFFFFu);
            DW_U32(out, 0);
            continue;
        }
        Debug_WriteString(out, room->name.empty() ? nullptr : room->Name());
        const CCode* creation = room->creationCode >= 0 ? Code_GetCode(room->creationCode) : nullptr;
        if (creation) {
            DW_U32(out, uint32_t(creation->index));
            DW_U64(out, Debug_CodeAddress(creation));
        } else {
            DW_U32(out, 0xFFFFFFFFu);
        }
        const int at = Debug_CountPlaceholder(out);
        uint32_t written = 0;
        if (room->placements && room->placements->instancesPresent) {
            for (const RoomInstanceRecord& placed : room->placements->instances) {
                // Instances skipped here or by the next test do not advance the name counter, so
                // names are matched only to the records that are written.
                if (placed.id < 0 || placed.creationCode < 0) continue;
                const CCode* code = Code_GetCode(placed.creationCode);
                if (!code || code->index == -1) continue;
                DW_U32(out, uint32_t(code->index));
                DW_U64(out, Debug_CodeAddress(code));
                Debug_WriteString(out, DebugData_InstanceName(debugData, nextName++));
                DW_U32(out, uint32_t(placed.id));
                ++written;
            }
        }
        Debug_PatchCount(out, at, written);
    }
}

void WriteTimelines(IBuffer* out) {
    DW_U32(out, uint32_t(TimeLine_Count()));
    for (int32_t i = 0; i < TimeLine_Count(); ++i) {
        CTimeLine* timeline = TimeLine_Data(i);
        Debug_WriteString(out, timeline ? TimeLine_GetName(i) : nullptr);
        // An empty slot is sent as a nameless timeline with zero moments, so later timelines keep
        // their index.
        const int32_t moments = timeline ? timeline->Count() : 0;
        DW_U32(out, uint32_t(moments));
        for (int32_t m = 0; m < moments; ++m) {
            const TimeLineAction* action = timeline->GetEvent(m);
            const CCode* code = action ? action->code : nullptr;
            DW_U32(out, uint32_t(timeline->GetTime(m)));
            DW_U32(out, uint32_t(CodeIndexOf(code)));
            DW_U64(out, Debug_CodeAddress(code));
        }
    }
}

}  // namespace

// Sections carry a tag but no length, so a reader has to parse each one fully to find the next,
// and their order and fields must change on both sides together. Writing the names also records
// which global names went out.
void Debug_WriteGameStructure(IBuffer* out) {
    DW_U32(out, kTagVersion);
    DW_U32(out, 9);
    DW_U32(out, 0);
    DW_U32(out, kTagCode);
    WriteCodeUnits(out);
    DW_U32(out, kTagObjects);
    WriteObjects(out);
    DW_U32(out, kTagScripts);
    WriteScripts(out);
    DW_U32(out, kTagNames);
    WriteNames(out);
    DW_U32(out, kTagRooms);
    WriteRooms(out);
    DW_U32(out, kTagTimelines);
    WriteTimelines(out);
}

// Copies the block as it is, with no length added in front. An empty block is answered with a
// single 32-bit zero, so the reply is never without content.
void Debug_WriteDebugData(IBuffer* out) {
    const GameFileBlock& block = Game_DebugData();
    if (block.Empty()) {
        DW_U32(out, 0);
        return;
    }
    DW_Bytes(out, block.Data(), block.Size());
}
