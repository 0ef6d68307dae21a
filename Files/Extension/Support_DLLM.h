#pragma once
// Functions of native libraries that a game ships: the table of defined functions (a library is
// loaded once and a symbol found by its plain name; the id returned names the function from then
// on), calls with script values converted to native arguments and back, and freeing a library.
// Scripts reach it through the external_* built-ins, extension packages through their binding.
//
// A declared "name.dll" is looked for only in the game's own folder, as "libname.so" and then
// "name.so"; a name ending in ".so" is taken as given. Nothing is ever loaded from the save area,
// where downloads and other programs can place files.

#include <cstdint>
#include <string>

struct ScriptValue;

constexpr int32_t kDllMaxArguments = 16;
constexpr int32_t kDllMaxMixedArguments = 4;

// Defines a function; its id (0 up), or -1 with the reason printed. `argumentTypes` holds one flag
// per argument, 1 for a string. The convention is accepted and not used: there is one here.
int32_t DLL_Define(const char* dllName, const char* symbol, int32_t convention, int32_t argumentCount,
                   const int32_t* argumentTypes, bool stringResult);
// Calls a defined function. The result is always set: real 0 when no call happens (unknown id,
// a count other than the defined one, a freed library, or calls switched off by -ext).
void DLL_Call(int32_t id, int32_t argumentCount, const ScriptValue* arguments, ScriptValue* result);
// Frees the library loaded from exactly this resolved path.
void DLL_Free(const char* path);

// The path a declared library name resolves to in the game's folder (the first candidate that
// exists, else the first candidate); empty when the name leads outside that folder.
std::string DLL_ResolvePath(const char* dllName);

// The number of defined functions, and the library handle one of them uses (tests).
int32_t DLL_Count();
void* DLL_Handle(int32_t id);

// Forgets every definition and closes the libraries (a fresh program's table).
void DLL_Reset();

// The entry points handed to a "RegisterCallbacks" symbol, in this order, as a native library
// sees them.
extern "C" {
using DllPostEvent = void (*)(int32_t map, int32_t eventNumber);
// count, then count triples (const char* key, double real, const char* text or null).
using DllCreateMapWithPairs = int32_t (*)(int32_t count, ...);
using DllMapAddReal = int32_t (*)(int32_t map, const char* key, double value);
using DllMapAddString = int32_t (*)(int32_t map, const char* key, const char* value);
using DllRegisterCallbacks = void (*)(DllPostEvent, DllCreateMapWithPairs, DllMapAddReal, DllMapAddString);
}
