// The pre-create events of the triggers and the walk-through scenery: each performs its parent's.
#include "Files/Object/EventDispatch.h"
#include "games/first/GameCode.h"

#define FIRST_PRECREATE_OF(object)                                              \
    void zsl_Object_##object##_PreCreate_0(CInstance* self, CInstance* other) { \
        DebugFrameGuard frame("zsl_Object_" #object "_PreCreate_0");            \
        frame.SetLine(1);                                                       \
        ZSL_event_inherited(self, other);                                       \
    }
#include "games/first/world/TriggerPreCreate.def"
