#include "Files/Base/RunHooks.h"

// Defined with their declaration, so that any floor may use them; start-up (Files/Runner) puts
// the hooks' defaults in place.
RunState g_RunState;
RunHooks g_RunHooks;
