#pragma once
// What the input layer needs from other parts of the runner. Each entry has a working default so
// that the input layer runs on its own; start-up replaces them with the real services.

#include <cstdint>

#include "Files/Base/InputState.h"

// The record and g_InputServices stand in Files/Base/InputState.h; the defaults of its entries:
void InputServices_WindowToGui(float matrix[16]);
bool InputServices_PumpMessages();

// The runner clock in microseconds.
int64_t InputServices_Now();
// Pixels per inch of the display (96 where the display does not say).
void InputServices_Dpi(float* x, float* y);
// A named constant by name, case-insensitive: the runner's constant table, else the input layer's
// own vk_ and mb_ names (a game without the table still has them).
bool InputServices_LookupConstant(const char* name, int* value);
