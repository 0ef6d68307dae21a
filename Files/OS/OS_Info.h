#pragma once
// What scripts may learn of the machine and its user: language and region of the user's locale,
// the display's pixels per inch, the network, the system's version, the machine id and the graphics
// adapter. The built-ins that expose them belong to the platform group.

#include <cstdint>
#include <string>

// The two-letter (or longer) language code of the user's locale (LC_ALL, LC_MESSAGES, else LANG),
// when it is one the runner knows; "--" otherwise (the C locale, an unknown language).
const char* OS_GetLanguage();
// The locale's territory ("DK" for da_DK.UTF-8); "--" when the locale names none.
std::string OS_GetRegion();
double OS_GetDpiX();
double OS_GetDpiY();
bool OS_IsNetworkConnected();
// The kernel's release as major × 65536 + minor; -1 when it cannot be read.
double OS_GetVersion();
int32_t OS_GetCpuDetails();  // 0: no details on this platform
int32_t OS_GetDevice();      // -1: no device type on this platform
// The machine id scripts see: the system's id hashed with the game's name and laid out as a
// machine GUID (8-4-4-4-12 lower-case hexadecimal digits), so that games cannot match players across
// each other and the id itself never leaves the machine; "NOT SUPPORTED" without one.
std::string OS_GetMachineId();
std::string OS_MachineGuid(const std::string& machineId, const std::string& gameName);
// A new ds_map describing the graphics adapter; its index.
int32_t OS_GetInfo();
// The environment variable's value; false when it is not set.
bool OS_GetEnvironmentVariable(const char* name, std::string& out);
