// The stack and variable instructions: constants, variables of instances, globals, locals and
// arguments onto the stack and back, discarding and duplicating cells.

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "Files/Code/CodeSeams.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Code/GarbageCollector.h"
#include "Files/Code/ObjectBase.h"
#include "Files/Interpreter/VM_Cells.h"
#include "Files/Interpreter/VM_Debug.h"
#include "Files/Interpreter/VM_Exec.h"
#include "Files/Interpreter/VM_Strings.h"
#include "Files/Interpreter/VM_ThroughValue.h"
#include "Files/Base/ErrorReport.h"
#include "Files/Object/Instance.h"
#include "Files/Script/Script_Main.h"
#include "Files/Variable/Variable_BuiltIn.h"
#include "Files/Variable/Variable_Globals.h"
#include "Files/javascript/JS_Exception.h"

using namespace vm;

namespace {

struct Reference {
    int32_t id;
    int32_t instance;
    int32_t arrayIndex;
    bool clearFlag;
    // Taken off the stack for -9 (the holder) and -10 (the container and the key); owned here.
    ScriptValue holder = ScriptValue::Unset();
    ScriptValue key = ScriptValue::Unset();

    void Release() {
        ScriptValue_Free(&holder);
        ScriptValue_Free(&key);
    }
};

// Decodes a variable reference, popping the array index and the instance as the operand says.
Reference DecodeReference(uint32_t word, uint32_t operand, uint8_t*& sp) {
    Reference r{static_cast<int32_t>(operand & 0x0FFFFFFF), 0, ARRAY_INDEX_NONE, (operand & (1u << 28)) != 0};
    if (!(operand & (1u << 31))) {
        r.arrayIndex = Load<int32_t>(sp);
        sp += 4;
    }
    int32_t id = Field16(word);
    if (!(operand & (1u << 29))) {
        id = Load<int32_t>(sp);
        sp += 4;
    }
    // The stack check refuses ids past the range; should one get here, it names no instance.
    const int64_t instance = ReferenceInstance(operand, id);
    r.instance = IsInstanceInRange(instance) ? static_cast<int32_t>(instance) : -4;
    // The value (-9), or the key and below it the container (-10), that the reference goes through.
    if (r.instance == -10) {
        r.key = LoadValue(sp);
        sp += sizeof(ScriptValue);
    }
    if (r.instance == -9 || r.instance == -10) {
        r.holder = LoadValue(sp);
        sp += sizeof(ScriptValue);
    }
    return r;
}

const char* NameOf(VMCallFrame* frame, int32_t kind, int32_t id) {
    const char* name = Variable_GetName(frame->name, kind, id);
    return name ? name : "<unknown>";
}

bool LocalGet(VMCallFrame* frame, int32_t id, int32_t arrayIndex, ScriptValue* out) {
    ScriptValue* slot = VM_LocalSlot(frame, id);
    if (!slot) return false;
    return ScriptValue_GetElement(out, slot, arrayIndex);
}

bool LocalSet(VMCallFrame* frame, int32_t id, int32_t arrayIndex, const ScriptValue* value) {
    ScriptValue* slot = VM_LocalSlotToWrite(frame, id);
    if (!slot) return false;
    ScriptValue_SetElement(slot, value, arrayIndex);
    return true;
}

bool UsesGlobal(int32_t id) { return id >= VARIABLE_SLOT_BASE && Variable_GlobalFlag(id - VARIABLE_SLOT_BASE) != 0; }

// A locals object's outer scope (the locals of the call that made the running function) is its
// prototype link; the object model sets it when it makes the locals of a function call.
VLObjectBase* OuterScope(VLObjectBase* scope) { return scope ? scope->prototype : nullptr; }

// Outer locals: the locals object, then its outer scopes, until one has the slot set.
ScriptValue* OuterLocalSlot(VMCallFrame* frame, int32_t id) {
    if (id < VARIABLE_SLOT_BASE) return nullptr;
    for (VLObjectBase* scope = frame->locals; scope; scope = OuterScope(scope)) {
        ScriptValue* slot = scope->FindIndexedSlot(id - VARIABLE_SLOT_BASE);
        if (slot && slot->Kind() != VALUE_UNSET) return slot;
    }
    return nullptr;
}

bool OuterLocalGet(VMCallFrame* frame, int32_t id, int32_t arrayIndex, ScriptValue* out) {
    ScriptValue* slot = OuterLocalSlot(frame, id);
    return slot && ScriptValue_GetElement(out, slot, arrayIndex);
}

// The store goes to the scope that has the slot set, else to the running call's own locals.
bool OuterLocalSet(VMCallFrame* frame, int32_t id, int32_t arrayIndex, const ScriptValue* value) {
    ScriptValue* slot = OuterLocalSlot(frame, id);
    if (!slot) return LocalSet(frame, id, arrayIndex, value);
    ScriptValue_SetElement(slot, value, arrayIndex);
    return true;
}

// The arguments of a scope `depth` steps out along the locals chain: the array its "arguments"
// variable holds. Null when the chain ends first or the scope holds no argument array.
ScriptValue* OuterArguments(VMCallFrame* frame, int32_t depth) {
    VLObjectBase* scope = frame->locals;
    for (int32_t step = 0; scope && step < depth; ++step) scope = OuterScope(scope);
    if (!scope) return nullptr;
    ScriptValue* arguments = scope->HasVariable("arguments") ? scope->GetSlotByName("arguments") : nullptr;
    return arguments && arguments->Kind() == VALUE_ARRAY ? arguments : nullptr;
}

bool ArgumentGet(VMCallFrame* frame, int32_t id, int32_t arrayIndex, ScriptValue* out) {
    int32_t number = id & 0xFF;
    int32_t depth = (id >> 8) & 0xFF;
    if (depth > 0) {
        ScriptValue* arguments = OuterArguments(frame, depth);
        return arguments && ScriptValue_GetElement(out, arguments, number);
    }
    (void)arrayIndex;
    if (number >= g_CurrentArgumentCount || !g_CurrentArguments) return false;
    *out = g_CurrentArguments[number];
    return true;
}

int32_t KindOfInstance(int32_t instance) {
    return instance == -5 ? VARIABLE_KIND_GLOBAL : instance == -7 ? VARIABLE_KIND_LOCAL : VARIABLE_KIND_INSTANCE;
}

// What the errors of an access through a stack value name.
ThroughValueRef ThroughRef(VMCallFrame* frame, const Reference& r) {
    return {Variable_TargetObjectName(r.instance), NameOf(frame, KindOfInstance(r.instance), r.id), r.id, r.arrayIndex};
}

// Reads by the instance table of push.
bool ReadVariable(VMCallFrame* frame, const Reference& r, ScriptValue* out) {
    switch (r.instance) {
        case -1: return Variable_GetValue(frame->self, r.id, r.arrayIndex, out);
        case -2: return Variable_GetValue(frame->other, r.id, r.arrayIndex, out);
        case -4: Variable_TargetNotFound = 1; return false;
        case -5: return Variable_GlobalGet(r.id, r.arrayIndex, out);
        case -6:
            if (UsesGlobal(r.id)) return Variable_GlobalGet(r.id, r.arrayIndex, out);
            return Variable_GetValue(frame->self, r.id, r.arrayIndex, out);
        case -7: return LocalGet(frame, r.id, r.arrayIndex, out);
        case -8:
            if (LocalGet(frame, r.id, r.arrayIndex, out) && out->Kind() != VALUE_UNSET) return true;
            return Variable_GetValue(frame->self, r.id, r.arrayIndex, out);
        case -9: return VM_GetThroughValue(&r.holder, ThroughRef(frame, r), out);
        case -10: return VM_GetByKey(&r.holder, &r.key, ThroughRef(frame, r), out);
        case -11: return Variable_ScopeGet(r.id, r.arrayIndex, out);
        case -12: return OuterLocalGet(frame, r.id, r.arrayIndex, out);
        case -13: return ArgumentGet(frame, r.id, r.arrayIndex, out);
        default:
            if (r.instance == -3 || r.instance >= 0)
                return Variable_TryGetFromTarget(r.instance, r.id, r.arrayIndex, out);
            return false;  // unresolved: the value stays unset
    }
}

bool WriteVariable(VMCallFrame* frame, const Reference& r, const ScriptValue* value) {
    switch (r.instance) {
        case -1: return Variable_SetValue(frame->self, r.id, r.arrayIndex, value);
        case -2: return Variable_SetValue(frame->other, r.id, r.arrayIndex, value);
        case -5: Variable_GlobalSet(r.id, r.arrayIndex, value); return true;
        case -6:
        case -8:
            if (UsesGlobal(r.id)) {
                Variable_GlobalSet(r.id, r.arrayIndex, value);
                return true;
            }
            return Variable_SetValue(frame->self, r.id, r.arrayIndex, value);
        case -7: return LocalSet(frame, r.id, r.arrayIndex, value);
        case -9: return VM_SetThroughValue(&r.holder, ThroughRef(frame, r), value);
        case -10: return VM_SetByKey(&r.holder, &r.key, ThroughRef(frame, r), value);
        case -12: return OuterLocalSet(frame, r.id, r.arrayIndex, value);
        case -11: Variable_ScopeSet(r.id, r.arrayIndex, value); return true;
        case -13: {
            int32_t number = r.id & 0xFF;
            int32_t depth = (r.id >> 8) & 0xFF;
            ScriptValue* outer = depth > 0 ? OuterArguments(frame, depth) : nullptr;
            if (outer) {
                ScriptValue_SetElement(outer, value, number);
                return true;
            }
            if (depth > 0 || number >= g_CurrentArgumentCount || !g_CurrentArguments) {
                VM_Fail(frame, "Unable to find any instance for argument scope '%d / %d'", number, depth);
                return true;
            }
            g_CurrentArguments[number] = *value;
            return true;
        }
        default:
            if (r.instance >= 0) return Variable_SetOnTarget(r.instance, r.id, r.arrayIndex, value);
            VM_Fail(frame, "Pop :: Execution Error - Variable references invalid object (%d).%s", r.instance,
                    NameOf(frame, r.instance, r.id));
            return true;
    }
}

// A set local that holds something other than a real: a copy that owns its references.
[[gnu::noinline]] uint8_t* PushLocalCopy(uint8_t* sp, ScriptValue* slot) {
    ScriptValue out = ScriptValue::Unset();
    ScriptValue_GetElement(&out, slot, ARRAY_INDEX_NONE);
    return PushValue(sp, out);
}

// Every read of a variable but a set local or argument of the running call without an index.
[[gnu::noinline]] uint8_t* PushVariableGeneral(uint32_t word, uint8_t* sp, uint32_t operand, VMCallFrame* frame) {
    Reference r = DecodeReference(word, operand, sp);
    ScriptValue out = ScriptValue::Unset();
    g_ArrayIndexError.set = false;
    Variable_TargetNotFound = 0;
    bool ok = ReadVariable(frame, r, &out);
    r.Release();
    if (ok && out.Kind() != VALUE_UNSET) return PushValue(sp, out);
    const char* name = NameOf(frame, KindOfInstance(r.instance), r.id);
    if (g_VMUnwind.unwinding) {
        // A script exception was raised: the handler takes over from here.
    } else if (out.Kind() == VALUE_UNSET && !GC_IsEnabled()) {
        VM_Fail(frame, "Variable %s.%s(%d, %d) not set before reading it.", Variable_TargetObjectName(r.instance), name,
                r.id, r.arrayIndex);
    } else if (!ok && out.Kind() == VALUE_UNSET) {
        if (g_ArrayIndexError.set) {
            const ArrayIndexError& e = g_ArrayIndexError;
            VM_Fail(frame, "Push :: Execution Error - Variable Index [%d,%d] out of range [%d,%d] - %d.%s(%d,%d)",
                    e.row, e.column, e.rowCount, e.rowLength, r.instance, name, r.id, r.arrayIndex);
        } else if (Variable_TargetNotFound) {
            VM_Fail(frame, "Unable to find any instance for object index '%d' name '%s'", r.instance,
                    Variable_TargetObjectName(r.instance));
        } else {
            VM_Fail(frame, "Push :: Execution Error - Variable Get %d.%s(%d, %d)", r.instance, name, r.id,
                    r.arrayIndex);
        }
    }
    return PushValue(sp, out);
}

// A local or an argument of the running call without an index, the common case: read straight
// from where it lives (a real is copied as its bytes), in a handler kept small: the general path,
// for anything else and a variable that is not set, is a function of its own.
inline uint8_t* PushVariable(uint32_t word, uint8_t* sp, uint32_t operand, VMCallFrame* frame) {
    if ((operand & 0xE0000000u) == 0xA0000000u) {
        const int32_t instance = Field16(word), id = static_cast<int32_t>(operand & 0x0FFFFFFF);
        ScriptValue* slot = nullptr;
        if (instance == -7)
            slot = VM_LocalSlot(frame, id);
        else if (instance == -13)
            slot = VM_ArgumentSlot(id);  // the running call's own (depth 0)
        if (slot && slot->Kind() == VALUE_REAL) return PushValue(sp, *slot);
        if (slot && instance == -7 && slot->Kind() != VALUE_UNSET) return PushLocalCopy(sp, slot);
    }
    return PushVariableGeneral(word, sp, operand, frame);
}

[[gnu::noinline]] uint8_t* PushConstant(uint32_t word, uint8_t* sp, const uint8_t* operand, VMCallFrame* frame) {
    switch (T1(word)) {
        case kDouble:
        case kInt64:
            sp -= 8;
            std::memcpy(sp, operand, 8);
            MarkCell(sp, 8, kSlotPlain);
            return sp;
        case kFloat:
        case kInt32:
        case kBool:
            sp -= 4;
            std::memcpy(sp, operand, 4);
            MarkCell(sp, 4, kSlotPlain);
            return sp;
        case kString:
        case kDebugString: {
            int32_t index = Load<int32_t>(operand);
            const char* text = T1(word) == kString ? VM_GameString(index) : VM_DebugString(index);
            if (T1(word) == kString && !text && (index < 0 || VM_GameString(index) == nullptr)) {
                // An index outside the table names nothing: an execution error, not a read of other memory.
                if (index != 0) VM_Fail(frame, "String index %d outside the string table", index);
            }
            if (!text) return PushString(sp, nullptr);
            return PushString(sp, T1(word) == kString ? VM_GameStringRecord(index) : RefString_FromText(text));
        }
        case kImmediate: return PushInt32(sp, Field16(word));
        default: return sp;
    }
}

uint8_t* DoPush(uint32_t word, uint8_t* sp, const uint8_t* operand, VMCallFrame* frame) {
    if (T1(word) == kVariable) return PushVariable(word, sp, Load<uint32_t>(operand), frame);
    return PushConstant(word, sp, operand, frame);
}

uint8_t* PushSlot(VLObjectBase* object, int32_t id, uint8_t* sp, ScriptValue* out) {
    ScriptValue* slot = object && object->DeclaresSlots() ? object->FindSlot(id - VARIABLE_SLOT_BASE) : nullptr;
    *out = slot ? *slot : ScriptValue::Unset();
    return PushValue(sp, *out);
}

uint8_t* DoPushLocal(uint32_t, uint8_t* sp, const uint8_t* operand, VMCallFrame* frame) {
    int32_t id = static_cast<int32_t>(Load<uint32_t>(operand) & 0x0FFFFFFF);
    ScriptValue copy;
    ScriptValue* slot =
        frame->locals && id >= VARIABLE_SLOT_BASE ? frame->locals->FindIndexedSlot(id - VARIABLE_SLOT_BASE) : nullptr;
    if (slot)
        copy = *slot;
    else
        copy = ScriptValue::Unset();
    if (copy.Kind() == VALUE_UNSET) {
        VM_Fail(frame, "local variable %s(%d, %d) not set before reading it.", NameOf(frame, VARIABLE_KIND_LOCAL, id),
                id, ARRAY_INDEX_NONE);
    }
    ScriptValue pushed = std::move(copy);
    return PushValue(sp, pushed);
}

uint8_t* DoPushGlobal(uint32_t, uint8_t* sp, const uint8_t* operand, VMCallFrame* frame) {
    int32_t id = static_cast<int32_t>(Load<uint32_t>(operand) & 0x0FFFFFFF);
    ScriptValue value;
    sp = PushSlot(g_GlobalObject, id, sp, &value);
    if (value.Kind() == VALUE_UNSET) {
        VM_Fail(frame, "global variable name '%s' index (%d) not set before reading it.",
                NameOf(frame, VARIABLE_KIND_GLOBAL, id), id);
    }
    ScriptValue_InitUnset(&value);  // the cell owns the references now
    return sp;
}

uint8_t* DoPushBuiltin(uint32_t, uint8_t* sp, const uint8_t* operand, VMCallFrame* frame) {
    int32_t id = static_cast<int32_t>(Load<uint32_t>(operand) & 0x0FFFFFFF);
    ScriptValue value;
    if (!VM_ReadBuiltin(id, &value)) {
        VM_Fail(frame, "DoPushBuiltin :: variable index is out of range %d max is %d", id, Variable_BuiltinCount());
    }
    return PushValue(sp, value);
}

uint8_t* DoPushImmediate(uint32_t word, uint8_t* sp, const uint8_t*, VMCallFrame*) {
    return PushInt32(sp, Field16(word));
}

// The value a store takes from a typed cell; its size in *size.
bool ValueOfCell(uint32_t type, const uint8_t* at, ScriptValue* value, int32_t* size) {
    switch (type) {
        case kDouble:
            *value = ScriptValue::Real(Load<double>(at));
            *size = 8;
            return true;
        case kInt32:
            *value = ScriptValue::Real(Load<int32_t>(at));
            *size = 4;
            return true;
        case kInt64:
            *value = ScriptValue::Real(static_cast<double>(Load<int64_t>(at)));
            *size = 8;
            return true;
        case kBool:
            *value = ScriptValue::Bool(Load<int32_t>(at) != 0);
            *size = 4;
            return true;
        case kVariable:
            *value = LoadValue(at);
            *size = 16;
            return true;
        case kString:
            value->kind = VALUE_STRING;
            value->flags = 0;
            value->str = Load<RefString*>(at);
            *size = 8;
            return true;
        default: *size = 0; return false;
    }
}

uint8_t* Rotate(uint32_t word, uint8_t* sp) {
    int32_t s = CellSize(T2(word));
    int32_t d = 4 * static_cast<int8_t>(word & 0xFF);
    int32_t k = 4 * static_cast<int8_t>((word >> 8) & 0xFF);
    // The records of what the slots hold move with the bytes.
    uint8_t saved[16];
    uint8_t savedKinds[4] = {};
    std::memcpy(saved, sp, static_cast<size_t>(s));
    const uint8_t* records = SlotRecords(sp, s);
    for (int32_t i = 0; records && i < s / 4; ++i) savedKinds[i] = records[-i];
    if (d > 0) {
        std::memmove(sp + d - s, sp + d, static_cast<size_t>(d));
        MoveSlotRecords(sp + d - s, sp + d, d);
    }
    std::memcpy(sp + d, saved, static_cast<size_t>(s));
    uint8_t* moved = SlotRecordsToWrite(sp + d, s);
    for (int32_t i = 0; moved && i < s / 4; ++i) moved[-i] = savedKinds[i];
    return sp + k;
}

// pop.v.v of a real into a local without an index whose slot holds nothing to release, the
// common case: the value's bytes go to the slot. False (nothing done) for anything else.
bool PopRealToLocal(uint32_t word, uint8_t* sp, const uint8_t* operand, VMCallFrame* frame) {
    if (T1(word) != kVariable || T2(word) != kVariable || !(word & kOperandFollows) || Field16(word) != -7)
        return false;
    const uint32_t reference = Load<uint32_t>(operand);
    const int32_t id = static_cast<int32_t>(reference & 0x0FFFFFFF);
    if ((reference & 0xE0000000u) != 0xA0000000u || id < VARIABLE_SLOT_BASE || !IsValueCell(sp)) return false;
    ScriptValue value;
    std::memcpy(static_cast<void*>(&value), sp, sizeof value);
    if (value.Kind() != VALUE_REAL) return false;
    ScriptValue* slot = VM_LocalSlotToWrite(frame, id);
    if (!slot) return false;
    const uint32_t held = slot->Kind();
    if (held != VALUE_REAL && held != VALUE_UNDEFINED && held != VALUE_UNSET) return false;
    if (reference & (1u << 28)) value.flags &= ~2u;
    std::memcpy(static_cast<void*>(slot), &value, sizeof value);  // a real: no references on either side
    return true;
}

[[gnu::noinline]] uint8_t* PopGeneral(uint32_t word, uint8_t* sp, const uint8_t* operand, VMCallFrame* frame) {
    const uint32_t t1 = T1(word), t2 = T2(word);
    if (t1 == kImmediate) return Rotate(word, sp);
    if (t1 != kInt32 && t1 != kVariable) {
        VM_Fail(frame, "Pop :: Execution Error - Instruction malformed");
        return sp;
    }
    ScriptValue value;
    int32_t size = 0;
    bool deleting = false;
    if (t1 == kInt32) {
        if (!ValueOfCell(t2, sp, &value, &size)) {
            VM_Fail(frame, "Pop :: Execution Engine");
            return sp;
        }
        sp += size;
    }
    uint32_t reference = (word & kOperandFollows) ? Load<uint32_t>(operand) : 0x80000000u | (1u << 29);
    Reference r = DecodeReference(word, reference, sp);
    if (t1 == kVariable) {
        if (t2 == kDelete) {
            deleting = true;
        } else if (t2 == kUndefined) {
            value = ScriptValue::Undefined();
        } else if (!ValueOfCell(t2, sp, &value, &size)) {
            VM_Fail(frame, "Pop :: Execution Engine");
            r.Release();
            return sp;
        }
        sp += size;
    }
    if (deleting) {
        ScriptValue result = ScriptValue::Bool(false);
        if (r.instance == -7 && frame->locals) {
            ScriptValue* slot = frame->locals->FindSlot(r.id - VARIABLE_SLOT_BASE);
            result = ScriptValue::Bool(slot && slot->Kind() == VALUE_UNDEFINED);
        } else if (r.instance == -9 || r.instance == -10) {
            VM_DeleteThroughValue(&r.holder, r.instance == -10 ? &r.key : nullptr, ThroughRef(frame, r), &result);
        }
        r.Release();
        return PushValue(sp, result);
    }
    if (r.clearFlag) value.flags &= ~2u;
    if (value.Kind() == VALUE_UNSET && GC_IsEnabled()) {
        // A script exception, which a catch block may take; the execution goes on there.
        char text[1024];
        std::snprintf(text, sizeof text, "Attempting to set variable %s to an invalid value",
                      NameOf(frame, KindOfInstance(r.instance), r.id));
        JS_ThrowReferenceError(text);
        ScriptValue_Free(&value);
        r.Release();
        return sp;
    }
    g_ArrayIndexError.set = false;
    bool stored = WriteVariable(frame, r, &value);
    r.Release();
    if (g_VMUnwind.unwinding) {
        // A script exception was raised: the handler takes over from here.
    } else if (g_ArrayIndexError.set) {
        const ArrayIndexError& e = g_ArrayIndexError;
        VM_Fail(frame, "Pop :: Execution Error - Variable Index [%d,%d] out of range [%d,%d] - %d.%s(%d,%d)", e.row,
                e.column, e.rowCount, e.rowLength, r.instance, NameOf(frame, KindOfInstance(r.instance), r.id), r.id,
                r.arrayIndex);
    } else if (!stored) {
        VM_Fail(frame, "Pop :: Execution Error - Variable set failed %s - read only variable?",
                NameOf(frame, KindOfInstance(r.instance), r.id));
    }
    ScriptValue_Free(&value);
    return sp;
}

uint8_t* DoPop(uint32_t word, uint8_t* sp, const uint8_t* operand, VMCallFrame* frame) {
    if (PopRealToLocal(word, sp, operand, frame)) return sp + 16;
    return PopGeneral(word, sp, operand, frame);
}

uint8_t* DoPopNull(uint32_t word, uint8_t* sp, const uint8_t*, VMCallFrame* frame) {
    if (word >= 0xFF000000u) return VM_BreakHandler(word, sp, frame, true);
    switch (T1(word)) {
        case kDouble:
        case kInt64: return sp + 8;
        case kFloat:
        case kInt32:
        case kBool: return sp + 4;
        case kString: RefString_Release(Load<RefString*>(sp)); return sp + 8;
        case kVariable: {
            ScriptValue value = LoadValue(sp);
            // A script exception, which a catch block may take (the 16 bytes are popped first).
            if (value.Kind() == VALUE_UNSET) JS_ThrowReferenceError("DoPopNull : Could not find variable");
            ScriptValue_Free(&value);
            return sp + 16;
        }
        default: return sp;
    }
}

// A copy of a cell that owns its own references.
void CopyCell(uint32_t type, const uint8_t* from, uint8_t* to) {
    switch (type) {
        case kString: {
            RefString* record = Load<RefString*>(from);
            Store(to, record ? RefString_FromText(record->text) : static_cast<RefString*>(nullptr));
            return;
        }
        case kVariable: {
            ScriptValue source = LoadValue(from);
            ScriptValue copy = source;
            StoreValue(to, copy);
            ScriptValue_InitUnset(&copy);
            return;
        }
        default:
            // A copy of plain bytes, even of a reference's bytes, is plain data: it owns nothing.
            std::memcpy(to, from, static_cast<size_t>(CellSize(type)));
            MarkCell(to, CellSize(type), kSlotPlain);
    }
}

uint8_t* DoDup(uint32_t word, uint8_t* sp, const uint8_t*, VMCallFrame* frame) {
    uint32_t type = (word >> 16) & 0xFF;
    // Bit 15 selects the copy of one deeper cell; the swap form is marked by bits 8..14.
    if ((word >> 8) & 0x7F) {
        if (type != kVariable) {
            Error_Fatal("Argument type %d currently unhandled by DoDup swap mode", static_cast<int>(type));
            return sp;
        }
        int32_t a = static_cast<int32_t>(word & 0xF), b = static_cast<int32_t>((word >> 4) & 0xF);
        // The top b values move below the next a values; moving no values changes nothing (and
        // would hand the copies an empty buffer's null pointer).
        if (a == 0 || b == 0) return sp;
        size_t topBytes = 16 * static_cast<size_t>(b), nextBytes = 16 * static_cast<size_t>(a);
        std::vector<uint8_t> saved(sp, sp + topBytes);
        const uint8_t* records = SlotRecords(sp, static_cast<int32_t>(topBytes));
        std::vector<uint8_t> savedKinds(topBytes / 4);
        for (size_t i = 0; records && i < savedKinds.size(); ++i) savedKinds[i] = records[-static_cast<ptrdiff_t>(i)];
        std::memmove(sp, sp + topBytes, nextBytes);
        MoveSlotRecords(sp, sp + topBytes, static_cast<int32_t>(nextBytes));
        std::memcpy(sp + nextBytes, saved.data(), topBytes);
        uint8_t* moved = SlotRecordsToWrite(sp + nextBytes, static_cast<int32_t>(topBytes));
        for (size_t i = 0; moved && i < savedKinds.size(); ++i) moved[-static_cast<ptrdiff_t>(i)] = savedKinds[i];
        return sp;
    }
    if (type > kString) return sp;
    int32_t cell = CellSize(type);
    int32_t n = static_cast<int32_t>(word & 0x7FFF);
    if (word & 0x8000) {
        const uint8_t* source = sp + cell * n;
        sp = VM_EnsureStack(sp, frame);
        source = sp + cell * n;
        sp -= cell;
        CopyCell(type, source, sp);
        return sp;
    }
    int32_t count = n + 1;
    sp = VM_EnsureStackFor(sp, frame, static_cast<int64_t>(cell) * count);
    uint8_t* from = sp;
    sp -= cell * count;
    for (int32_t i = 0; i < count; ++i) CopyCell(type, from + cell * i, sp + cell * i);
    return sp;
}

}  // namespace

ScriptValue* VM_LocalSlot(VMCallFrame* frame, int32_t id) {
    // A call that has stored no local yet has no locals object: nothing is set.
    VLObjectBase* locals = frame->locals;
    return locals && id >= VARIABLE_SLOT_BASE ? locals->FindIndexedSlot(id - VARIABLE_SLOT_BASE) : nullptr;
}

ScriptValue* VM_ArgumentSlot(int32_t id) {
    // Ids from 0x100 up name an argument of an outer call.
    return id >= 0 && id < 0x100 && id < g_CurrentArgumentCount && g_CurrentArguments ? &g_CurrentArguments[id]
                                                                                      : nullptr;
}

ScriptValue* VM_OwnArguments(int32_t* count) {
    *count = g_CurrentArguments ? std::clamp(g_CurrentArgumentCount, 0, 0x100) : 0;
    return g_CurrentArguments;
}

bool VM_ReadBuiltin(int32_t id, ScriptValue* out) {
    *out = ScriptValue::Real(0);
    if (id < 0 || id >= Variable_BuiltinCount()) return false;
    // No instance: a per-instance getter reads nothing through it.
    Variable_BuiltinEntry(id).getter(nullptr, ARRAY_INDEX_NONE, out);
    return true;
}

bool VM_ReadSelfVariable(VMCallFrame* frame, int32_t id, ScriptValue* out) {
    ScriptValue_InitUnset(out);
    g_ArrayIndexError.set = false;
    Variable_TargetNotFound = 0;
    if (Variable_GetValue(frame->self, id, ARRAY_INDEX_NONE, out) && out->Kind() != VALUE_UNSET) return true;
    ScriptValue_Free(out);
    ScriptValue_InitUnset(out);
    return false;
}

ScriptValue* VM_LocalSlotToWrite(VMCallFrame* frame, int32_t id) {
    // The first store of a call makes its locals object.
    VLObjectBase* locals = id >= VARIABLE_SLOT_BASE ? VM_FrameLocals(frame) : nullptr;
    return locals ? locals->FindOrAllocIndexedSlot(id - VARIABLE_SLOT_BASE) : nullptr;
}

void VM_InstallStack(VMInstructionHandler* table) {
    table[0] = DoPush;
    table[1] = DoPushLocal;
    table[2] = DoPushGlobal;
    table[3] = DoPushBuiltin;
    table[4] = DoPushImmediate;
    table[5] = DoPop;
    table[6] = DoDup;
    table[30] = DoPopNull;
    table[31] = DoPopNull;
}
