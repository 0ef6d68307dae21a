#pragma once
// What the input layer needs from other parts of the runner. Each entry has a working default so
// that the input layer runs on its own; start-up replaces them with the real services.

#include <cstdint>

struct InputServices {
    // The game data file's newer-engine-model flag (set by the loader).
    bool newerModel = false;
    // The runner clock in microseconds; defaults to a monotonic clock.
    int64_t (*clock)() = nullptr;
    // Pixels per inch of the display; defaults to the host display's values.
    void (*dpi)(float* x, float* y) = nullptr;
    // The window-to-GUI display transform (4x4, row vectors); defaults to identity.
    void (*windowToGui)(float matrix[16]) = nullptr;
    // Named-constant lookup by name, case-insensitive; defaults to the runner's own vk_ and mb_ names.
    bool (*lookupConstant)(const char* name, int* value) = nullptr;
    // Pumps window messages (keyboard_wait, io_clear ...); true when the quit message arrived.
    // Defaults to the window's own pump.
    bool (*pumpMessages)() = nullptr;
    // Polls the gamepads once per frame; nothing by default.
    void (*pollGamepads)() = nullptr;
};

extern InputServices g_InputServices;

int64_t InputServices_Now();
void InputServices_Dpi(float* x, float* y);
void InputServices_WindowToGui(float matrix[16]);
bool InputServices_LookupConstant(const char* name, int* value);
bool InputServices_PumpMessages();
