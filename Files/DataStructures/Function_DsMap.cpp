// The ds_map_ built-ins over CDS_Map, and the map-filling entry points of other subsystems. Maps
// are the one kind worker threads also create and fill, so every map built-in holds "DsMutex" for
// its whole body, except while it reports an error (see DsMapCall).
#include "Files/DataStructures/DsMap.h"

#include "Files/Code/Code_Function.h"
#include "Files/DataStructures/Function_Ds.h"
#include "Files/DataStructures/Function_DsFrame.h"
#include "Files/Code/BuiltinResult.h"
#include "Files/DataStructures/Function_DsMap.h"

namespace {

CDS_Map* FindMap(DsMapCall& call, ScriptValue* args) { return call.Find(VLGetInt32(args, 0)); }

// The optional bucket count is read after the slot is taken; fewer than one bucket means the
// default 256.
DS_BUILTIN(F_DsMapCreate) {
    DsMapCall call;
    const int32_t index = g_DsMaps.NewSlot();
    int32_t buckets = CDS_Map::kDefaultBuckets;
    if (argc == 1) buckets = VLGetInt32(args, 0);
    if (buckets < 1) buckets = CDS_Map::kDefaultBuckets;
    g_DsMaps.slots[index] = new CDS_Map(buckets);
    Result_SetReal(result, index);
}

// An index inside the table whose map is already gone is not reported.
DS_BUILTIN(F_DsMapDestroy) {
    DsMapCall call;
    const int32_t index = VLGetInt32(args, 0);
    if (index < 0 || index >= g_DsMaps.count) {
        call.Report(kDsMissingMessage);
        return;
    }
    DsMap_Destroy(index);
}

DS_BUILTIN(F_DsMapClear) {
    DsMapCall call;
    if (CDS_Map* map = FindMap(call, args)) map->Clear();
}

DS_BUILTIN(F_DsMapCopy) {
    DsMapCall call;
    CDS_Map* destination = FindMap(call, args);
    if (!destination) return;
    if (CDS_Map* source = call.Find(VLGetInt32(args, 1))) destination->Assign(source);
}

DS_BUILTIN(F_DsMapSize) {
    DsMapCall call;
    if (CDS_Map* map = FindMap(call, args)) Result_SetReal(result, map->Size());
}

DS_BUILTIN(F_DsMapEmpty) {
    DsMapCall call;
    if (CDS_Map* map = FindMap(call, args)) Result_SetReal(result, map->Empty() ? 1.0 : 0.0);
}

DS_BUILTIN(F_DsMapAdd) {
    DsMapCall call;
    Result_SetReal(result, 0.0);
    if (CDS_Map* map = FindMap(call, args)) Result_SetReal(result, map->Add(args[1], args[2]) ? 1.0 : 0.0);
}

DS_BUILTIN(F_DsMapSet) {
    DsMapCall call;
    if (CDS_Map* map = FindMap(call, args)) map->Set(args[1], args[2], nullptr);
}

// The result is the value even when the map does not exist.
DS_BUILTIN(F_DsMapSetPre) {
    DsMapCall call;
    const int32_t index = VLGetInt32(args, 0);
    result = args[2];
    if (CDS_Map* map = call.Find(index)) map->Set(args[1], args[2], nullptr);
}

DS_BUILTIN(F_DsMapSetPost) {
    DsMapCall call;
    if (CDS_Map* map = FindMap(call, args)) map->Set(args[1], args[2], &result);
}

// ---- nesting ----------------------------------------------------------------------------------

struct NestKind {
    uint32_t mark;
    const char* invalidMessage;
    const char* sameMapMessage;  // null for lists

    bool Names(int32_t index) const {
        return mark == KIND_MARK_LIST ? g_DsLists.Find(index) != nullptr : g_DsMaps.Find(index) != nullptr;
    }
};

const NestKind kNestList = {KIND_MARK_LIST, "Invalid list index for value", nullptr};
const NestKind kNestMap = {KIND_MARK_MAP, "Invalid map index for value", "Unable to use same map for add"};
const NestKind kReplaceMap = {KIND_MARK_MAP, "Invalid map index for value", "Unable to use same map for replace"};

// add_list / add_map: the value must be a plain real (kind word exactly 0) naming a live
// structure; it is stored as passed, marked, and the map owns the structure from then on. A map
// never takes its own index: clearing it would destroy it while it is being cleared.
void AddNested(ScriptValue& result, ScriptValue* args, const NestKind& kind) {
    DsMapCall call;
    Result_SetReal(result, 0.0);
    const int32_t id = VLGetInt32(args, 0);
    CDS_Map* map = call.Find(id);
    if (!map) return;
    const ScriptValue& index = args[2];
    const bool whole = index.kind == VALUE_REAL && index.real > -2147483649.0 && index.real < 2147483648.0;
    const int32_t n = whole ? static_cast<int32_t>(index.real) : -1;
    if (!whole || !kind.Names(n)) {
        call.Report(kind.invalidMessage);
        return;
    }
    if (kind.sameMapMessage && n == id) {
        call.Report(kind.sameMapMessage);
        return;
    }
    ScriptValue marked = index;
    marked.kind = kind.mark;
    Result_SetReal(result, map->Add(args[1], marked) ? 1.0 : 0.0);
}

// replace_list / replace_map: any numeric index is accepted; the value keeps its kind and gains
// the mark. What the replaced value named is not destroyed.
void ReplaceNested(ScriptValue& result, ScriptValue* args, const NestKind& kind) {
    DsMapCall call;
    Result_SetReal(result, 0.0);
    const int32_t id = VLGetInt32(args, 0);
    CDS_Map* map = call.Find(id);
    if (!map) return;
    const int32_t n = VLGetInt32(args, 2);
    if (kind.sameMapMessage && n == id) {
        call.Report(kind.sameMapMessage);
        return;
    }
    if (!kind.Names(n)) {
        call.Report(kind.invalidMessage);
        return;
    }
    ScriptValue marked = args[2];
    marked.kind = (marked.kind & 0x0FFFFFFFu) | kind.mark;
    Result_SetReal(result, map->Replace(args[1], marked) ? 1.0 : 0.0);
}

DS_BUILTIN(F_DsMapAddList) { AddNested(result, args, kNestList); }
DS_BUILTIN(F_DsMapAddMap) { AddNested(result, args, kNestMap); }
DS_BUILTIN(F_DsMapReplaceList) { ReplaceNested(result, args, kNestList); }
DS_BUILTIN(F_DsMapReplaceMap) { ReplaceNested(result, args, kReplaceMap); }

DS_BUILTIN(F_DsMapReplace) {
    DsMapCall call;
    Result_SetReal(result, 0.0);
    if (CDS_Map* map = FindMap(call, args)) Result_SetReal(result, map->Replace(args[1], args[2]) ? 1.0 : 0.0);
}

// ---- lookups ----------------------------------------------------------------------------------

DS_BUILTIN(F_DsMapDelete) {
    DsMapCall call;
    if (CDS_Map* map = FindMap(call, args)) map->Delete(args[1]);
}

DS_BUILTIN(F_DsMapExists) {
    DsMapCall call;
    if (CDS_Map* map = FindMap(call, args)) Result_SetReal(result, map->Exists(args[1]) ? 1.0 : 0.0);
}

DS_BUILTIN(F_DsMapFindValue) {
    DsMapCall call;
    if (CDS_Map* map = FindMap(call, args)) {
        const DsMapEntry* entry = map->FindEntry(args[1]);
        Ds_ResultPlainCopy(result, entry ? &entry->value : nullptr);
    }
}

void ResultKey(ScriptValue& result, const DsMapEntry* entry) {
    Ds_ResultPlainCopy(result, entry ? &entry->key : nullptr);
}

DS_BUILTIN(F_DsMapFindPrevious) {
    DsMapCall call;
    if (CDS_Map* map = FindMap(call, args)) ResultKey(result, map->FindPrevious(args[1]));
}

DS_BUILTIN(F_DsMapFindNext) {
    DsMapCall call;
    if (CDS_Map* map = FindMap(call, args)) ResultKey(result, map->FindNextAfter(args[1]));
}

DS_BUILTIN(F_DsMapFindFirst) {
    DsMapCall call;
    if (CDS_Map* map = FindMap(call, args)) ResultKey(result, map->FindFirst());
}

DS_BUILTIN(F_DsMapFindLast) {
    DsMapCall call;
    if (CDS_Map* map = FindMap(call, args)) ResultKey(result, map->FindLast());
}

DS_BUILTIN(F_DsMapWrite) {
    DsMapCall call;
    if (CDS_Map* map = FindMap(call, args)) {
        char* text = nullptr;
        map->WriteToString(&text);
        Ds_ResultText(result, text);
    }
}

// Maps have one text variant: a legacy argument is read and ignored.
DS_BUILTIN(F_DsMapRead) {
    DsMapCall call;
    const int32_t index = VLGetInt32(args, 0);
    const char* text = VLGetString(args, 1);
    Ds_ReadLegacyFlag(argc, args);
    if (CDS_Map* map = call.Find(index)) map->ReadFromString(text);
}

// Under "DsMutex": the live map, or null.
CDS_Map* LiveMap(int32_t mapIndex) { return g_DsMaps.Find(mapIndex); }

}  // namespace

bool DsMap_Add(int32_t mapIndex, const ScriptValue& key, const ScriptValue& value) {
    {
        DsMutexHold hold;
        if (CDS_Map* map = LiveMap(mapIndex)) return map->Add(key, value);
    }
    Error_Fatal("Data structure with index %d, does not exist", mapIndex);
    return false;
}

constexpr BuiltinRow kDsMapBuiltins[] = {
    {"ds_map_create", F_DsMapCreate, 0},
    {"ds_map_destroy", F_DsMapDestroy, 1},
    {"ds_map_clear", F_DsMapClear, 1},
    {"ds_map_copy", F_DsMapCopy, 2},
    {"ds_map_size", F_DsMapSize, 1},
    {"ds_map_empty", F_DsMapEmpty, 1},
    {"ds_map_add", F_DsMapAdd, 3},
    {"ds_map_set", F_DsMapSet, 3},
    {"ds_map_set_pre", F_DsMapSetPre, 3},
    {"ds_map_set_post", F_DsMapSetPost, 3},
    {"ds_map_add_list", F_DsMapAddList, 3},
    {"ds_map_add_map", F_DsMapAddMap, 3},
    {"ds_map_replace", F_DsMapReplace, 3},
    {"ds_map_replace_list", F_DsMapReplaceList, 3},
    {"ds_map_replace_map", F_DsMapReplaceMap, 3},
    {"ds_map_delete", F_DsMapDelete, 2},
    {"ds_map_exists", F_DsMapExists, 2},
    {"ds_map_find_value", F_DsMapFindValue, 2},
    {"ds_map_find_previous", F_DsMapFindPrevious, 2},
    {"ds_map_find_next", F_DsMapFindNext, 2},
    {"ds_map_find_first", F_DsMapFindFirst, 1},
    {"ds_map_find_last", F_DsMapFindLast, 1},
    {"ds_map_write", F_DsMapWrite, 1},
    {"ds_map_read", F_DsMapRead, 2},
};
const BuiltinTable DsMap_Builtins = kDsMapBuiltins;
