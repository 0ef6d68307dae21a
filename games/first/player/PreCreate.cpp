// The pre-create events of the player's objects and of the game's start: each performs its
// parent's pre-create, and none has variable definitions of its own.
#include "Files/Object/EventDispatch.h"
#include "games/first/GameCode.h"

// event_inherited();
#define FIRST_PRECREATE(object)                                                 \
    void zsl_Object_##object##_PreCreate_0(CInstance* self, CInstance* other) { \
        DebugFrameGuard frame("zsl_Object_" #object "_PreCreate_0");            \
        frame.SetLine(1);                                                       \
        ZSL_event_inherited(self, other);                                       \
    }
#define FIRST_PRECREATE_OF(object) FIRST_PRECREATE(object)
#include "games/first/player/PreCreateObjects.def"
