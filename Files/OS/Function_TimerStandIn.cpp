// get_timer: microseconds of the runner's monotonic clock since start-up.
#include "Files/Code/BuiltinResult.h"
#include "Files/Code/Code_Function.h"
#include "Platform/Timing.h"

extern const BuiltinTable TimerStandIn_Builtins;

namespace {

void F_GetTimer(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    Result_SetReal(result, static_cast<double>(Timing_Time()));
}

constexpr BuiltinRow kTimerBuiltins[] = {
    {"get_timer", F_GetTimer, 0},
};

}  // namespace

const BuiltinTable TimerStandIn_Builtins = kTimerBuiltins;
