#pragma once
// Native shared libraries that a game ships beside its data file: loading one, finding its exported
// functions by their plain names, and calling them through one table of typed call shapes.

#include <cstdint>
#include <string>

// Loads the library at `path` (RTLD_NOW, local symbols) with the current folder switched to the
// library's folder for the duration of the load, so that what the library opens relative to it is
// found there; the folder is restored afterwards. Null on failure, with a system error code in
// *errorCode and the loader's explanation in *reason.
void* HostLibrary_Open(const std::string& path, int* errorCode, std::string* reason);
// The address exported under `name`, or null.
void* HostLibrary_Symbol(void* library, const char* name);
void HostLibrary_Close(void* library);
bool HostLibrary_FileExists(const std::string& path);

// The call shapes: up to 4 arguments, each a real or a text, or 5 to 16 reals; the result is a
// real or a text. Bit i of `textMask` marks argument i as a text.
constexpr int kHostCallMaxArguments = 16;
constexpr int kHostCallMaxMixedArguments = 4;
struct HostCallArguments {
    double reals[kHostCallMaxArguments] = {};
    const char* texts[kHostCallMaxArguments] = {};
};
struct HostCallResult {
    double real = 0;
    const char* text = nullptr;
};
// False (nothing called) when no shape fits: more than 16 arguments, or texts among more than 4.
bool HostLibrary_Call(void* entry, int argumentCount, uint32_t textMask, bool textResult,
                      const HostCallArguments& arguments, HostCallResult* result);
