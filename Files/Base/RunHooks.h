#pragma once
// The state of one game life that the program entry, start-up and the frame loop share, and the
// hook through which the game loading below start-up reaches start-up's registration of the
// built-ins. Plain data, so that every area may read it.

#include <cstdint>

struct RunState {
    bool running = false;       // the main loop runs while this is set
    bool restart = false;       // another game life follows this one
    bool quitReceived = false;  // the message pump met the quit message
    bool waitingForDebugger = false;
    int32_t pendingRoom = -1;  // -1 none, a room index, -100 end, -200 restart, -400 quit
    int32_t roomFrameCounter = 0;
    int32_t headerWindowWidth = -1, headerWindowHeight = -1;
    int64_t startWallTime = 0;  // seconds since 1970 when the game was loaded
};

extern RunState g_RunState;

// Steps that start-up owns and the areas below it call.
struct RunHooks {
    // Registers every built-in function group, once the game's header is read. The default is the
    // runner's own registration.
    void (*registerBuiltins)();
};

extern RunHooks g_RunHooks;
