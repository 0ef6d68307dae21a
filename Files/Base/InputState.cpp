/*
 * Defines the shared input records; static storage starts g_Input zeroed.
 */
#include "Files/Base/InputState.h"

InputState g_Input;
InputServices g_InputServices;
