#pragma once
// What the error reporter needs from subsystems that are built around it: the names it prints and
// the actions it takes. Each subsystem installs its own function when it starts; until then the
// defaults keep the reporter working on its own (unknown names, no input to clear, no error box:
// the report goes to the console). Event names are the reporter's own (Files/Base/EventNames.h).

struct ErrorForm;

// The bytecode frame that is running when an error is reported (code sent by the debugger).
struct InterpreterFrameInfo {
    const char* codeName = nullptr;      // the code unit's name
    bool hasLineTable = false;           // the fields below are valid only with a line table
    int line = 0;                        // source line of the frame's last program counter
    const char* functionName = nullptr;  // from a "#line" directive of the source, or null
    const char* sourceLine = nullptr;    // the text of that source line
};

struct ErrorHooks {
    // Names printed in the location text; a returned text must stay valid until the next call.
    const char* (*objectName)(int objectIndex);
    const char* (*roomName)(int roomIndex);
    const char* (*timelineName)(int timelineIndex);
    // Fills the running bytecode frame and returns true, or returns false when none runs.
    bool (*interpreterFrame)(InterpreterFrameInfo* out);

    // Clears all keyboard and mouse state, so keys held while a dialog was open do not stay down.
    // The input layer fills it; until then there is no input to clear.
    void (*clearInput)();
    // Ends the game at the end of the frame: pending room -400 and the quit message.
    void (*requestQuit)();
    // Shows the modal error form; returns 1 when the user chose Abort, 0 for Ignore.
    int (*showErrorForm)(const ErrorForm& form);
    bool (*debuggerConnected)();
    // Hands the error text to the debugger and waits in its pause until it resumes.
    void (*debuggerWaitWhilePaused)(const char* text);
    // True when this game was started from another game; a fatal error then returns to that game.
    bool (*isLaunchedGame)();
    // Ends the game through the game-end sequence, without an exit code.
    void (*endGame)();
};

extern ErrorHooks g_ErrorHooks;

// Puts every hook back to its default.
void ErrorHooks_Reset();
