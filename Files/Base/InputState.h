#pragma once
// The input area's plain records that the window's mapping code reads as well: the keyboard and
// mouse state scripts see, and the input layer's services. The input area (Files/IO) updates
// g_Input and fills g_InputServices; both are defined here, so that any floor may use them.

#include <cstdint>

constexpr int kIOKeyCount = 256;
constexpr int kIODeviceCount = 10;
constexpr int kIOButtonCount = 3;
constexpr int kIOTouchCount = 128;
constexpr int kIOStringCapacity = 1025;  // 1024 characters and the terminator
constexpr int kIOStringRestart = 1023;   // typing at this length starts the string afresh

struct InputState {
    int32_t lastChar;
    int32_t lastKey;
    uint32_t keyboardString[kIOStringCapacity];
    int32_t currentKey;
    uint8_t keyDown[kIOKeyCount];
    uint8_t keyReleased[kIOKeyCount];
    uint8_t keyPressed[kIOKeyCount];
    int32_t lastButton[kIODeviceCount];
    int32_t button[kIODeviceCount];
    uint8_t buttonDown[kIODeviceCount][kIOButtonCount];
    uint8_t buttonReleased[kIODeviceCount][kIOButtonCount];
    uint8_t buttonPressed[kIODeviceCount][kIOButtonCount];
    uint8_t wheelUp[kIODeviceCount];
    uint8_t wheelDown[kIODeviceCount];
    int32_t cursorScreen[2];
    int32_t mouseX, mouseY;
    int32_t deviceX[kIODeviceCount], deviceY[kIODeviceCount];
    bool recording, playback;
    int32_t keyMap[kIOKeyCount];
    int32_t frameCounter;
};
extern InputState g_Input;

// What the input layer needs from other parts of the runner. Each entry has a working default so
// that the input layer runs on its own; start-up replaces them with the real services.
struct InputServices {
    // The game data file's newer-engine-model flag (set by the loader).
    bool newerModel = false;
    // The window-to-GUI display transform (4x4, row vectors); defaults to identity.
    void (*windowToGui)(float matrix[16]) = nullptr;
    // Pumps window messages (keyboard_wait, io_clear ...); true when the quit message arrived.
    // Defaults to the window's own pump.
    bool (*pumpMessages)() = nullptr;
};

extern InputServices g_InputServices;
