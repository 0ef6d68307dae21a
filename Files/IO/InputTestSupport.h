#pragma once
// Helpers for the input tests: a fresh input state, window messages, and one frame's update.

#include "Files/Graphics/Window/Window.h"
#include "Files/IO/IO_Input.h"
#include "Files/IO/IO_Record.h"
#include "Files/IO/IO_Services.h"
#include "host/window/Window.h"

inline void ResetInput() {
    IO_End();
    g_Input = InputState{};
    g_PendingInput = PendingInput{};
    g_PendingInput.firstUse = true;
    g_KeyboardStringLength = 0;
    g_InputServices = InputServices{};
    g_Window = WindowState{};
    g_WindowSettings = WindowSettings{};
    IO_SetRecordFileName(nullptr);
    HostWindow_DiscardMessages();
    IO_Init();
    IO_InstallWindowInput();  // the window's messages reach the input state, as after start-up
    // The first frame update copies the current state over the pending one; run it so that the
    // messages a test sends are kept.
    IO_Update();
}

inline void Send(const HostMessage& m) { Window_Proc(m); }

inline void Key(int vk, bool down, bool extended = false, bool repeat = false) {
    HostMessage m;
    m.kind = down ? HostMessageKind::KeyDown : HostMessageKind::KeyUp;
    m.key = vk;
    m.extended = extended;
    m.repeat = repeat;
    Send(m);
}

inline void Char(uint16_t unit) {
    HostMessage m;
    m.kind = HostMessageKind::Char;
    m.unit = unit;
    Send(m);
}

inline void Mouse(HostMessageKind kind, int button, int x, int y) {
    HostMessage m;
    m.kind = kind;
    m.button = button;
    m.x = x;
    m.y = y;
    Send(m);
}

// One main-loop turn as the frame sees it: the touch table copy, then the frame's input update.
inline void Frame() {
    IO_CopyTouchTable();
    IO_Update();
}
