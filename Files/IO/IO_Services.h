#pragma once
// What the input layer needs from other parts of the runner. Each entry has a working default so
// that the input layer runs on its own; start-up replaces them with the real services.

#include <cstdint>

#include "Files/Base/InputState.h"

// The record and g_InputServices stand in Files/Base/InputState.h; the defaults of its entries:
int64_t InputServices_Now();
void InputServices_Dpi(float* x, float* y);
void InputServices_WindowToGui(float matrix[16]);
bool InputServices_LookupConstant(const char* name, int* value);
bool InputServices_PumpMessages();
