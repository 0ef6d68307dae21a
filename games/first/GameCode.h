#pragma once
// What the first game's compiled functions share: the indices of its objects, slot constants of
// its variables, the entries its link record binds, and the helpers compiled code uses. Every
// function is written in the shape the ahead-of-time compiler emits: a debug frame, one line mark
// per statement, game variables by slot, built-ins by registry index.

#include <cstdint>
#include <initializer_list>

#include "Files/Code/Code_Variable.h"
#include "Files/Code/CompiledInterface.h"
#include "Files/Code/DebugStack.h"
#include "Files/Code/GameLink.h"
#include "Files/Code/ObjectBase.h"
#include "Files/Code/ScriptValue.h"
#include "Files/Code/ValueCompare.h"
#include "Files/Code/ValueConvert.h"
#include "Files/Object/Instance.h"

namespace firstgame {

// Objects by their index in the data file (obj::velmari is 0).
namespace obj {
#define FIRST_OBJECT(name, sprite, mask, parent, depth, flags) name,
enum Object : int32_t {
#include "games/first/FirstGame.def"
    kObjectCount
};
}  // namespace obj

#define FIRST_VARIABLE(name) VAR_##name,
enum GameVariable : int32_t {
#include "games/first/FirstGame.def"
    kGameVariableCount
};
#define FIRST_BUILTIN_VARIABLE(name) BV_##name,
enum BuiltinVariable : int32_t {
#include "games/first/FirstGame.def"
    kBuiltinVariableCount
};
#define FIRST_BUILTIN(name) FN_##name,
enum Builtin : int32_t {
#include "games/first/FirstGame.def"
    kBuiltinCount
};

// Object flags the manifest gives.
constexpr int kVisible = 1, kPersistent = 2, kPhysics = 4;

// Key codes the game reads (virtual-key numbers).
constexpr double vk_enter = 13, vk_escape = 27, vk_up = 38, vk_down = 40;
// Colours as 0xBBGGRR.
constexpr double c_black = 0, c_grey = 8421504, c_white = 16777215;
// Targets of variable access besides object indices.
constexpr int32_t kSelf = -1;
// The array index that means "no index".
constexpr int32_t kNoIndex = static_cast<int32_t>(0x80000000u);

// The entries the binder fills (FirstGameLink.cpp).
extern CompiledVariableEntry g_builtinVariableEntries[kBuiltinVariableCount];
extern CompiledBuiltinEntry g_builtinEntries[kBuiltinCount];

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
inline ScriptValue& Slot(VLObjectBase* owner, GameVariable slot) { return *owner->GetVarSlot(slot); }
inline ScriptValue& Global(GameVariable slot) { return *g_GlobalObject->GetVarSlot(slot); }

// Built-in variables of self, and of the instances a target denotes (fatal when none).
ScriptValue GetBuiltin(CInstance* self, BuiltinVariable variable);
void SetBuiltin(CInstance* self, BuiltinVariable variable, const ScriptValue& value);
ScriptValue GetBuiltinOf(int32_t target, BuiltinVariable variable);
void SetBuiltinOn(int32_t target, BuiltinVariable variable, const ScriptValue& value);
// Game variables of another target: the first instance's, or written on all (no error when none).
ScriptValue GetSlotOf(int32_t target, GameVariable slot);
void SetSlotOn(int32_t target, GameVariable slot, const ScriptValue& value);

// A built-in function through its registry index; the result is written into *result.
ScriptValue* Call(CInstance* self, CInstance* other, Builtin function, ScriptValue* result,
                  std::initializer_list<ScriptValue*> args = {});

// The runner's comparisons: == within the math epsilon, truth as a real above 0.5.
bool Equal(const ScriptValue& a, const ScriptValue& b);
bool Less(const ScriptValue& a, const ScriptValue& b);
inline bool Truth(const ScriptValue& value) { return ScriptValue_ToReal(value) > 0.5; }

// The camera a camera id of the game's code stands for. The code names its main camera 0
// (`global.camera`, and the literal 0 of the effects and fades): the camera its rooms are seen
// through, which `cameraCreate` makes first at game start and keeps in `global.cam`. The runner
// numbers its cameras from its own default camera (0, which shows whatever is being drawn: the
// window, a surface) and the rooms' view cameras, so the game's 0 is read as `global.cam`; any other
// id is the camera of that id.
ScriptValue GameCamera(const ScriptValue& camera);

}  // namespace firstgame

// Every record's compiled function.
#define FIRST_BODY_SCRIPT(name) \
    ScriptValue* name(CInstance* self, CInstance* other, ScriptValue* result, int argc, ScriptValue** args);
#define FIRST_BODY_CODE(name) void name(CInstance* self, CInstance* other);
#include "games/first/Bodies.def"

// The first game's link filler, which its program passes to the runner.
CompiledGameLink* FirstGame_FillLinkRecord(CompiledGameLink* link);
