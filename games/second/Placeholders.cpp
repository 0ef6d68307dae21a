// The placeholder bodies (Placeholders.def) and the list of their names, which a test prints so
// that what is left to write is always in view.
#include "games/second/GameCode.h"

namespace secondgame {

#define GAME2_PLACEHOLDER_SCRIPT(name)                                                   \
    ScriptValue* name(CInstance*, CInstance*, ScriptValue* result, int, ScriptValue**) { \
        DebugFrameGuard frame(#name);                                                    \
        *result = Real(0);                                                               \
        return result;                                                                   \
    }
#define GAME2_PLACEHOLDER(name) \
    void name(CInstance*, CInstance*) { DebugFrameGuard frame(#name); }
#include "games/second/Placeholders.def"

namespace {
// Ends with a null, so that the list may be empty.
const char* const kPlaceholders[] = {
#define GAME2_PLACEHOLDER_SCRIPT(name) #name,
#define GAME2_PLACEHOLDER(name) #name,
#include "games/second/Placeholders.def"
    nullptr};
}  // namespace

int32_t CountPlaceholders() { return static_cast<int32_t>(sizeof kPlaceholders / sizeof kPlaceholders[0]) - 1; }
const char* PlaceholderName(int32_t i) { return kPlaceholders[i]; }

}  // namespace secondgame
