/*
 * Defines the profiling switch and entries, both off at start.
 */
#include "Files/Base/ProfileMarkers.h"

bool g_ProfilingThisFrame = false;
ProfilerMarkers g_ProfilerMarkers = {nullptr, nullptr};
