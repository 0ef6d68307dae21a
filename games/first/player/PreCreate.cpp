// The pre-create events of every object: each performs its parent's pre-create, and none has
// variable definitions of its own.
#include "Files/Object/EventDispatch.h"
#include "games/first/GameCode.h"

// event_inherited();
#define FIRST_PRECREATE_OF(object)                                              \
    void zsl_Object_##object##_PreCreate_0(CInstance* self, CInstance* other) { \
        DebugFrameGuard frame("zsl_Object_" #object "_PreCreate_0");            \
        frame.SetLine(1);                                                       \
        ZSL_event_inherited(self, other);                                       \
    }
#include "games/first/player/PreCreateObjects.def"
