/*
 * Reads extension packages from their chunk, binds their functions to libraries and dispatches
 * calls by function id. A chunk is parsed into plain entries first, and package objects are built
 * only once all of it has passed. Preparation then sizes the per-id tables and defines each
 * function with the library layer, so the order is load, prepare, then call. All steps share one
 * state object, which both a load and a reset clear.
 */
#include "Files/Extension/Extension_Main.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "Files/Base/ErrorReport.h"
#include "Files/Code/Code_Constant.h"
#include "Files/Code/Code_Function.h"
#include "Files/Code/ScriptValue.h"
#include "Files/Extension/Extension_Class.h"
#include "Files/Object/Instance.h"
#include "Files/Base/RunHooks.h"
#include "Files/Script/Script_Main.h"
#include "Files/Extension/Support_DLLM.h"
#include "Files/Extension/Extension_Module.h"

namespace {

// Matched exactly, case included, by Extension_Prepare.
constexpr const char* kRuntimePackage = "VelunorGames";
// Sizes of the fixed part of each record in 4-byte words. The variable list starts right after it,
// so a package's first file offset lies 4 * 4 = 16 bytes into its record.
constexpr uint32_t kPackageWords = 4;   // name, text 2, text 3, file count
constexpr uint32_t kFileWords = 5;      // name, final name, init name, kind, function count
constexpr uint32_t kFunctionWords = 6;  // name, id, convention, result type, external name, argument count

// Owns the packages through raw pointers that FreePackages deletes. The three per-id tables are
// empty until Extension_Prepare gives each highestId + 1 entries.
struct ExtensionState {
    std::vector<CExtensionPackage*> packages;  // slots may be empty
    int32_t highestId = 0;
    std::vector<int32_t> dllIds;  // per id: the library function, -1 when none
    std::vector<int32_t> kinds;   // per id: -1 not callable, 0 library function
    // Borrowed from the packages; null where no function has the id.
    std::vector<CExtensionFunction*> functions;
};

// Made on first use and never destroyed, so it stays usable whatever order static objects are set
// up and torn down in.
ExtensionState& State() {
    static auto* state = new ExtensionState();
    return *state;
}

// Clears the id tables along with the packages, since the function table points into the objects
// deleted here.
void FreePackages() {
    for (CExtensionPackage* package : State().packages) delete package;
    State() = ExtensionState{};
}

// A record the chunk points at must lie inside the chunk.
bool RecordInChunk(ChunkReader& chunk, uint32_t offset, uint64_t size, const char* what) {
    const uint64_t start = chunk.Chunk().offset;
    const uint64_t end = start + chunk.Length();
    // The 64-bit size makes the sum 64-bit, so it cannot wrap: offset 0xFFFFFFF8 plus 16 bytes
    // gives 0x100000008, not 8.
    if (offset < start || offset + size > end) {
        chunk.Fail("%s at offset %u (%llu bytes) lies outside the chunk", what, offset,
                   static_cast<unsigned long long>(size));
        return false;
    }
    return true;
}

// A count of 4-byte words that follow a record inside the chunk.
bool CountInChunk(ChunkReader& chunk, uint32_t at, int32_t count, const char* what) {
    // Must come before the cast below, which would turn -1 into 4294967295.
    if (count < 0) {
        chunk.Fail("%s count %d is negative", what, count);
        return false;
    }
    // Multiplied in 64 bits, as 0x40000000 words would come to 0 bytes in 32. A count of 0 passes
    // even when the record ends exactly at the chunk's end.
    return RecordInChunk(chunk, at, 4ull * static_cast<uint32_t>(count), what);
}

// Fills one entry from its six fixed words and the type list behind them. A false return makes the
// callers give up the whole chunk.
bool ParseFunction(ChunkReader& chunk, uint32_t at, ExtensionFunctionEntry& f) {
    if (!RecordInChunk(chunk, at, kFunctionWords * 4, "an extension function record")) return false;
    f.present = true;
    f.name = chunk.Text(chunk.FileU32(at));
    f.id = chunk.FileI32(at + 4);
    f.convention = chunk.FileI32(at + 8);
    f.resultType = chunk.FileI32(at + 12);
    f.externalName = chunk.Text(chunk.FileU32(at + 16));
    f.argumentCount = chunk.FileI32(at + 20);
    if (chunk.Failed()) return false;
    // The id becomes a table index: 65535 already means tables of 65536 entries, and a negative id
    // would turn into a huge index when cast to size_t.
    if (f.id < 0 || f.id > kExtensionMaxId) {
        chunk.Fail("extension function %s has id %d outside 0 to %d", f.name ? f.name : "(null)", f.id,
                   kExtensionMaxId);
        return false;
    }
    // Checked before the resize, so a damaged count cannot ask for more entries than the chunk has
    // room for. With two arguments the types lie at at + 24 and at + 28.
    if (!CountInChunk(chunk, at + kFunctionWords * 4, f.argumentCount, "argument type")) return false;
    f.argumentTypes.resize(static_cast<size_t>(f.argumentCount));
    for (int32_t k = 0; k < f.argumentCount; ++k)
        f.argumentTypes[static_cast<size_t>(k)] = chunk.FileI32(at + kFunctionWords * 4 + 4 * static_cast<uint32_t>(k));
    return !chunk.Failed();
}

bool ParseFile(ChunkReader& chunk, uint32_t at, ExtensionFileEntry& file) {
    if (!RecordInChunk(chunk, at, kFileWords * 4, "an extension file record")) return false;
    file.present = true;
    file.fileName = chunk.Text(chunk.FileU32(at));
    file.finalFunction = chunk.Text(chunk.FileU32(at + 4));
    file.initFunction = chunk.Text(chunk.FileU32(at + 8));
    file.kind = chunk.FileI32(at + 12);
    const int32_t count = chunk.FileI32(at + 16);
    if (chunk.Failed() || !CountInChunk(chunk, at + kFileWords * 4, count, "extension function")) return false;
    file.functions.resize(static_cast<size_t>(count));
    for (int32_t k = 0; k < count; ++k) {
        const uint32_t offset = chunk.FileU32(at + kFileWords * 4 + 4 * static_cast<uint32_t>(k));
        // Offset 0 leaves the entry in its place, so the functions after it keep their indexes.
        if (offset != 0 && !ParseFunction(chunk, offset, file.functions[static_cast<size_t>(k)])) return false;
    }
    return !chunk.Failed();
}

bool ParsePackage(ChunkReader& chunk, uint32_t at, ExtensionPackageEntry& package) {
    if (!RecordInChunk(chunk, at, kPackageWords * 4, "an extension package record")) return false;
    package.present = true;
    package.name = chunk.Text(chunk.FileU32(at));
    package.text2 = chunk.Text(chunk.FileU32(at + 4));
    package.text3 = chunk.Text(chunk.FileU32(at + 8));
    const int32_t count = chunk.FileI32(at + 12);
    if (chunk.Failed() || !CountInChunk(chunk, at + kPackageWords * 4, count, "extension file")) return false;
    package.files.resize(static_cast<size_t>(count));
    for (int32_t j = 0; j < count; ++j) {
        const uint32_t offset = chunk.FileU32(at + kPackageWords * 4 + 4 * static_cast<uint32_t>(j));
        if (offset != 0 && !ParseFile(chunk, offset, package.files[static_cast<size_t>(j)])) return false;
    }
    return !chunk.Failed();
}

// A std::string cannot be assigned from a null pointer. The empty string it becomes is what
// RunFileFunctions takes as no function named.
const char* Or(const char* text) { return text ? text : ""; }

// Goes through packages and files in table order and runs the function each file names, preferring
// a game script of that name to an extension function. The first failure stops the walk, so later
// files do not get their turn.
bool RunFileFunctions(bool init) {
    for (CExtensionPackage* package : State().packages) {
        if (!package) continue;
        for (const auto& file : package->files) {
            const std::string& name = init ? file->initFunction : file->finalFunction;
            if (name.empty()) continue;
            // A temporary instance for the script to run with, passed for both instance
            // parameters. Each way out of this pass deletes it and must go on doing so.
            auto* instance = new CInstance(0, 0, -1, -1, false);
            instance->objectIndex = -1;
            instance->object = nullptr;
            ScriptValue result;
            const int32_t script = Script_FindByName(name.c_str());
            int32_t id = -1;
            if (script < 0) {
                // Searches all files of this package, so a file may name a function that a sibling
                // file holds; other packages are not searched.
                for (const auto& other : package->files) {
                    for (const auto& f : other->functions) {
                        // The loops run on after a match, and the id < 0 test makes the first one
                        // count.
                        if (id < 0 && f && f->name == name) id = f->id;
                    }
                }
                if (id < 0) {
                    char message[1024];
                    std::snprintf(message, sizeof message,
                                  init ? "Could not locate initialization function %s"
                                       : "Could not locate finalization function %s",
                                  name.c_str());
                    delete instance;
                    Error_Show(message, true);
                    return false;
                }
            }
            if (script >= 0) {
                if (!Script_Run(script, instance, instance, 0, &result, nullptr)) {
                    ScriptValue_Free(&result);
                    delete instance;
                    Error_Show(g_LastError.c_str(), true);
                    return false;
                }
            } else {
                // Only a name that cannot be found is an error here. What the call returns is
                // dropped.
                Extension_Call(id, 0, nullptr, &result);
            }
            ScriptValue_Free(&result);
            delete instance;
        }
    }
    return true;
}

}  // namespace

// Positions read with U32 count from the chunk's start, while the offsets stored there count from
// the file's start. After a false return the output may be partly filled and must not be used.
bool Extension_ParseChunk(ChunkReader& chunk, std::vector<ExtensionPackageEntry>& out) {
    out.clear();
    const uint32_t count = chunk.U32(0);
    if (chunk.Failed() || !chunk.CheckCount(4, count, 4, "extension package offsets")) return false;
    out.resize(count);
    for (uint32_t i = 0; i < count; ++i) {
        // The offsets follow the count word, so package 2 has its offset at 4 + 4 * 2 = 12.
        const uint32_t offset = chunk.U32(4 + 4 * i);
        if (offset != 0 && !ParsePackage(chunk, offset, out[i])) return false;
    }
    return !chunk.Failed();
}

bool Extension_Load(ChunkReader& chunk, const GameFileInfo&) {
    // Done before parsing, so a refused chunk leaves an empty table and not the packages of an
    // earlier load.
    FreePackages();
    std::vector<ExtensionPackageEntry> entries;
    if (!Extension_ParseChunk(chunk, entries)) return false;
    ExtensionState& state = State();
    state.packages.assign(entries.size(), nullptr);
    for (size_t i = 0; i < entries.size(); ++i) {
        const ExtensionPackageEntry& entry = entries[i];
        if (!entry.present) continue;
        auto* package = new CExtensionPackage();
        state.packages[i] = package;
        if (entry.name) package->name = entry.name;
        package->text2 = Or(entry.text2);
        package->text3 = Or(entry.text3);
        package->SetFileCount(static_cast<int32_t>(entry.files.size()));
        for (size_t j = 0; j < entry.files.size(); ++j) {
            const ExtensionFileEntry& fileEntry = entry.files[j];
            // Unlike an absent package, whose slot stays null, an absent file still has the empty
            // object SetFileCount made. Loops over the files therefore need no null test.
            if (!fileEntry.present) continue;
            CExtensionFile& file = *package->files[j];
            file.fileName = Or(fileEntry.fileName);
            file.finalFunction = Or(fileEntry.finalFunction);
            file.initFunction = Or(fileEntry.initFunction);
            file.kind = fileEntry.kind;
            file.SetFunctionCount(static_cast<int32_t>(fileEntry.functions.size()));
            for (size_t k = 0; k < fileEntry.functions.size(); ++k) {
                const ExtensionFunctionEntry& fe = fileEntry.functions[k];
                if (!fe.present) continue;
                CExtensionFunction& f = *file.functions[k];
                f.name = Or(fe.name);
                f.id = fe.id;
                f.convention = fe.convention;
                f.resultType = fe.resultType;
                f.externalName = Or(fe.externalName);
                f.argumentCount = fe.argumentCount;
                // SetArgumentType drops types past the 16th, but argumentCount keeps the full
                // number. A function with 17 arguments reaches DLL_Define as 17 and is refused
                // there.
                for (int32_t a = 0; a < fe.argumentCount; ++a)
                    f.SetArgumentType(a, fe.argumentTypes[static_cast<size_t>(a)]);
            }
        }
    }
    return true;
}

bool Extension_Prepare() {
    ExtensionState& state = State();
    // Taken by reference so that a dropped package's slot can be set to null while the others keep
    // their positions.
    for (CExtensionPackage*& package : state.packages) {
        if (!package) continue;
        if (package->name == kRuntimePackage) {
            delete package;
            package = nullptr;
            continue;
        }
        for (const auto& file : package->files) {
            for (const auto& constant : file->constants) Constant_Define(constant->name.c_str(), nullptr);
        }
    }
    // Measured after the drop, so the ids of the runtime's package do not enlarge the tables.
    state.highestId = 0;
    for (CExtensionPackage* package : state.packages) {
        if (!package) continue;
        for (const auto& file : package->files) {
            for (const auto& f : file->functions) {
                if (f->id > state.highestId) state.highestId = f->id;
            }
        }
    }
    // One more than the highest id because ids start at 0: with 6 as the highest there are seven
    // entries. Without functions one entry remains, marked not callable.
    const size_t size = static_cast<size_t>(state.highestId) + 1;
    state.dllIds.assign(size, -1);
    state.kinds.assign(size, -1);
    state.functions.assign(size, nullptr);
    for (CExtensionPackage* package : state.packages) {
        if (!package) continue;
        for (const auto& file : package->files) {
            for (const auto& f : file->functions) {
                f->package = package;
                const size_t at = static_cast<size_t>(f->id);
                state.functions[at] = f.get();
                // One flag per argument; the flag after the 16th type is never a string.
                int32_t flags[kExtensionArgumentTypes + 1];
                for (int32_t j = 0; j <= kExtensionArgumentTypes; ++j)
                    flags[j] = f->ArgumentType(j) == kExtensionTypeString ? 1 : 0;
                // 12 becomes 0 and any other value 1, the same numbers as the script constants
                // dll_cdecl and dll_stdcall.
                const int32_t convention = f->convention == kExtensionConventionCdecl ? 0 : 1;
                state.dllIds[at] = DLL_Define(file->fileName.c_str(), f->externalName.c_str(), convention,
                                              f->argumentCount, flags, f->resultType == kExtensionTypeString);
                // Set whatever DLL_Define returned, so a function whose library did not load still
                // counts as callable.
                state.kinds[at] = 0;
            }
        }
    }
    return true;
}

int32_t Extension_FindFunction(const char* name) {
    if (!name) return -1;
    for (CExtensionPackage* package : State().packages) {
        if (!package) continue;
        for (const auto& file : package->files) {
            for (const auto& f : file->functions) {
                if (f->name == name) return f->id;
            }
        }
    }
    return -1;
}

bool Extension_Call(int32_t id, int32_t argumentCount, ScriptValue* arguments, ScriptValue* result) {
    const ExtensionState& state = State();
    // Before preparation highestId is 0 and the tables are empty, so id 0 passes the first two
    // tests and only the size test stops it. A false return leaves the result as the caller set
    // it.
    if (id < 0 || id > state.highestId || static_cast<size_t>(id) >= state.kinds.size()) return false;
    if (state.kinds[static_cast<size_t>(id)] != 0) return false;
    DLL_Call(state.dllIds[static_cast<size_t>(id)], argumentCount, arguments, result);
    return true;
}

bool Extension_RunInitFunctions() { return RunFileFunctions(true); }
bool Extension_RunFinalFunctions() { return RunFileFunctions(false); }

// The reference stays valid across loads because the state is assigned in place; the package
// pointers in it do not.
const std::vector<CExtensionPackage*>& Extension_Packages() { return State().packages; }
int32_t Extension_HighestId() { return State().highestId; }

void Extension_Install() {
    Function_SetExtensionLookup(Extension_FindFunction);
    Function_SetExtensionCaller(Extension_Call);
}

void Extension_Reset() {
    // The state's library ids come from the library layer, so both are cleared together.
    FreePackages();
    DLL_Reset();
}
