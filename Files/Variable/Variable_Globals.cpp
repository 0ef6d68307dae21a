/*
 * Script globals live in numbered slots of g_GlobalObject, and a variable id is turned into a slot
 * number before a slot is touched. The Global functions work on that object alone, while the Scope
 * functions walk from it along the backLink chain to the first scope holding a set value, and
 * reads and writes there go through an accessor if one is stored. Plain writes from both sets meet
 * in WriteKeepingFlags. The flag bytes in g_flags are separate state beside the slots. Saving and
 * loading share one item order, and g_GlobalCount must be set before either.
 */
#include "Files/Variable/Variable_Globals.h"

#include <vector>

#include "Files/Base/ErrorReport.h"
#include "Files/Code/Code_Function.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Code/CompiledInterface.h"
#include "Files/Code/GarbageCollector.h"
#include "Files/Code/ObjectBase.h"
#include "Files/Code/RuntimeHooks.h"
#include "Files/Code/ScriptValue.h"

int32_t g_GlobalCount = 0;

namespace {

constexpr int32_t kFlagCount = 10000;
constexpr uint32_t kNewGlobalFlags = 7;

std::vector<uint8_t> g_flags;

// Writes a slot keeping its flag word; a slot that was unset gets the flag word 7.
void WriteKeepingFlags(VLObjectBase* object, ScriptValue* slot, int32_t arrayIndex, const ScriptValue* value) {
    ContextStackScope keepReachable(object);
    // Kind and flag word are taken before ScriptValue_SetElement, because the write can change
    // both. A slot that was set with flag word 5 still has 5 afterwards, while an unset one ends
    // with 7 whatever it had.
    const bool wasUnset = slot->Kind() == VALUE_UNSET;
    const uint32_t flags = slot->flags;
    ScriptValue_SetElement(slot, value, arrayIndex);
    slot->flags = wasUnset ? kNewGlobalFlags : flags;
}

// With a base of 100000, id 100001 is slot 1. An id below the base gives a negative number, which
// Variable_GlobalFlag answers with 0.
int32_t SlotOf(int32_t id) { return id - VARIABLE_SLOT_BASE; }

// The chain of scope objects behind the global object, linked through backLink.
VLObjectBase* NextScope(VLObjectBase* object) { return static_cast<VLObjectBase*>(object->backLink); }

}  // namespace

void Variable_InitGlobalFlags() { g_flags.assign(kFlagCount, 0); }

void Variable_FreeGlobalFlags() {
    // Clearing alone keeps the capacity, so shrink_to_fit asks for the memory back. From here on
    // the size is 0 and Variable_GlobalFlag gives 0 for every id.
    g_flags.clear();
    g_flags.shrink_to_fit();
}

uint8_t Variable_GlobalFlag(int32_t id) {
    int32_t n = SlotOf(id);
    return (n >= 0 && n < static_cast<int32_t>(g_flags.size())) ? g_flags[n] : 0;
}

int32_t Variable_GlobalFlagCount() { return static_cast<int32_t>(g_flags.size()); }

bool Variable_GlobalGet(int32_t id, int32_t arrayIndex, ScriptValue* out) {
    VLObjectBase* global = g_GlobalObject;
    if (!global || !global->DeclaresSlots()) return false;
    bool result = ScriptValue_GetElement(out, global->FindOrAllocSlot(SlotOf(id)), arrayIndex);
    if (out->Kind() == VALUE_UNSET) {
        // An unset global named like a built-in function or script reads as a method value.
        int32_t index = -1;
        if (Function_Find(Variable_GetName(nullptr, VARIABLE_KIND_GLOBAL, id), &index)) {
            CScriptRef* reference = ScriptValue_NewScriptRef(out);
            BuiltinFunction* record = nullptr;
            TRoutine function = nullptr;
            int32_t argumentCount = 0;
            Function_GetInfo(index, &record, &function, &argumentCount);
            reference->nativeFunction = function;
            reference->word = index;
            return true;
        }
        return false;
    }
    return result;
}

void Variable_GlobalSet(int32_t id, int32_t arrayIndex, const ScriptValue* value) {
    VLObjectBase* global = g_GlobalObject;
    if (!global || !global->DeclaresSlots()) return;
    WriteKeepingFlags(global, global->FindOrAllocSlot(SlotOf(id)), arrayIndex, value);
}

bool Variable_ScopeGet(int32_t id, int32_t arrayIndex, ScriptValue* out) {
    ScriptValue_Free(out);
    out->kind = VALUE_UNSET;
    bool result = false;
    VLObjectBase* at = g_GlobalObject;
    for (; at; at = NextScope(at)) {
        if (!at->DeclaresSlots()) continue;
        // A scope whose slot is unset does not end the walk. If no scope has a value, the result
        // of the last lookup is returned and at is null, which skips the accessor step below.
        result = ScriptValue_GetElement(out, at->FindOrAllocSlot(SlotOf(id)), arrayIndex);
        if (out->Kind() != VALUE_UNSET) {
            result = true;
            break;
        }
    }
    if (at && out->Kind() == VALUE_OBJECT && out->obj && out->obj->objectKind == OBJECT_KIND_ACCESSOR) {
        // The pointer is copied first because out, which holds it, is also the getter's
        // destination. The getter runs on the scope where the accessor was found, which may lie
        // behind the global object.
        VLObjectBase* accessor = out->obj;
        g_RuntimeHooks.callGetter(at, out, accessor);
    }
    return result;
}

void Variable_ScopeSet(int32_t id, int32_t arrayIndex, const ScriptValue* value) {
    VLObjectBase* target = nullptr;
    for (VLObjectBase* at = g_GlobalObject; at; at = NextScope(at)) {
        if (!at->DeclaresSlots()) continue;
        // FindSlot may give null, unlike the allocating lookup further down, so the search itself
        // adds no slot to the scopes it passes.
        ScriptValue* slot = at->FindSlot(SlotOf(id));
        if (slot && slot->Kind() != VALUE_UNSET) {
            target = at;
            break;
        }
    }
    // A name that is set in no scope becomes a new variable of the global object, the front of the
    // chain.
    if (!target) target = g_GlobalObject;
    if (!target || !target->DeclaresSlots()) return;
    ScriptValue* slot = target->FindOrAllocSlot(SlotOf(id));
    if (slot->Kind() == VALUE_OBJECT && slot->obj && slot->obj->objectKind == OBJECT_KIND_ACCESSOR) {
        g_RuntimeHooks.callSetter(target, value, slot);
        return;
    }
    WriteKeepingFlags(target, slot, arrayIndex, value);
}

bool Variable_ScopeDelete(int32_t id, int32_t) {
    for (VLObjectBase* at = g_GlobalObject; at; at = NextScope(at)) {
        if (!at->DeclaresSlots()) continue;
        ScriptValue* slot = at->FindOrAllocSlot(SlotOf(id));
        if (slot->Kind() == VALUE_UNSET) continue;
        // Deleting needs bit 2 of the flag word. A slot first written by WriteKeepingFlags has 7,
        // and 7 & 2 is 2, so it can go. A flag word of 5 gives 0, and the walk ends there with
        // false.
        if ((slot->flags & 2) == 0) return false;
        ContextStackScope keepReachable(at);
        ScriptValue_Free(slot);
        slot->v64 = 0;
        slot->kind = VALUE_UNSET;
        return true;
    }
    // A name that is set nowhere counts as deleted.
    return true;
}

void Variable_SaveGlobals(SaveStream& stream) {
    stream.WriteInt32(g_GlobalCount);
    for (int32_t n = 0; n < g_GlobalCount; ++n) {
        ScriptValue* slot = g_GlobalObject ? g_GlobalObject->FindOrAllocSlot(n) : nullptr;
        // A missing global object still yields one unset value per global, so the item count
        // always matches the count written first.
        stream.WriteValue(slot ? *slot : ScriptValue::Unset());
    }
    stream.WriteInt32(static_cast<int32_t>(g_flags.size()));
    for (uint8_t flag : g_flags) stream.WriteInt32(flag ? 1 : 0);
}

bool Variable_LoadGlobals(SaveStream& stream) {
    int32_t count = 0;
    if (!stream.ReadInt32(&count)) return false;
    // This test must stay ahead of the vector below: it keeps a damaged count from the stream from
    // choosing the allocation size.
    if (count != g_GlobalCount) {
        Error_Fatal("Save game format has changed");
        return false;
    }
    // Read everything first, so that a piece that runs short changes no global.
    std::vector<ScriptValue> values(static_cast<size_t>(count));
    bool ok = true;
    for (ScriptValue& value : values) {
        value.kind = VALUE_UNSET;
        if (!stream.ReadValue(&value)) {
            ok = false;
            break;
        }
    }
    int32_t flagCount = 0;
    ok = ok && stream.ReadInt32(&flagCount);
    // Each flag takes at least 4 bytes: a count beyond what is left is damage, not a size.
    ok = ok && flagCount >= 0 && flagCount <= stream.Remaining() / 4;
    std::vector<uint8_t> flags;
    for (int32_t i = 0; ok && i < flagCount; ++i) {
        int32_t flag = 0;
        ok = stream.ReadInt32(&flag);
        flags.push_back(flag != 0 ? 1 : 0);
    }
    if (ok && g_GlobalObject) {
        for (int32_t n = 0; n < count; ++n) *g_GlobalObject->FindOrAllocSlot(n) = values[n];
        g_flags = std::move(flags);
    }
    for (ScriptValue& value : values) ScriptValue_Free(&value);
    return ok;
}
