#pragma once
// Secure map saves: a map's JSON text bound to the machine that wrote it. The saved form (a file,
// or bytes in a buffer) is an 80-character machine stamp of lower-case hexadecimal digits followed
// by the Base64 of the JSON text and its terminating zero byte. A load checks the stamp first and
// refuses a save made on another machine.
//
// The stamp is a keyed one-way digest (HMAC-SHA-1) of the machine id, so a save file never carries
// the id itself. The id is /etc/machine-id (or the D-Bus copy of it); without one, a random id is
// made once and kept in the save area.
//
// The saves are bound, not encrypted: anyone can read the JSON back out of the Base64.

#include <cstddef>
#include <cstdint>
#include <string>

class IBuffer;

constexpr size_t DS_SECURE_STAMP_LENGTH = 80;

// This machine's id, read once and kept.
const std::string& DsSecure_MachineId();
// Tests stand in another machine's id; null goes back to this machine's own.
void DsSecure_SetMachineIdOverride(const char* id);

// A new memory-manager text of the 80 stamp characters; the caller frees it with Mem_Free.
char* DsSecure_MachineStamp();
// True when the 80 characters at text are this machine's stamp.
bool DsSecure_CheckStamp(const char* text);

// The saved form of a map: the stamp and the Base64 of its JSON text ("{ }" for a missing map).
std::string DsSecure_Encode(int32_t mapIndex);
// A new map from a saved form, or -1 when it is shorter than the stamp, was stamped on another
// machine, or its JSON does not parse.
int32_t DsSecure_Decode(const void* data, size_t size);

// Whole files in the save area. A failed write prints its console line; the old file stays.
bool DsSecure_SaveFile(int32_t mapIndex, const char* name);
int32_t DsSecure_LoadFile(const char* name);

// The buffer table installs its lookup (null for an index that names no buffer).
using DsSecureBufferLookup = IBuffer* (*)(int32_t index);
void DsSecure_SetBufferLookup(DsSecureBufferLookup lookup);
// Writes the saved form at the buffer's position as one text value; the write's result. A missing
// buffer is the fatal "Illegal Buffer Index %d" and -1.
int DsSecure_SaveBuffer(int32_t mapIndex, int32_t bufferIndex);
// Reads a saved form from the buffer's position; -1 for a missing buffer or a refused form.
int32_t DsSecure_LoadBuffer(int32_t bufferIndex);
