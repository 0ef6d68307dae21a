#pragma once
// One record per area of the runner: what the area brings to a game life besides its built-ins.
// Its chunk rows name the receiver of every game-file chunk it owns, its install fills the hook and
// service entries it offers to the other areas, its hook rows name those entries (the start-up
// test checks each of them after start-up), and its reset puts the area back as a fresh program
// has it. Its constant rows are the named constants scripts see, and its built-in variable rows the
// getters and setters of the built-in variables it owns. Files/Runner/Modules.cpp lists the records
// in one ordered table that start-up, the load pass and Runner_ResetAll walk.

#include <cstdint>
#include <span>

class ChunkReader;
class VLObjectBase;
struct GameFileInfo;
struct ScriptValue;
struct StartOptions;

// The receiver of one chunk tag (four characters) of the game data file.
struct ChunkRow {
    const char* tag;
    bool (*receive)(ChunkReader& chunk, const GameFileInfo& info);
};

// A hook or service entry that an area's install fills, by its name in the code.
struct HookSlot {
    const char* name;
    bool (*installed)();
};
#define AREA_HOOK(slot)                         \
    HookSlot {                                  \
#slot, [] { return (slot) != nullptr; } \
    }

// When a built-in constant exists: always, or only under one engine model or outside the store
// build (the flags of the game in force at start-up).
enum class ConstantCondition : uint8_t { Always, NewerModel, OlderModel, NotSteam };

// A built-in constant: its name as scripts write it and its value (a real).
struct ConstantRow {
    const char* name;
    double value;
    ConstantCondition when = ConstantCondition::Always;
};
using ConstantTable = std::span<const ConstantRow>;

// The same accessor types as Files/Code/RuntimeHooks.h names.
using BuiltinGetter = bool (*)(VLObjectBase* self, int32_t arrayIndex, ScriptValue* out);
using BuiltinSetter = bool (*)(VLObjectBase* self, int32_t arrayIndex, const ScriptValue* value);

// A built-in variable an area owns: its getter and its setter (null: read-only). The fixed order of
// the built-in variables' ids stays in Files/Variable/Variable_BuiltIn.cpp, which takes each name's
// accessors from the row that names it.
struct BuiltinVariableRow {
    const char* name;
    BuiltinGetter getter;
    BuiltinSetter setter;
};
using BuiltinVariableTable = std::span<const BuiltinVariableRow>;

struct AreaModule {
    const char* name;
    std::span<const ChunkRow> chunks;
    void (*install)(const StartOptions& options);  // null: the area offers no hooks
    void (*reset)();                               // null: the area owns no state of its own
    std::span<const HookSlot> hooks;
    const ConstantTable* constants = nullptr;                  // null: the area names no constants
    std::span<const BuiltinVariableTable* const> variables{};  // the tables of its built-in variables
};

// The ordered table of every area's record is Runner_Modules() (Files/Runner/Modules.h).

// Each area's record (`<Area>_Module`), its constant rows (`<Area>_Constants`) and its reset
// (`<Area>_Reset`: puts every global of the area that owns nothing back to the value it had at
// program start, and frees and empties the tables the area owns; built-ins stay registered) are
// declared in the area's own <Area>_Module.h, beside their definitions.
void Platform_Reset();  // also in Platform/Platform_Reset.h
