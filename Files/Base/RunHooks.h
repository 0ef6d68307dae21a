#pragma once
// The state of one game life that the program entry, start-up and the frame loop share, and the
// hooks through which the areas below start-up (the frame loop, the objects) plug their steps into
// start-up, the main loop and shutdown. Every hook has a default that lets the shell run on its
// own. Plain data, so that every area may fill its own hooks.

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

// Steps owned by other subsystems. A null step is skipped; a preparation step returns false to
// fail the preparation with its message.
struct RunHooks {
    // One turn of the frame loop (waits for the frame's slot, runs the frame body, acts on the
    // pending room code). The default waits one sixtieth of a second.
    void (*runFrame)();
    // Registers every built-in function group, once the game's header is read. The default is the
    // runner's own registration.
    void (*registerBuiltins)();
};

extern RunHooks g_RunHooks;
