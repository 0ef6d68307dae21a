#pragma once
// Loading the Steam client library by name at run time. Nothing links against it: the shared
// library "libsteam_api.so" is opened from the program's folder, then along the system's library
// path, and its entry points are found by name. Tests put an in-process library in its place (the
// test double in host/steam/testing); the caller cannot tell the two apart.

// Opens the library. False when it cannot be opened; *error is then the system's error number
// (0 when it gives none).
bool HostSteam_LoadLibrary(int* error);
// The entry point of that name, or null (*error as above).
void* HostSteam_FindFunction(const char* name, int* error);
// Closes the library when it is open.
void HostSteam_FreeLibrary();

// An in-process library: finds an entry point by name.
struct HostSteamLibrary {
    void* (*find)(const char* name);
};
// Every later load uses this library instead of the shared one; null goes back to the shared one.
void HostSteam_UseLibrary(const HostSteamLibrary* library);
