/*
 * Holds the older model's background lookup, null until one is installed.
 */
#include "Files/Graphics/BackgroundImage.h"

const IBackgroundImage* (*g_LegacyBackgroundLookup)(int index) = nullptr;
