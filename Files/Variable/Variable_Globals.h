#pragma once
// Script globals: the slots of the global object, read and written for the interpreter and the
// reflection built-ins, the scope chain of the object model, the per-global flag bytes, and the
// globals piece of a saved game.

#include <cstdint>

class VLObjectBase;
struct ScriptValue;

// The flag array becomes 10000 zero bytes (game preparation).
void Variable_InitGlobalFlags();
void Variable_FreeGlobalFlags();
uint8_t Variable_GlobalFlag(int32_t id);
int32_t Variable_GlobalFlagCount();

// The number of global slots, set by the link step.
extern int32_t g_GlobalCount;

bool Variable_GlobalGet(int32_t id, int32_t arrayIndex, ScriptValue* out);
void Variable_GlobalSet(int32_t id, int32_t arrayIndex, const ScriptValue* value);
bool Variable_ScopeGet(int32_t id, int32_t arrayIndex, ScriptValue* out);
void Variable_ScopeSet(int32_t id, int32_t arrayIndex, const ScriptValue* value);
bool Variable_ScopeDelete(int32_t id, int32_t arrayIndex);

// The typed items of a saved game; the saved-game container adapts its buffer to this.
class SaveStream {
public:
    virtual ~SaveStream() = default;
    virtual void WriteInt32(int32_t value) = 0;
    virtual void WriteValue(const ScriptValue& value) = 0;
    // False when the stream holds no further item of that type.
    virtual bool ReadInt32(int32_t* value) = 0;
    virtual bool ReadValue(ScriptValue* value) = 0;
    // Bytes left to read.
    virtual int64_t Remaining() const = 0;
};

void Variable_SaveGlobals(SaveStream& stream);
// Reads what Variable_SaveGlobals wrote. A count that differs from this game's raises
// "Save game format has changed"; a piece that runs short or claims more flags than it holds is
// refused (false) before any global changes.
bool Variable_LoadGlobals(SaveStream& stream);
