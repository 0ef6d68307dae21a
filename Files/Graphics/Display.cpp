/*
 * Holds the shared display mode, 3 until something assigns it.
 */
#include "Files/Graphics/Display.h"

int g_GameDisplayMode = 3;
