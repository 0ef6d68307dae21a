#include "Files/Base/ProfileMarkers.h"

bool g_ProfilingThisFrame = false;
