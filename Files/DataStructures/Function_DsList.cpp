// The ds_list_ built-ins over CDS_List. Lists run on the main thread and take no lock themselves
// (clearing one takes "DsMutex" inside the class). Positions are read only once the list was found.
#include "Files/DataStructures/DsList.h"

#include "Files/Base/Console.h"
#include "Files/Code/Code_Function.h"
#include "Files/DataStructures/Function_Ds.h"
#include "Files/DataStructures/Function_DsFrame.h"
#include "Files/Code/BuiltinResult.h"

CDS_List* DsList_FindOrReport(int32_t index) { return Ds_FindOrReport(g_DsLists, index); }

namespace {

CDS_List* FindList(ScriptValue* args) { return DsList_FindOrReport(VLGetInt32(args, 0)); }

DS_BUILTIN(F_DsListCreate) { Result_SetReal(result, DsList_Create()); }

// An index inside the table whose list is already gone is not reported.
DS_BUILTIN(F_DsListDestroy) {
    const int32_t index = VLGetInt32(args, 0);
    if (index < 0 || index >= g_DsLists.count) {
        Ds_ReportMissing();
        return;
    }
    DsList_Destroy(index);
}

DS_BUILTIN(F_DsListClear) {
    if (CDS_List* list = FindList(args)) list->Clear();
}

DS_BUILTIN(F_DsListCopy) {
    CDS_List* destination = FindList(args);
    if (!destination) return;
    if (CDS_List* source = DsList_FindOrReport(VLGetInt32(args, 1))) destination->Assign(source);
}

DS_BUILTIN(F_DsListSize) {
    Result_SetReal(result, 0.0);
    if (CDS_List* list = FindList(args)) Result_SetReal(result, list->Size());
}

DS_BUILTIN(F_DsListEmpty) {
    if (CDS_List* list = FindList(args)) Result_SetReal(result, list->Empty() ? 1.0 : 0.0);
}

// With only the index nothing is added and the missing-structure error is reported.
DS_BUILTIN(F_DsListAdd) {
    CDS_List* list = argc >= 1 ? g_DsLists.Find(VLGetInt32(args, 0)) : nullptr;
    if (!list || argc < 2) {
        Ds_ReportMissing();
        return;
    }
    for (int i = 1; i < argc; ++i) list->Add(args[i]);
}

DS_BUILTIN(F_DsListInsert) {
    if (CDS_List* list = FindList(args)) list->Insert(VLGetInt32(args, 1), args[2]);
}

DS_BUILTIN(F_DsListReplace) {
    if (CDS_List* list = FindList(args)) list->Replace(VLGetInt32(args, 1), args[2]);
}

DS_BUILTIN(F_DsListDelete) {
    if (CDS_List* list = FindList(args)) list->Delete(VLGetInt32(args, 1));
}

DS_BUILTIN(F_DsListFindIndex) {
    if (CDS_List* list = FindList(args)) Result_SetReal(result, list->FindIndex(args[1]));
}

DS_BUILTIN(F_DsListFindValue) {
    if (CDS_List* list = FindList(args)) Ds_ResultPlainCopy(result, list->Get(VLGetInt32(args, 1)));
}

// Marks the element at a position as the index of a structure the list now owns. The element is
// trusted to name one; the script gets the plain index back, or -1 when there is no element.
void MarkElement(ScriptValue& result, ScriptValue* args, uint32_t mark) {
    const int32_t index = VLGetInt32(args, 0);
    Result_SetReal(result, -1.0);
    CDS_List* list = DsList_FindOrReport(index);
    if (!list) return;
    ScriptValue* element = list->Get(VLGetInt32(args, 1));
    if (!element) return;
    element->kind |= mark;
    Ds_ResultPlainCopy(result, element);
}

DS_BUILTIN(F_DsListMarkAsList) { MarkElement(result, args, KIND_MARK_LIST); }
DS_BUILTIN(F_DsListMarkAsMap) { MarkElement(result, args, KIND_MARK_MAP); }

DS_BUILTIN(F_DsListSort) {
    if (CDS_List* list = FindList(args)) list->Sort(VLGetBool(args, 1));
}

DS_BUILTIN(F_DsListShuffle) {
    if (CDS_List* list = FindList(args)) list->Shuffle();
}

DS_BUILTIN(F_DsListWrite) {
    if (CDS_List* list = FindList(args)) {
        char* text = nullptr;
        list->WriteToString(&text);
        Ds_ResultText(result, text);
    }
}

DS_BUILTIN(F_DsListRead) {
    const int32_t index = VLGetInt32(args, 0);
    const char* text = VLGetString(args, 1);
    const bool legacy = Ds_ReadLegacyFlag(argc, args);
    if (CDS_List* list = DsList_FindOrReport(index)) list->ReadFromString(text, legacy);
}

// A negative position only prints a console line here; the _pre and _post forms leave it to the
// list, for which it is a fatal error.
DS_BUILTIN(F_DsListSet) {
    const int32_t index = VLGetInt32(args, 0);
    CDS_List* list = DsList_FindOrReport(index);
    if (!list) return;
    const int32_t position = VLGetInt32(args, 1);
    if (position < 0) {
        OutputConsole->Output("LIST %d index is negative (%d)\n", index, position);
        return;
    }
    list->Set(position, args[2], nullptr);
}

DS_BUILTIN(F_DsListSetPre) {
    CDS_List* list = FindList(args);
    if (!list) return;
    list->Set(VLGetInt32(args, 1), args[2], nullptr);
    result = args[2];
}

// The result is what the position held before, marks included; past the end, the slot's content.
DS_BUILTIN(F_DsListSetPost) {
    if (CDS_List* list = FindList(args)) list->Set(VLGetInt32(args, 1), args[2], &result);
}

}  // namespace

constexpr BuiltinRow kDsListBuiltins[] = {
    {"ds_list_create", F_DsListCreate, 0},
    {"ds_list_destroy", F_DsListDestroy, 1},
    {"ds_list_clear", F_DsListClear, 1},
    {"ds_list_copy", F_DsListCopy, 2},
    {"ds_list_size", F_DsListSize, 1},
    {"ds_list_empty", F_DsListEmpty, 1},
    {"ds_list_add", F_DsListAdd, -1},
    {"ds_list_insert", F_DsListInsert, 3},
    {"ds_list_replace", F_DsListReplace, 3},
    {"ds_list_delete", F_DsListDelete, 2},
    {"ds_list_find_index", F_DsListFindIndex, 2},
    {"ds_list_find_value", F_DsListFindValue, 2},
    {"ds_list_mark_as_list", F_DsListMarkAsList, 2},
    {"ds_list_mark_as_map", F_DsListMarkAsMap, 2},
    {"ds_list_sort", F_DsListSort, 2},
    {"ds_list_shuffle", F_DsListShuffle, 1},
    {"ds_list_write", F_DsListWrite, 1},
    {"ds_list_read", F_DsListRead, 2},
    {"ds_list_set", F_DsListSet, 3},
    {"ds_list_set_post", F_DsListSetPost, 3},
    {"ds_list_set_pre", F_DsListSetPre, 3},
};
const BuiltinTable DsList_Builtins = kDsListBuiltins;
