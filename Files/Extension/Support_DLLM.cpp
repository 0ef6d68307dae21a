/*
 * Keeps one table of functions found in native libraries, where an id is an index into that table.
 * DLL_Define resolves the name to a path inside the game's folder, reuses the module of an earlier
 * record with that path or opens the library, looks up the symbol and appends a record. DLL_Call
 * then converts script values to parallel number and text arrays and goes through the stored entry
 * point. Records of one library share its module handle, so DLL_Free and DLL_Reset close it once
 * and not per record.
 */
#include "Files/Extension/Support_DLLM.h"

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstring>
#include <memory>
#include <vector>

#include "Files/Base/Console.h"
#include "Files/Code/ScriptValue.h"
#include "Files/DataStructures/DsMap.h"
#include "Files/File/FilePath.h"
#include "Files/File/LoadSave.h"
#include "Files/IO/AsyncEvents.h"
#include "Files/Base/CommandLineSettings.h"
#include "host/os/SharedLibrary.h"

namespace {

struct DLL_Function {
    std::string path;  // the resolved path the library was loaded from
    // Shared by the records of one path and null once the library is freed. The entry pointer
    // below is not cleared then, so test this before using it.
    void* module = nullptr;
    std::string symbol;
    void* entry = nullptr;
    int32_t argumentCount = 0;
    int32_t argumentTypes[kDllMaxArguments] = {};
    int32_t resultType = 0;  // 1: string
};

// Records are never removed: an id names its function for the life of the process.
std::vector<std::unique_ptr<DLL_Function>>& Table() {
    // Allocated once and never deleted, so no destructor runs at exit and the table stays usable
    // by late shutdown code.
    static auto* table = new std::vector<std::unique_ptr<DLL_Function>>();
    return *table;
}

bool EndsWith(const std::string& text, const char* tail, bool anyCase) {
    const size_t n = std::strlen(tail);
    if (text.size() < n) return false;
    for (size_t i = 0; i < n; ++i) {
        char a = text[text.size() - n + i];
        char b = tail[i];
        if (anyCase) {
            // tolower is undefined for negative values other than EOF, and char may be signed,
            // hence the casts.
            a = static_cast<char>(std::tolower(static_cast<unsigned char>(a)));
            b = static_cast<char>(std::tolower(static_cast<unsigned char>(b)));
        }
        if (a != b) return false;
    }
    return true;
}

// The file names a declared library may have here, in the order they are tried.
std::vector<std::string> Candidates(const std::string& declared) {
    const std::string name = FilePath::ToSlashes(declared);
    if (EndsWith(name, ".so", false)) return {name};
    // "sub/Foo.DLL" loses its ending and is split after the last slash, so that "lib" goes before
    // the file name and not the folder: sub/libFoo.so, then sub/Foo.so.
    std::string base = EndsWith(name, ".dll", true) ? name.substr(0, name.size() - 4) : name;
    const size_t slash = base.find_last_of('/');
    const std::string folder = slash == std::string::npos ? std::string() : base.substr(0, slash + 1);
    const std::string file = slash == std::string::npos ? base : base.substr(slash + 1);
    return {folder + "lib" + file + ".so", folder + file + ".so"};
}

// The runtime's entry points as a native library calls them.
extern "C" void DllEntry_PostEvent(int32_t map, int32_t eventNumber) { Async_PostEvent(map, eventNumber); }

extern "C" int32_t DllEntry_CreateMapWithPairs(int32_t count, ...) {
    // A zero or negative count gives an empty vector, so the loop reads no variadic argument.
    std::vector<DsMapPair> pairs(count > 0 ? static_cast<size_t>(count) : 0);
    va_list list;
    va_start(list, count);
    for (DsMapPair& pair : pairs) {
        pair.key = va_arg(list, const char*);
        pair.real = va_arg(list, double);
        pair.text = va_arg(list, const char*);
    }
    va_end(list);
    return DsMap_CreateWithPairs(static_cast<int32_t>(pairs.size()), pairs.data());
}

extern "C" int32_t DllEntry_MapAddReal(int32_t map, const char* key, double value) {
    return DsMap_AddReal(map, key, value) ? 1 : 0;
}

extern "C" int32_t DllEntry_MapAddString(int32_t map, const char* key, const char* value) {
    return DsMap_AddString(map, key, value) ? 1 : 0;
}

}  // namespace

std::string DLL_ResolvePath(const char* dllName) {
    if (!dllName || !*dllName) return {};
    const std::string& game = LoadSave_GetGameDirectory();
    std::string first;
    for (const std::string& candidate : Candidates(dllName)) {
        const std::string full = FilePath::Normalise(candidate, game);
        // This comes before the file test, so a path outside the folder is not even probed for
        // existence.
        if (!FilePath::IsWithin(full, game)) return {};
        if (first.empty()) first = full;
        if (HostLibrary_FileExists(full)) return full;
    }
    return first;
}

int32_t DLL_Define(const char* dllName, const char* symbol, int32_t, int32_t argumentCount,
                   const int32_t* argumentTypes, bool stringResult) {
    const char* name = symbol ? symbol : "";
    if (argumentCount > kDllMaxArguments) {
        ReleaseConsole->Output("ERROR :: DLL_Define :: function %s has too many parameters (limit 16) - has %d\n", name,
                               argumentCount);
        return -1;
    }
    if (argumentCount < 0) argumentCount = 0;
    // Beyond 4 arguments a single string flag refuses the whole definition: 5 numbers pass, 4
    // numbers and a string do not.
    if (argumentCount > kDllMaxMixedArguments) {
        for (int32_t i = 0; i < argumentCount; ++i) {
            if (argumentTypes[i] != 0) {
                ReleaseConsole->Output(
                    "ERROR :: DLL_Define :: function %s has more than 4 parameters and they are not all numbers\n",
                    name);
                return -1;
            }
        }
    }

    const std::string path = DLL_ResolvePath(dllName);
    auto& table = Table();
    void* module = nullptr;
    // The last definition from the same path tells whether the library is loaded (it may have
    // been freed since).
    for (const auto& record : table) {
        // No break, since the newest record decides. If ids 0 and 1 were freed and id 2 loaded the
        // library again, the loop ends with the module of id 2, while ids 0 and 1 stay dead.
        if (record->path == path) module = record->module;
    }
    if (!module) {
        int error = 0;
        std::string reason;
        // A name that leads outside the game's folder is never loaded.
        module = path.empty() ? nullptr : HostLibrary_Open(path, &error, &reason);
        if (!module) {
            // For an empty path no open was tried and error is still 0, so 2 is printed instead.
            ReleaseConsole->Output("LoadLibraryA failed with error code %d\n", path.empty() ? 2 : error);
            if (!reason.empty()) DebugConsole->Output("%s\n", reason.c_str());
            return -1;
        }
    }

    auto record = std::make_unique<DLL_Function>();
    record->path = path;
    record->module = module;
    record->symbol = name;
    record->entry = HostLibrary_Symbol(module, name);
    if (!record->entry) return -1;
    record->argumentCount = argumentCount;
    for (int32_t i = 0; i < argumentCount; ++i) record->argumentTypes[i] = argumentTypes[i] == 1 ? 1 : 0;
    record->resultType = stringResult ? 1 : 0;
    void* entry = record->entry;
    table.push_back(std::move(record));
    const int32_t id = static_cast<int32_t>(table.size()) - 1;

    // Matches the text anywhere in the symbol and calls the function at once, so the library holds
    // its callbacks before the caller even has the id.
    if (std::strstr(name, "RegisterCallbacks")) {
        reinterpret_cast<DllRegisterCallbacks>(entry)(DllEntry_PostEvent, DllEntry_CreateMapWithPairs,
                                                      DllEntry_MapAddReal, DllEntry_MapAddString);
    }
    return id;
}

void DLL_Call(int32_t id, int32_t argumentCount, const ScriptValue* arguments, ScriptValue* result) {
    // The result becomes real 0 before the checks, so each early return leaves a valid value and a
    // numeric answer only has to fill in the number.
    ScriptValue_Free(result);
    *result = ScriptValue::Real(0);
    auto& table = Table();
    if (id < 0 || id >= static_cast<int32_t>(table.size())) return;
    const DLL_Function& f = *table[static_cast<size_t>(id)];
    // A freed record still has its old entry address; the null module keeps the call from jumping
    // into unloaded code.
    if (argumentCount != f.argumentCount || !f.module) return;

    HostCallArguments native;
    uint32_t textMask = 0;
    for (int32_t i = 0; i < argumentCount; ++i) {
        const ScriptValue& v = arguments[i];
        switch (v.Kind()) {
            case VALUE_REAL:
            case VALUE_BOOL: native.reals[i] = v.real; break;
            case VALUE_INT32: native.reals[i] = v.v32; break;
            case VALUE_INT64: native.reals[i] = static_cast<double>(v.v64); break;
            default: native.reals[i] = 0; break;
        }
        if (v.Kind() == VALUE_STRING)
            native.texts[i] = ScriptValue_GetCString(&v);
        else if (v.Kind() == VALUE_PTR)
            native.texts[i] = static_cast<const char*>(v.ptr);
        // Bit i marks argument i as text, by the defined type and not the value passed: flags 0,
        // 1, 1 give 2 + 4 = 6. With at most 16 arguments the shift stays inside 32 bits.
        if (f.argumentTypes[i] == 1) textMask |= 1u << i;
    }
    if (g_CommandLine.extensionTrace) return;

    HostCallResult answer;
    if (!HostLibrary_Call(f.entry, argumentCount, textMask, f.resultType == 1, native, &answer)) return;
    if (f.resultType == 1)
        ScriptValue_SetString(result, answer.text);
    else
        result->real = answer.real;
}

void DLL_Free(const char* path) {
    if (!path) return;
    bool unloaded = false;
    for (auto& record : Table()) {
        if (record->path != path || !record->module) continue;
        // The first match closes the shared handle; later matches are only marked as freed, since
        // closing again would release it twice.
        if (!unloaded) HostLibrary_Close(record->module);
        unloaded = true;
        record->module = nullptr;
    }
}

int32_t DLL_Count() { return static_cast<int32_t>(Table().size()); }

void* DLL_Handle(int32_t id) {
    auto& table = Table();
    return id >= 0 && id < static_cast<int32_t>(table.size()) ? table[static_cast<size_t>(id)]->module : nullptr;
}

void DLL_Reset() {
    // Each library is closed once, so that the next definition loads it afresh.
    std::vector<void*> closed;
    for (auto& record : Table()) {
        if (!record->module || std::find(closed.begin(), closed.end(), record->module) != closed.end()) continue;
        HostLibrary_Close(record->module);
        closed.push_back(record->module);
    }
    // Ids start at 0 again after this, so an id kept from before may name another function.
    Table().clear();
}
