// The records the debugger's replies carry: values, instances, variable maps, data-structure pages,
// the paused and running state, and the handles by which the debugger names objects and arrays.
#include <cmath>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "Files/Base/Console.h"
#include "Files/File/IBuffer.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Code/ObjectBase.h"
#include "Files/Code/ScriptValue.h"
#include "Files/Code/ValueConvert.h"
#include "Files/Interpreter/VM_Debug.h"
#include "Files/Interpreter/VM_Exec.h"
#include "Files/DataStructures/DsCore.h"
#include "Files/DataStructures/DsGrid.h"
#include "Files/DataStructures/DsList.h"
#include "Files/DataStructures/DsMap.h"
#include "Files/DataStructures/DsSequences.h"
#include "Files/Debug/DebugLink.h"
#include "Files/Graphics/DrawState.h"
#include "Files/Graphics/GPUState.h"
#include "Files/Graphics/Graphics_FrontEnd.h"
#include "Files/Graphics/Surface.h"
#include "Files/Object/Instance.h"
#include "Files/File/LoadedGame.h"
#include "Files/File/GameFileHeader.h"
#include "Files/Variable/Variable_BuiltIn.h"
#include "Files/javascript/JS_Object.h"
#include "Files/javascript/JS_PropertyIterator.h"

namespace {

// Most entries one page carries. A map entry counts once although its key and value both go out.
constexpr int32_t kPageEntries = 50;
// Most cells for which a grid is sent whole; 20 by 20 just fits, 21 by 20 does not.
constexpr int32_t kGridCells = 400;
// 1,048,576 entries. Once they are used up, new arrays and objects get handle 0, while those
// already named keep theirs.
constexpr size_t kHandleLimit = size_t(1) << 20;

// One entry a handle names. An array is held (one reference) while the connection lasts, so its
// handle never outlives it; an object is checked against the object table before every use.
struct HandleEntry {
    // Says which half of the entry counts: held for an array, object and tableIndex for an object.
    bool array = false;
    ScriptValue held;  // arrays
    VLObjectBase* object = nullptr;
    int32_t tableIndex = -1;
};
// A handle is the entry's index here plus one, which leaves 0 free for "none". Entries are only
// appended or all cleared together; removing a single one would renumber the handles after it.
std::vector<HandleEntry> g_handles;
// Finds the handle already given to an address, so repeated replies name the same array or object
// alike.
std::unordered_map<const void*, uint64_t> g_handleOf;

// One byte per global variable key, 1 once its name has gone out. It counts only while
// g_globalNamesKnown is true.
std::vector<uint8_t> g_globalNameSent;
bool g_globalNamesKnown = false;

// Returns the key's existing handle, or appends the entry and returns the new size as its handle:
// the first entry gets 1. The lookup comes before the limit check, so a full table still answers
// for known keys.
uint64_t AddHandle(const void* key, HandleEntry entry) {
    auto found = g_handleOf.find(key);
    if (found != g_handleOf.end()) return found->second;
    if (g_handles.size() >= kHandleLimit) return 0;
    g_handles.push_back(std::move(entry));
    const uint64_t handle = g_handles.size();
    g_handleOf[key] = handle;
    return handle;
}

// Compares the pointer with the table slot without reading through it, so a remembered object can
// be tested even after it is gone. Callers must use the index stored with the handle, not one read
// from the object.
bool ObjectIsLive(VLObjectBase* object, int32_t tableIndex) {
    return tableIndex >= 0 && tableIndex < g_ObjectTable.capacity && g_ObjectTable.entries &&
           g_ObjectTable.entries[tableIndex] == object;
}

// Writes one built-in variable as exactly four bytes, a float or an integer. The fallback goes out
// when the name is unknown, the read fails or the value is not a number, so the fields after it
// keep their place.
void WriteBuiltin(IBuffer* out, CInstance* instance, const char* name, bool isFloat, double fallback = 0) {
    double value = fallback;
    const int32_t id = Variable_FindBuiltin(name);
    ScriptValue read;
    if (id >= 0 && Variable_GetValue(instance, id, 0, &read)) {
        // Integers are converted from their own member; reals and booleans both keep their number
        // in real.
        value = read.Kind() == VALUE_REAL || read.Kind() == VALUE_INT32 || read.Kind() == VALUE_INT64 ||
                        read.Kind() == VALUE_BOOL
                    ? (read.Kind() == VALUE_INT32   ? double(read.v32)
                       : read.Kind() == VALUE_INT64 ? double(read.v64)
                                                    : read.real)
                    : fallback;
    }
    ScriptValue_Free(&read);
    if (isFloat) {
        DW_F32(out, float(value));
    } else {
        // Integers drop their fraction toward zero, so 2.7 goes as 2 and -1.5 as -1; infinity and
        // NaN go as 0, since converting them to an integer is undefined.
        DW_U32(out, uint32_t(int32_t(std::isfinite(value) ? std::trunc(value) : 0)));
    }
}

// Calls visit(key, cell) for the entries of the object's variable map, and does nothing for a null
// object or one without a map. The cell may be null, which each visitor checks. A visitor must not
// add or remove variables, as the loop is walking the map itself.
template <typename F>
void ForEachSetVariable(VLObjectBase* object, F&& visit) {
    // Comes before the map is looked at, because deferred variables would otherwise be missing
    // from the reply.
    if (object) object->MakeDeferredVariables();
    if (!object || !object->variables) return;
    for (const auto& [key, cell] : *object->variables) visit(key, cell);
}

// Writes the container's size and then the number of entries the caller must write next. A
// negative start asks for everything from 0, but gets it only if it fits one page. With 60
// entries, start -1 gives size 60 and count 0, start 0 gives 50 and start 50 gives the last 10.
int32_t PageCount(IBuffer* out, int32_t size, int32_t* start) {
    DW_U32(out, uint32_t(size));
    int32_t count;
    if (*start < 0) {
        *start = 0;
        count = size <= kPageEntries ? size : 0;
    } else {
        const int64_t left = int64_t(size) - *start;
        count = int32_t(left > kPageEntries ? kPageEntries : left);
    }
    DW_U32(out, uint32_t(count));
    return count;
}

template <typename T>
void WriteTableSize(IBuffer* out, const DsTable<T>& table) {
    DW_U32(out, uint32_t(table.count));
}

}  // namespace

// Returns the array's handle, making one on first use. A null array gives 0.
uint64_t Debug_ArrayHandle(RefArray* array) {
    if (!array) return 0;
    HandleEntry entry;
    entry.array = true;
    entry.held.kind = VALUE_ARRAY;
    entry.held.arr = array;
    auto found = g_handleOf.find(array);
    if (found != g_handleOf.end()) return found->second;
    // The held value takes its own reference.
    ScriptValue copy(entry.held);
    // The entry's first value only borrowed the pointer. It is blanked before the move assignment,
    // so that no reference is given up that was never taken.
    entry.held.kind = VALUE_UNDEFINED;
    entry.held.arr = nullptr;
    entry.held = std::move(copy);
    return AddHandle(array, std::move(entry));
}

// Takes no reference, unlike arrays: the entry stores the table index, and Debug_FindObject tests
// it again at each lookup. An object that is null or not in the table gets 0.
uint64_t Debug_ObjectHandle(VLObjectBase* object) {
    if (!object || !ObjectIsLive(object, object->tableIndex)) return 0;
    HandleEntry entry;
    entry.object = object;
    entry.tableIndex = object->tableIndex;
    return AddHandle(object, std::move(entry));
}

// Gives null for 0, for a number beyond the table and for a handle that names an object. The
// pointer is borrowed from the entry and must not be used after Debug_ClearHandles.
RefArray* Debug_FindArray(uint64_t handle) {
    if (handle == 0 || handle > g_handles.size()) return nullptr;
    const HandleEntry& entry = g_handles[size_t(handle - 1)];
    return entry.array ? entry.held.arr : nullptr;
}

VLObjectBase* Debug_FindObject(uint64_t handle) {
    if (handle == 0 || handle > g_handles.size()) return nullptr;
    const HandleEntry& entry = g_handles[size_t(handle - 1)];
    // The object may have gone since its handle was sent, so the slot is compared before the
    // pointer is handed out.
    if (entry.array || !ObjectIsLive(entry.object, entry.tableIndex)) return nullptr;
    return entry.object;
}

// Gives back the references held on arrays, then empties both containers together, since the map's
// handles point into the vector. Numbering starts again at 1, so a handle from before the call
// must not be used after it.
void Debug_ClearHandles() {
    for (HandleEntry& entry : g_handles) ScriptValue_Free(&entry.held);
    g_handles.clear();
    g_handleOf.clear();
}

// Writes the kind word and then a payload whose length depends on the kind: eight bytes for a
// real, four for a 32-bit integer, none for the kinds in the default case. Arrays and objects go
// as handles and are not expanded, so a structure that contains itself cannot make this run on.
void Debug_WriteValue(IBuffer* out, const ScriptValue& value) {
    DW_U32(out, value.kind);
    switch (value.Kind()) {
        case VALUE_REAL:
        case VALUE_BOOL: DW_F64(out, value.real); break;
        case VALUE_STRING: Debug_WriteString(out, ScriptValue_GetCString(&value)); break;
        case VALUE_ARRAY: DW_U64(out, Debug_ArrayHandle(value.arr)); break;
        case VALUE_OBJECT: DW_U64(out, Debug_ObjectHandle(value.obj)); break;
        // A pointer goes as the wire's 32-bit reference, sign-extended; it is never taken back.
        case VALUE_PTR: DW_U64(out, uint64_t(int64_t(int32_t(uintptr_t(value.ptr))))); break;
        case VALUE_INT32: DW_U32(out, uint32_t(value.v32)); break;
        case VALUE_INT64: DW_U64(out, uint64_t(value.v64)); break;
        default: break;
    }
}

// Writes an instance as a fixed sequence of fields without their names, so the order and the float
// or integer choice in both tables are the format itself: adding, moving or retyping a row shifts
// or changes what the reader sees. The instance must not be null.
void Debug_WriteInstance(IBuffer* out, CInstance* instance) {
    struct Field {
        const char* name;
        bool isFloat;
        double fallback;
    };
    static const Field kFields[] = {
        {"x", true, 0},
        {"y", true, 0},
        {"direction", true, 0},
        {"friction", true, 0},
        {"gravity", true, 0},
        {"gravity_direction", true, 0},
        {"hspeed", true, 0},
        {"vspeed", true, 0},
        {"speed", true, 0},
        {"xprevious", true, 0},
        {"yprevious", true, 0},
        {"sprite_index", false, -1},
        {"image_alpha", true, 0},
        {"image_angle", true, 0},
        {"image_blend", false, 0},
        {"image_index", true, 0},
        {"image_number", false, 0},
        {"image_speed", true, 0},
        {"image_xscale", true, 0},
        {"image_yscale", true, 0},
    };
    DW_U32(out, uint32_t(instance->id));
    DW_U32(out, uint32_t(instance->objectIndex));
    for (const Field& field : kFields) WriteBuiltin(out, instance, field.name, field.isFloat, field.fallback);
    // The twelve alarms sit between the two tables, at a fixed place.
    for (int32_t i = 0; i < 12; ++i) DW_U32(out, uint32_t(instance->GetAlarm(i)));
    static const Field kMore[] = {
        {"path_index", false, -1},
        {"path_position", true, 0},
        {"path_positionprevious", true, 0},
        {"path_endaction", false, 0},
        {"path_scale", true, 0},
        {"path_speed", true, 0},
        {"path_orientation", true, 0},
        {"xstart", true, 0},
        {"ystart", true, 0},
        {"persistent", false, 0},
        {"depth", true, 0},
        {"visible", false, 0},
        {"mask_index", false, -1},
        {"solid", false, 0},
        {"bbox_top", false, 0},
        {"bbox_bottom", false, 0},
        {"bbox_left", false, 0},
        {"bbox_right", false, 0},
        {"sprite_width", true, 0},
        {"sprite_height", true, 0},
        {"sprite_xoffset", true, 0},
        {"sprite_yoffset", true, 0},
        {"phy_active", false, 0},
        {"phy_fixed_rotation", false, 0},
        {"phy_angular_velocity", true, 0},
        {"phy_linear_velocity_x", true, 0},
        {"phy_linear_velocity_y", true, 0},
        {"phy_speed_x", true, 0},
        {"phy_speed_y", true, 0},
        {"phy_position_x", true, 0},
        {"phy_position_y", true, 0},
        {"phy_rotation", true, 0},
        {"phy_bullet", false, 0},
        {"phy_com_x", true, 0},
        {"phy_com_y", true, 0},
        {"phy_dynamic", false, 0},
        {"phy_kinematic", false, 0},
        {"phy_inertia", true, 0},
        {"phy_mass", true, 0},
        {"phy_sleeping", false, 0},
        {"timeline_index", false, -1},
        {"timeline_running", false, 0},
        {"timeline_speed", true, -1},
        {"timeline_position", true, -1},
        {"timeline_loop", false, 0},
    };
    for (const Field& field : kMore) {
        const bool physics = std::strncmp(field.name, "phy_", 4) == 0;
        // Without a physics object the physics fields are not read, but each still takes its four
        // bytes as zero to keep the later fields in place.
        if (physics && !instance->physicsObject) {
            if (field.isFloat) {
                DW_F32(out, 0);
            } else {
                DW_U32(out, 0);
            }
            continue;
        }
        WriteBuiltin(out, instance, field.name, field.isFloat, field.fallback);
    }
    // Present only in the newer model, so the reader has to know the model to find where the
    // variables begin.
    if (Game_IsNewerModel()) WriteBuiltin(out, instance, "layer", true, -1);
    // The base of 100000 is added to each key, so key 7 goes out as 100007.
    Debug_WriteVariables(out, instance, true, 100000);
}

// Writes a count and then key and value pairs. The count is known only after the walk, because
// unset cells are skipped, so a placeholder is written first and patched at the end. When not
// asked for, the placeholder goes out alone.
void Debug_WriteVariables(IBuffer* out, VLObjectBase* object, bool asked, int32_t idBase) {
    const int at = Debug_CountPlaceholder(out);
    if (!asked) return;
    uint32_t written = 0;
    ForEachSetVariable(object, [&](int32_t key, const ScriptValue* cell) {
        if (!cell || cell->kind == VALUE_UNSET) return;
        DW_U32(out, uint32_t(key + idBase));
        Debug_WriteValue(out, *cell);
        ++written;
    });
    Debug_PatchCount(out, at, written);
}

// Same layout as Debug_WriteVariables, but keys go without a base and unset locals are sent too;
// only null cells are left out.
void Debug_WriteLocals(IBuffer* out, VLObjectBase* locals, bool asked) {
    const int at = Debug_CountPlaceholder(out);
    if (!asked) return;
    uint32_t written = 0;
    ForEachSetVariable(locals, [&](int32_t key, const ScriptValue* cell) {
        if (!cell) return;
        DW_U32(out, uint32_t(key));
        Debug_WriteValue(out, *cell);
        ++written;
    });
    Debug_PatchCount(out, at, written);
}

// Replaces the whole record of names sent. The sent array must hold slotCount entries; a count of
// zero or less leaves the record empty, and every name then goes out at its next use.
void Debug_MarkGlobalNamesSent(int32_t slotCount, const bool* sent) {
    g_globalNameSent.assign(size_t(slotCount > 0 ? slotCount : 0), 0);
    for (int32_t i = 0; i < slotCount; ++i) g_globalNameSent[size_t(i)] = sent[i] ? 1 : 0;
    g_globalNamesKnown = true;
}

void Debug_ResetGlobalNames() {
    g_globalNameSent.clear();
    g_globalNamesKnown = false;
}

// Writes the set global variables as key and value. In the newer model a name stands between the
// two, in full the first time and as a zero word after that. While g_globalNamesKnown is false,
// the name goes out every time.
void Debug_WriteGlobals(IBuffer* out, bool asked) {
    const int at = Debug_CountPlaceholder(out);
    if (!asked) return;
    uint32_t written = 0;
    const bool names = Game_IsNewerModel();
    ForEachSetVariable(g_GlobalObject, [&](int32_t key, const ScriptValue* cell) {
        if (!cell || cell->kind == VALUE_UNSET) return;
        DW_U32(out, uint32_t(key));
        if (names) {
            bool send = true;
            // Keys outside 0 to 99999 are not recorded, so their names are sent each time and one
            // huge key cannot make the record grow to match.
            if (g_globalNamesKnown && key >= 0 && key <= 99999) {
                // Grows past the key with some room to spare: key 200 makes 264 slots. The new
                // ones are 0, meaning not yet sent.
                if (size_t(key) >= g_globalNameSent.size()) g_globalNameSent.resize(size_t(key) + 64, 0);
                send = g_globalNameSent[size_t(key)] == 0;
                g_globalNameSent[size_t(key)] = 1;
            }
            if (send) {
                const char* name = Variable_GlobalNames().Get(key);
                DebugConsole->Output("Sending global name: varind:%d name:%s\n", key, name ? name : "<null>");
                Debug_WriteString(out, name);
            } else {
                DW_U32(out, 0);
            }
        }
        Debug_WriteValue(out, *cell);
        ++written;
    });
    Debug_PatchCount(out, at, written);
}

// Writes one page of a data structure: size, entry count, then the entries, except for grids,
// which send width, height and a column count. The kind picks the structure: 0 list, 1 map, 2
// stack, 3 queue, 4 priority queue, 5 grid. An index that finds nothing breaks out to the marker
// at the end; another kind writes nothing.
void Debug_WriteDSPage(IBuffer* out, int32_t kind, int32_t index, int32_t start) {
    // Held until the function returns, so that the size written first and the entries after it
    // belong to the same state.
    DsMutexHold hold;
    switch (kind) {
        case 0: {
            CDS_List* list = DsList_Find(index);
            if (!list) break;
            const int32_t count = PageCount(out, list->Size(), &start);
            for (int32_t k = 0; k < count; ++k) Debug_WriteValue(out, *list->Get(start + k));
            return;
        }
        case 1: {
            CDS_Map* map = DsMap_Find(index);
            if (!map) break;
            const int32_t size = map->Size();
            const int32_t count = PageCount(out, size, &start);
            int32_t position = 0, written = 0;
            map->ForEach([&](const DsMapEntry& entry) {
                // The map is walked from its beginning for each page: with 120 entries and start
                // 50, positions 50 to 99 are written and the others passed over.
                if (position++ < start || written >= count) return;
                Debug_WriteValue(out, entry.key);
                Debug_WriteValue(out, entry.value);
                ++written;
            });
            for (; written < count; ++written) {
                DebugConsole->Output("GetDSMap ERROR: mapSize=%d startIndex=%d count=%d\n", size, start, count);
            }
            return;
        }
        case 2: {
            CDS_Stack* stack = DsStack_Find(index);
            if (!stack) break;
            const int32_t count = PageCount(out, stack->Size(), &start);
            // Stack entries count from the top, so position 0 is the value that would be popped
            // next.
            for (int32_t k = 0; k < count; ++k) Debug_WriteValue(out, *stack->FromTop(start + k));
            return;
        }
        case 3: {
            CDS_Queue* queue = DsQueue_Find(index);
            if (!queue) break;
            const int32_t count = PageCount(out, queue->Size(), &start);
            for (int32_t k = 0; k < count; ++k) Debug_WriteValue(out, *queue->FromHead(start + k));
            return;
        }
        case 4: {
            CDS_Priority* queue = DsPriority_Find(index);
            if (!queue) break;
            const int32_t count = PageCount(out, queue->Size(), &start);
            for (int32_t k = 0; k < count; ++k) {
                Debug_WriteValue(out, queue->ValueAt(start + k));
                // The value is followed by its priority, as a double without a kind word.
                DW_F64(out, ScriptValue_ToReal(queue->PriorityAt(start + k)));
            }
            return;
        }
        case 5: {
            CDS_Grid* grid = DsGrid_Find(index);
            if (!grid) break;
            const int32_t width = grid->Width(), height = grid->Height();
            DW_U32(out, uint32_t(width));
            DW_U32(out, uint32_t(height));
            int32_t columns = 0;
            if (start < 0) {
                start = 0;
                // The product is taken in 64 bits so that large sides cannot overflow. A grid over
                // the limit gets 0 columns here, but its width and height have already gone out.
                columns = int64_t(width) * height <= kGridCells ? width : 0;
            } else {
                // With a start given, one column is sent per request, however tall it is; a start
                // at or past the width sends none.
                columns = start < width ? 1 : 0;
            }
            DW_U32(out, uint32_t(columns));
            for (int32_t c = 0; c < columns; ++c) {
                // Cells go column by column, each from row 0 down.
                for (int32_t row = 0; row < height; ++row) Debug_WriteValue(out, *grid->Cell(start + c, row));
            }
            return;
        }
        default: return;
    }
    // Stands where the size or width would be, to tell a missing structure from an empty one,
    // whose size is 0.
    DW_U32(out, 0xFFFFFFFFu);
}

// The order here is lists, stacks, maps, queues, priority queues, grids. It differs from the kind
// numbers of Debug_WriteDSPage, where maps are 1 and stacks 2.
void Debug_WriteDSCounts(IBuffer* out) {
    DsMutexHold hold;
    WriteTableSize(out, g_DsLists);
    WriteTableSize(out, g_DsStacks);
    WriteTableSize(out, g_DsMaps);
    WriteTableSize(out, g_DsQueues);
    WriteTableSize(out, g_DsPriorities);
    WriteTableSize(out, g_DsGrids);
}

namespace {

void WriteGPUState(IBuffer* out, bool asked) {
    if (!asked) {
        DW_U32(out, 0);
        return;
    }
    // The number of words that follow: 35 render states, then colour, alpha and the 3D flag. It
    // must change along with them.
    DW_U32(out, 38);
    for (int id = 0; id < 35; ++id) DW_U32(out, StateManager_GetRenderState(id));
    DW_U32(out, Draw_GetColour());
    // Alpha goes from 0..1 to 0..255, rounded to the nearest, so 0.5 becomes 128.
    DW_U32(out, uint32_t(std::lround(Draw_GetAlpha() * 255.0f)));
    DW_U32(out, g_GRState.mode3D ? 1 : 0);
}

void WriteSurfaces(IBuffer* out, bool asked) {
    if (!asked) {
        DW_U32(out, 0);
        return;
    }
    DW_U32(out, uint32_t(g_Surfaces.map.size()));
    // With no surfaces the reply stops after the zero; otherwise the application surface, a second
    // count and the ids follow.
    if (g_Surfaces.map.empty()) return;
    DW_U32(out, uint32_t(g_Surfaces.applicationSurface));
    const int at = Debug_CountPlaceholder(out);
    uint32_t written = 0;
    for (const auto& [id, surface] : g_Surfaces.map) {
        DW_U32(out, uint32_t(id));
        ++written;
    }
    Debug_PatchCount(out, at, written);
}

// One call-stack entry: where the call is, its self and other, its arguments and its locals.
void WriteCallEntry(IBuffer* out, CCode* code, int32_t pc, VLObjectBase* self, VLObjectBase* other,
                    const ScriptValue* arguments, int32_t argumentCount, VLObjectBase* locals) {
    // Only an instance has an id and may be cast to CInstance; null and other kinds of object go
    // as 0.
    auto idOf = [](VLObjectBase* object) {
        return object && object->objectKind == OBJECT_KIND_INSTANCE ? static_cast<CInstance*>(object)->id : 0;
    };
    DW_U64(out, Debug_CodeAddress(code));
    DW_U32(out, uint32_t(pc));
    DW_U32(out, uint32_t(idOf(self)));
    DW_U32(out, uint32_t(idOf(other)));
    DW_U32(out, uint32_t(argumentCount));
    for (int32_t i = 0; arguments && i < argumentCount; ++i) Debug_WriteValue(out, arguments[i]);
    Debug_WriteLocals(out, locals, true);
}

// Size of the buffer on the stack that takes one frame's nested calls, and the limit passed to
// VM_NestedCalls with it.
constexpr int32_t kNestedCallsPerFrame = 100;

// Writes the current call's arguments, then a counted list of the calls around it, innermost
// first. For a current frame with two nested calls and one previous frame without any, the list
// has three entries.
void WriteCallStack(IBuffer* out, VMCallFrame* current, bool asked) {
    if (!asked) {
        // Tells "not asked for" apart from a call with 0 arguments.
        DW_U32(out, 0xFFFFFFFFu);
        return;
    }
    DW_U32(out, uint32_t(current ? current->argumentCount : 0));
    for (int32_t i = 0; current && i < current->argumentCount; ++i) Debug_WriteValue(out, current->arguments[i]);
    const int at = Debug_CountPlaceholder(out);
    uint32_t written = 0;
    VMNestedCall nested[kNestedCallsPerFrame];
    for (VMCallFrame* frame = current; frame; frame = frame->previous) {
        // The current frame gets no entry of its own, since Debug_WritePausedState has already
        // written its position, self, other and locals. Its nested calls are still listed.
        if (frame != current) {
            WriteCallEntry(out, frame->code, frame->pc, frame->self, frame->other, frame->arguments,
                           frame->argumentCount, frame->locals);
            ++written;
        }
        // The calls suspended inside this execution by its nested script calls, innermost first.
        const int32_t count = VM_NestedCalls(frame, nested, kNestedCallsPerFrame);
        for (int32_t i = 0; i < count; ++i) {
            const VMNestedCall& call = nested[i];
            WriteCallEntry(out, call.code, call.pc, call.self, call.other, call.arguments, call.argumentCount,
                           call.locals);
            ++written;
        }
    }
    Debug_PatchCount(out, at, written);
}

}  // namespace

// Writes the reply for a paused game. The flag bits choose the optional parts: 1 instances, 2
// drawing state, 4 surfaces, 8 globals, 16 locals, 32 the self instance in full, 64 the call
// stack. So 24 asks for globals and locals, and 127 for everything. A part not asked for still
// writes its empty form, which keeps the order readable.
void Debug_WritePausedState(IBuffer* out, int32_t flags) {
    VMCallFrame* frame = g_VMCurrentFrame;
    if (!frame) {
        // All ones in place of a code address says that no code is running; the frame's block is
        // then left out and the globals come next.
        DW_U64(out, ~uint64_t{0});
    } else {
        DW_U64(out, Debug_CodeAddress(frame->code));
        DW_U32(out, uint32_t(frame->pc));
        auto asInstance = [](VLObjectBase* object) -> CInstance* {
            return object && object->objectKind == OBJECT_KIND_INSTANCE ? static_cast<CInstance*>(object) : nullptr;
        };
        CInstance* self = asInstance(frame->self);
        CInstance* other = asInstance(frame->other);
        // With the object model, self and other may be objects without an id, so they go as a kind
        // word and a handle. Otherwise each is a plain id, 0 if it is not an instance.
        if (Game_HeaderRecord().flags & kHeaderObjectModel) {
            ScriptValue value;
            value.kind = VALUE_OBJECT;
            value.obj = frame->self;
            Debug_WriteValue(out, value);
            value.obj = frame->other;
            Debug_WriteValue(out, value);
        } else {
            DW_U32(out, uint32_t(self ? self->id : 0));
            DW_U32(out, uint32_t(other ? other->id : 0));
        }
        Debug_WriteLocals(out, frame->locals, (flags & 16) != 0);
        // Self may be something other than an instance, so a 1 or 0 tells the reader whether the
        // record follows.
        if ((flags & 32) && self) {
            DW_U32(out, 1);
            Debug_WriteInstance(out, self);
        } else {
            DW_U32(out, 0);
        }
        WriteCallStack(out, frame, (flags & 64) != 0);
    }
    Debug_WriteGlobals(out, (flags & 8) != 0);
    Debug_WriteOutputText(out);
    Debug_WriteDSCounts(out);
    Debug_WriteInstanceList(out, (flags & 1) != 0);
    WriteGPUState(out, (flags & 2) != 0);
    WriteSurfaces(out, (flags & 4) != 0);
    Debug_WritePendingText(out);
}

// The shorter reply while the game runs: there is no frame to describe, and bits 8 and 1 mean the
// same as in the paused reply.
void Debug_WriteRunningState(IBuffer* out, int32_t flags) {
    Debug_WriteGlobals(out, (flags & 8) != 0);
    Debug_WriteDSCounts(out);
    Debug_WriteInstanceList(out, (flags & 1) != 0);
}

// Writes a count, patched at the end, and then the name and value of each enumerable property.
// Values that are objects go as handles, so a reader opens nested ones by asking again.
void Debug_WriteObjectProperties(IBuffer* out, VLObjectBase* object) {
    const int at = Debug_CountPlaceholder(out);
    uint32_t written = 0;
    CPropertyIterator properties;
    properties.InitEnumerable(object);
    ScriptValue name;
    while (properties.Next(&name)) {
        const char* text = ScriptValue_GetCString(&name);
        ScriptValue value;  // the stored cell itself, shared without a reference: not freed here
        JS_GetOwnProperty(object, &value, text ? text : "");
        Debug_WriteString(out, text);
        Debug_WriteValue(out, value);
        // Freed only after the name has been written and looked up, because text may point into
        // this value.
        ScriptValue_Free(&name);
        ++written;
    }
    Debug_PatchCount(out, at, written);
}

// Writes a count and then the id and object index of each active instance in the current room.
// Without a room, or when the list is not wanted, the count stays 0.
void Debug_WriteInstanceList(IBuffer* buffer, bool withInstances) {
    int position = buffer->m_Position;
    buffer->Write(eBuffer_U32, BufferValue::Long(0));
    if (!withInstances) return;
    int64_t written = 0;
    if (g_CurrentRoomInstances) {
        for (CInstance* at = g_CurrentRoomInstances->active.first; at; at = at->nextInRoom) {
            buffer->Write(eBuffer_U32, BufferValue::Long(at->id));
            buffer->Write(eBuffer_U32, BufferValue::Long(at->objectIndex));
            ++written;
        }
    }
    // Goes back to fill in the count, then returns to the end. Without the second seek the next
    // field would overwrite the first instance's id.
    buffer->Seek(eBuffer_SeekStart, position);
    buffer->Write(eBuffer_U32, BufferValue::Long(written));
    buffer->Seek(eBuffer_SeekEnd, 0);
}
