/*
 * Holds the shared error location and restores its defaults on reset.
 */
#include "Files/Base/ErrorLocation.h"

ErrorLocation g_ErrorLocation;

void ErrorLocation_Reset() { g_ErrorLocation = ErrorLocation{}; }
