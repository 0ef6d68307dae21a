#pragma once
// The frame every ds_ built-in follows: fetch the arguments, look the structure up by its index,
// call one operation of the structure, turn the outcome into the result. The pieces that recur
// across the per-kind built-in files live here.

#include <cstdint>

#include "Files/Base/ErrorReport.h"
#include "Files/Code/ArgumentFetch.h"
#include "Files/Code/ScriptValue.h"
#include "Files/DataStructures/DsCore.h"
#include "Platform/MemoryManager.h"

class CInstance;

#define DS_BUILTIN(name)                                                                               \
    void name([[maybe_unused]] ScriptValue& result, CInstance*, CInstance*, [[maybe_unused]] int argc, \
              [[maybe_unused]] ScriptValue* args)

constexpr const char* kDsMissingMessage = "Data structure with index does not exist.";

inline void Ds_ReportMissing() { Error_Report(kDsMissingMessage, false); }

// The live structure with that index, or null after reporting the missing structure.
template <typename T>
T* Ds_FindOrReport(const DsTable<T>& table, int32_t index) {
    T* structure = table.Find(index);
    if (!structure) Ds_ReportMissing();
    return structure;
}

// The result becomes a copy of a stored value, kind word as stored; undefined when there is none.
inline void Ds_ResultCopy(ScriptValue& result, const ScriptValue* stored) {
    if (stored && stored->Kind() == VALUE_REAL && !ScriptValue_HoldsReference(result.Kind())) {
        result.v64 = stored->v64;  // a number, into a result that holds nothing: no reference moves
        result.flags = stored->flags;
        result.kind = stored->kind;
    } else if (stored) {
        result = *stored;
    } else {
        ScriptValue_Clear(&result);
    }
}

// The same, with the nesting marks and the rest of the top byte of the kind word cleared, so a
// script reads back the plain index of a nested structure.
inline void Ds_ResultPlainCopy(ScriptValue& result, const ScriptValue* stored) {
    Ds_ResultCopy(result, stored);
    result.kind &= KIND_MASK;
}

// The text of a _write built-in: a new string made from a memory-manager text, which is freed.
inline void Ds_ResultText(ScriptValue& result, char* text) {
    ScriptValue_SetString(&result, text ? text : "");
    Mem_Free(text);
}

// The optional third argument of the _read built-ins: only when exactly three are passed, an
// integer above 0 selects the older variant of the text format.
inline bool Ds_ReadLegacyFlag(int argc, ScriptValue* args) { return argc == 3 && VLGetInt32(args, 2) > 0; }

// Holds "DsMutex" for a map built-in. Any report is made after the lock is given back, so an error
// dialog waiting for the user never keeps worker threads that build result maps waiting too.
class DsMapCall {
public:
    DsMapCall() { DsMutex_Lock(); }
    ~DsMapCall() { Release(); }
    DsMapCall(const DsMapCall&) = delete;
    DsMapCall& operator=(const DsMapCall&) = delete;

    // The live map with that index, or null after releasing the lock and reporting.
    CDS_Map* Find(int32_t index) {
        CDS_Map* map = g_DsMaps.Find(index);
        if (!map) Report(kDsMissingMessage);
        return map;
    }
    // Releases the lock, then reports a non-fatal script error; the built-in returns after it.
    void Report(const char* message) {
        Release();
        Error_Report(message, false);
    }
    void Release() {
        if (!m_held) return;
        m_held = false;
        DsMutex_Unlock();
    }

private:
    bool m_held = true;
};
