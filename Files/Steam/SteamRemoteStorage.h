#pragma once
// Steam cloud files (the user's remote storage) and publishing a cloud file, with an optional
// preview, as a community Workshop item. Sharing and publishing run asynchronously; their outcomes
// are only logged.

#include <cstdint>
#include <string>

void Steam_RemoteStorage_Init();
void Steam_RemoteStorage_Shutdown();

// Forgets, writes and syncs a cloud file: true when written.
bool Steam_FileWrite(const char* cloudName, const void* data, int32_t size);
// Writes the bytes of a file of the save area or the game's bundle to the cloud.
bool Steam_FileWriteFromFile(const char* cloudName, const char* localName);
// The file's bytes; empty when it does not exist, is empty or cannot be read whole.
std::string Steam_FileRead(const char* cloudName);
// True when the share was started.
bool Steam_FileShare(const char* cloudName);
// True when the publish was started.
bool Steam_PublishWorkshopFile(const char* file, const char* preview, const char* title, const char* description);

void SteamRemoteStorage_Reset();
