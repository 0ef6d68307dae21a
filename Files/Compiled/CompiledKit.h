#pragma once
// The interface compiled game code uses, and all of the runner a game's sources include besides the
// few entry points listed in scripts/compiled-entry-points.txt (the layer rule holds them to it).
// It brings the value model (ScriptValue.h, its operators and conversions), the debug frame chain
// (DebugStack.h), the link record (GameLink.h), the calls by index and the with statement
// (CompiledInterface.h, WithIterator.h), game variables by slot (Code_Variable.h), instances
// (Instance.h) and fatal script errors (ErrorReport.h); and, in namespace compiled, the helpers
// every compiled function is written with: owned locals, reals and texts, slots, built-ins by id
// and by index, the runner's comparisons, and the filling of the link record.

#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "Files/Base/ErrorReport.h"
#include "Files/Code/Code_Function.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Code/CompiledInterface.h"
#include "Files/Code/CompiledOperators.h"
#include "Files/Base/DebugStack.h"
#include "Files/Code/GameLink.h"
#include "Files/Code/ObjectBase.h"
#include "Files/Code/ScriptValue.h"
#include "Files/Code/ValueCompare.h"
#include "Files/Code/ValueConvert.h"
#include "Files/Code/ValueOperators.h"
#include "Files/Interpreter/WithIterator.h"
#include "Files/Object/Instance.h"
#include "Files/Script/Script_Main.h"
#include "Files/Variable/Variable_FromTarget.h"

namespace compiled {

// Targets of variable access besides object indices.
constexpr int32_t kSelf = -1;
// The array index that means "no index".
constexpr int32_t kNoIndex = static_cast<int32_t>(0x80000000u);

// A value a compiled function owns: released when the function leaves its scope.
struct Local : ScriptValue {
    Local() = default;
    Local(const ScriptValue& value) : ScriptValue(value) {}
    Local(ScriptValue&& value) : ScriptValue(static_cast<ScriptValue&&>(value)) {}
    Local(const Local&) = delete;
    Local& operator=(const Local&) = delete;
    using ScriptValue::operator=;
    ~Local() { ScriptValue_Free(this); }
};

inline ScriptValue Real(double value) { return ScriptValue::Real(value); }
inline ScriptValue Text(const char* text) {
    ScriptValue value;
    ScriptValue_InitString(&value, text);
    return value;
}

// A game variable of an instance (or of the global object) by its slot.
inline ScriptValue& Slot(VLObjectBase* owner, int32_t slot) { return *owner->GetVarSlot(slot); }
inline ScriptValue& Global(int32_t slot) { return *g_GlobalObject->GetVarSlot(slot); }
// Game variables of another target: the first instance's, or written on all (no error when none).
ScriptValue GetSlotOf(int32_t target, int32_t slot);
void SetSlotOn(int32_t target, int32_t slot, const ScriptValue& value);

// Built-in variables by the id the load wrote into a game's entry: of self, and of the instances a
// target denotes (fatal when none).
ScriptValue ReadVariable(CInstance* self, int32_t id);
void WriteVariable(CInstance* self, int32_t id, const ScriptValue& value);
ScriptValue ReadVariableOf(int32_t target, int32_t id);
void WriteVariableOn(int32_t target, int32_t id, const ScriptValue& value);

// A built-in function by its registry index; the result is written into *result.
ScriptValue* CallIndex(CInstance* self, CInstance* other, int32_t index, ScriptValue* result,
                       std::initializer_list<ScriptValue*> args);
// The registry index of a built-in the load does not bind: looked up by name on its first use and
// kept in the entry (a name the runner lacks is the fatal error "Unable to find function NAME").
int32_t FindBuiltinOnce(CompiledBuiltinEntry& entry);

// Argument i of a script that was given argc of them: reading one past the count is the fatal
// script error "referencing argument index out of range %d" (an undefined value when it returns).
ScriptValue& ArgumentAt(int argc, ScriptValue** args, int i);

// The runner's comparisons: == within the math epsilon, truth as a real above 0.5.
bool Equal(const ScriptValue& a, const ScriptValue& b);
bool Less(const ScriptValue& a, const ScriptValue& b);
bool Greater(const ScriptValue& a, const ScriptValue& b);
inline bool Truth(const ScriptValue& value) { return ScriptValue_ToReal(value) > 0.5; }

// The link record: table[at..] points at each entry in order; returns the index after the last,
// where the caller writes the terminating null.
template <typename Entry, size_t N>
int32_t LinkList(Entry** table, int32_t at, Entry (&entries)[N]) {
    for (Entry& entry : entries) table[at++] = &entry;
    return at;
}
// Stores the record's words: the game's variables count as its globals and its instance slots, the
// name tables are null-terminated and live as long as the program, and no data image is in memory
// (the runner reads the data file from disk; dataImageSize is then not read).
CompiledGameLink* LinkStore(CompiledGameLink* link, CompiledFunction* functions, intptr_t functionCount,
                            CompiledVariableEntry** variables, CompiledBuiltinEntry** builtins,
                            intptr_t gameVariableCount, intptr_t dataImageSize = 0);

}  // namespace compiled
