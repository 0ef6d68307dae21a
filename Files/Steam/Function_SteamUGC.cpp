// Workshop items for scripts: item creation and updates, subscriptions, queries and downloads.
#include <string>
#include <vector>

#include "Files/Steam/Function_Steam.h"
#include "Files/Steam/SteamBuiltin.h"
#include "Files/Steam/SteamUGC.h"

namespace {

// Titles, descriptions, paths, tags and search texts all come through here, and the binding
// chooses the index.
const char* Text(ScriptValue* args, int i) { return VLGetString(args, i); }
// Used for values Steam takes as signed numbers or enumerations, such as visibility and query
// type. App ids and page numbers go through VLGetUint32 instead.
int32_t Int(ScriptValue* args, int i) { return VLGetInt32(args, i); }
// Item ids, update handles and query handles are unsigned 64-bit in Steam but travel through
// scripts as signed Int64 values. The cast keeps the bits, so a handle that SteamResult_Int64
// returned as -1 comes back as 18446744073709551615, the same pattern. They must not pass through
// a real, which is exact only up to 2^53: 9007199254740993 would become 9007199254740992.
uint64_t Id(ScriptValue* args, int i) { return static_cast<uint64_t>(VLGetInt64(args, i)); }
// Any non-zero integer switches the option on, so 1, 2 and -1 are true and only 0 is false.
bool Flag(ScriptValue* args, int i) { return VLGetInt32(args, i) != 0; }

// Each gives `unavailable` without the UGC interface (Steam not initialised, or not provided).
#define UGC_BUILTIN(name, unavailable, ...) \
    STEAM_BUILTIN(name) {                   \
        ISteamUGC* ugc = Steam_UGC();       \
        if (!ugc) {                         \
            unavailable;                    \
            return;                         \
        }                                   \
        __VA_ARGS__;                        \
    }
// The macro names the `result` parameter that STEAM_BUILTIN declares, so it works only inside such
// a function. It serves the bindings that otherwise return a number or a boolean.
#define NOT_AVAILABLE Result_SetReal(result, -1)
// Bindings that return a handle give an Int64 here too, so the script sees the same kind of value
// on both paths. Steam's own invalid update and query handles have all bits set, which is also -1
// after the cast, so one comparison in the script catches both a refused handle and a missing
// interface.
#define NO_HANDLE SteamResult_Int64(result, -1)

// Two call sequences run through these bindings. An item update starts with
// F_SteamUGCStartItemUpdate, whose handle is argument 0 of the title, description, tag, content
// and preview setters, and ends with F_SteamUGCSubmitItemUpdate. A query starts with one of the
// create-query bindings, takes its tags, filters and options through its handle, and is then
// passed to F_SteamUGCSendQuery. Steam accepts the settings only before the submit or send, so
// that order matters.
UGC_BUILTIN(F_SteamUGCCreateItem, NOT_AVAILABLE,
            Result_SetReal(result, Steam_UGCCreateItem(VLGetUint32(args, 0), Int(args, 1))))
UGC_BUILTIN(F_SteamUGCStartItemUpdate, NO_HANDLE,
            SteamResult_Int64(result, static_cast<int64_t>(ugc->StartItemUpdate(VLGetUint32(args, 0), Id(args, 1)))))
UGC_BUILTIN(F_SteamUGCSetItemTitle, NOT_AVAILABLE,
            Result_SetBool(result, ugc->SetItemTitle(Id(args, 0), Text(args, 1))))
UGC_BUILTIN(F_SteamUGCSetItemDescription, NOT_AVAILABLE,
            Result_SetBool(result, ugc->SetItemDescription(Id(args, 0), Text(args, 1))))
UGC_BUILTIN(F_SteamUGCSetItemVisibility, NOT_AVAILABLE,
            Result_SetBool(result, ugc->SetItemVisibility(Id(args, 0), Int(args, 1))))
// The string elements of the array's first row are the tags; other elements are skipped.
UGC_BUILTIN(F_SteamUGCSetItemTags, NOT_AVAILABLE, {
    std::vector<std::string> tags;
    const ScriptValue& array = args[1];
    if (array.kind == VALUE_ARRAY && array.arr && array.arr->rows && array.arr->rowCount > 0) {
        // Row 0 exists here because the condition above has tested the row pointer and the count.
        // If the argument is no array or has no rows, the tag list stays empty and is still passed
        // on to Steam_UGCSetItemTags.
        const ArrayRow& row = array.arr->rows[0];
        // A row of length 0 skips the loop, so row.items is never touched for it.
        for (int32_t i = 0; i < row.length; ++i) {
            // The element is read in place by reference; only its text is copied, into the tag
            // list.
            const ScriptValue& item = row.items[i];
            // Numbers are not turned into text. An array holding "Map", 5 and "Coop" yields the
            // two tags "Map" and "Coop", in that order.
            if (item.kind != VALUE_STRING) continue;
            const char* text = ScriptValue_GetCString(&item);
            // Building a std::string from a null pointer is undefined, so a string element without
            // text becomes an empty tag instead. The copy also keeps the tags independent of the
            // script's own string.
            tags.emplace_back(text ? text : "");
        }
    }
    Result_SetBool(result, Steam_UGCSetItemTags(Id(args, 0), tags));
})
UGC_BUILTIN(F_SteamUGCSetItemContent, NOT_AVAILABLE,
            Result_SetBool(result, Steam_UGCSetItemContent(Id(args, 0), Text(args, 1))))
UGC_BUILTIN(F_SteamUGCSetItemPreview, NOT_AVAILABLE,
            Result_SetBool(result, Steam_UGCSetItemPreview(Id(args, 0), Text(args, 1))))
UGC_BUILTIN(F_SteamUGCSubmitItemUpdate, NOT_AVAILABLE,
            Result_SetReal(result, Steam_UGCSubmitItemUpdate(Id(args, 0), Text(args, 1))))
UGC_BUILTIN(F_SteamUGCGetItemUpdateProgress, NOT_AVAILABLE, {
    Steam_UGCItemUpdateProgress(Id(args, 0), Int(args, 1));
    Result_SetReal(result, 1);
})
UGC_BUILTIN(F_SteamUGCSubscribeItem, NOT_AVAILABLE, Result_SetReal(result, Steam_UGCSubscribeItem(Id(args, 0))))
UGC_BUILTIN(F_SteamUGCUnsubscribeItem, NOT_AVAILABLE, Result_SetReal(result, Steam_UGCUnsubscribeItem(Id(args, 0))))
UGC_BUILTIN(F_SteamUGCNumSubscribedItems, NOT_AVAILABLE, Result_SetReal(result, ugc->GetNumSubscribedItems()))
UGC_BUILTIN(F_SteamUGCGetSubscribedItems, NOT_AVAILABLE, Result_SetReal(result, Steam_UGCSubscribedItems(Int(args, 0))))
UGC_BUILTIN(F_SteamUGCGetItemInstallInfo, NOT_AVAILABLE,
            Result_SetBool(result, Steam_UGCItemInstallInfo(Id(args, 0), Int(args, 1))))
UGC_BUILTIN(F_SteamUGCGetItemUpdateInfo, NOT_AVAILABLE,
            Result_SetBool(result, Steam_UGCItemUpdateInfo(Id(args, 0), Int(args, 1))))
UGC_BUILTIN(F_SteamUGCRequestItemDetails, NOT_AVAILABLE,
            Result_SetReal(result, Steam_UGCRequestItemDetails(Id(args, 0), VLGetUint32(args, 1))))
UGC_BUILTIN(F_SteamUGCCreateQueryUser, NO_HANDLE, {
    ISteamUser* user = Steam_User();
    const AccountID_t account = user ? static_cast<AccountID_t>(user->GetSteamID() & 0xFFFFFFFFu) : 0;
    SteamResult_Int64(
        result, static_cast<int64_t>(ugc->CreateQueryUserUGCRequest(account, Int(args, 0), Int(args, 1), Int(args, 2),
                                                                    0, Steam_AppId(), VLGetUint32(args, 3))));
})
UGC_BUILTIN(F_SteamUGCCreateQueryUserEx, NO_HANDLE,
            SteamResult_Int64(result, static_cast<int64_t>(ugc->CreateQueryUserUGCRequest(
                                          VLGetUint32(args, 4), Int(args, 0), Int(args, 1), Int(args, 2),
                                          VLGetUint32(args, 5), VLGetUint32(args, 6), VLGetUint32(args, 3)))))
UGC_BUILTIN(F_SteamUGCCreateQueryAll, NO_HANDLE,
            SteamResult_Int64(result,
                              static_cast<int64_t>(ugc->CreateQueryAllUGCRequest(Int(args, 0), Int(args, 1), 0,
                                                                                 Steam_AppId(), VLGetUint32(args, 2)))))
UGC_BUILTIN(F_SteamUGCCreateQueryAllEx, NO_HANDLE,
            SteamResult_Int64(result, static_cast<int64_t>(ugc->CreateQueryAllUGCRequest(Int(args, 0), Int(args, 1),
                                                                                         VLGetUint32(args, 3),
                                                                                         VLGetUint32(args, 4),
                                                                                         VLGetUint32(args, 2)))))
UGC_BUILTIN(F_SteamUGCQueryAddRequiredTag, NOT_AVAILABLE,
            Result_SetBool(result, ugc->AddRequiredTag(Id(args, 0), Text(args, 1))))
UGC_BUILTIN(F_SteamUGCQueryAddExcludedTag, NOT_AVAILABLE,
            Result_SetBool(result, ugc->AddExcludedTag(Id(args, 0), Text(args, 1))))
UGC_BUILTIN(F_SteamUGCQuerySetReturnLongDescription, NOT_AVAILABLE,
            Result_SetBool(result, ugc->SetReturnLongDescription(Id(args, 0), Flag(args, 1))))
UGC_BUILTIN(F_SteamUGCQuerySetReturnTotalOnly, NOT_AVAILABLE,
            Result_SetBool(result, ugc->SetReturnTotalOnly(Id(args, 0), Flag(args, 1))))
UGC_BUILTIN(F_SteamUGCQuerySetAllowCachedResponse, NOT_AVAILABLE,
            Result_SetBool(result, ugc->SetAllowCachedResponse(Id(args, 0), VLGetUint32(args, 1))))
UGC_BUILTIN(F_SteamUGCQuerySetCloudFilenameFilter, NOT_AVAILABLE,
            Result_SetBool(result, ugc->SetCloudFileNameFilter(Id(args, 0), Text(args, 1))))
UGC_BUILTIN(F_SteamUGCQuerySetMatchAnyTag, NOT_AVAILABLE,
            Result_SetBool(result, ugc->SetMatchAnyTag(Id(args, 0), Flag(args, 1))))
UGC_BUILTIN(F_SteamUGCQuerySetSearchText, NOT_AVAILABLE,
            Result_SetBool(result, ugc->SetSearchText(Id(args, 0), Text(args, 1))))
UGC_BUILTIN(F_SteamUGCQuerySetRankedByTrendDays, NOT_AVAILABLE,
            Result_SetBool(result, ugc->SetRankedByTrendDays(Id(args, 0), VLGetUint32(args, 1))))
UGC_BUILTIN(F_SteamUGCSendQuery, NOT_AVAILABLE, Result_SetReal(result, Steam_UGCSendQuery(Id(args, 0))))
STEAM_BUILTIN(F_SteamUGCDownload) {
    // Steam_UGC gives null while Steam is not initialised and also when the client refused this
    // interface, so no separate test of Steam_IsInitialised is needed.
    if (!Steam_UGC()) {
        Result_SetReal(result, -1);
        // Leaving here keeps the -1; otherwise the call below would go ahead and overwrite it.
        return;
    }
    // The first argument goes through Id so that all 64 bits of it survive; the second is passed
    // as text.
    Result_SetReal(result, Steam_UGCDownload(Id(args, 0), Text(args, 1)));
}

// The "_ex" query creators keep the leading arguments of their plain forms and append the rest.
// For a user query, 0 to 2 choose the list and 3 is the page in both; the long form adds the
// account, creator app and consumer app as 4, 5 and 6, hence a count of 7. The plain form fills
// these in with the current user's account, 0 and Steam_AppId(). For a query over all items the
// page is argument 2, and the long form adds the two app ids as 3 and 4.
const BuiltinRow kRows[] = {
    {"steam_ugc_create_item", F_SteamUGCCreateItem, 2},
    {"steam_ugc_start_item_update", F_SteamUGCStartItemUpdate, 2},
    {"steam_ugc_set_item_title", F_SteamUGCSetItemTitle, 2},
    {"steam_ugc_set_item_description", F_SteamUGCSetItemDescription, 2},
    {"steam_ugc_set_item_visibility", F_SteamUGCSetItemVisibility, 2},
    {"steam_ugc_set_item_tags", F_SteamUGCSetItemTags, 2},
    {"steam_ugc_set_item_content", F_SteamUGCSetItemContent, 2},
    {"steam_ugc_set_item_preview", F_SteamUGCSetItemPreview, 2},
    {"steam_ugc_submit_item_update", F_SteamUGCSubmitItemUpdate, 2},
    {"steam_ugc_get_item_update_progress", F_SteamUGCGetItemUpdateProgress, 2},
    {"steam_ugc_subscribe_item", F_SteamUGCSubscribeItem, 1},
    {"steam_ugc_unsubscribe_item", F_SteamUGCUnsubscribeItem, 1},
    {"steam_ugc_num_subscribed_items", F_SteamUGCNumSubscribedItems, 0},
    {"steam_ugc_get_subscribed_items", F_SteamUGCGetSubscribedItems, 1},
    {"steam_ugc_get_item_install_info", F_SteamUGCGetItemInstallInfo, 2},
    {"steam_ugc_get_item_update_info", F_SteamUGCGetItemUpdateInfo, 2},
    {"steam_ugc_request_item_details", F_SteamUGCRequestItemDetails, 2},
    {"steam_ugc_create_query_user", F_SteamUGCCreateQueryUser, 4},
    {"steam_ugc_create_query_user_ex", F_SteamUGCCreateQueryUserEx, 7},
    {"steam_ugc_create_query_all", F_SteamUGCCreateQueryAll, 3},
    {"steam_ugc_create_query_all_ex", F_SteamUGCCreateQueryAllEx, 5},
    {"steam_ugc_query_add_required_tag", F_SteamUGCQueryAddRequiredTag, 2},
    {"steam_ugc_query_add_excluded_tag", F_SteamUGCQueryAddExcludedTag, 2},
    {"steam_ugc_query_set_return_long_description", F_SteamUGCQuerySetReturnLongDescription, 2},
    {"steam_ugc_query_set_return_total_only", F_SteamUGCQuerySetReturnTotalOnly, 2},
    {"steam_ugc_query_set_allow_cached_response", F_SteamUGCQuerySetAllowCachedResponse, 2},
    {"steam_ugc_query_set_cloud_filename_filter", F_SteamUGCQuerySetCloudFilenameFilter, 2},
    {"steam_ugc_query_set_match_any_tag", F_SteamUGCQuerySetMatchAnyTag, 2},
    {"steam_ugc_query_set_search_text", F_SteamUGCQuerySetSearchText, 2},
    {"steam_ugc_query_set_ranked_by_trend_days", F_SteamUGCQuerySetRankedByTrendDays, 2},
    {"steam_ugc_send_query", F_SteamUGCSendQuery, 1},
    {"steam_ugc_download", F_SteamUGCDownload, 2},
};

}  // namespace

// The extern declaration in Function_Steam.h gives this const object external linkage, while the
// functions and rows above stay private to the file.
const BuiltinTable SteamUGC_Builtins = kRows;
