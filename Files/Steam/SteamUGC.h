#pragma once
// Steam Workshop items: creating and updating items, subscribing, downloading user content,
// listing the user's subscribed items and running Workshop queries. Operations that answer with
// an event give a request id from the asynchronous queue's shared counter. The install folder of
// every installed item is added to the sandbox's write whitelist, so the file functions accept
// paths inside it.

#include <cstdint>
#include <string>
#include <vector>

#include "host/steam/SteamApi.h"

void Steam_UGC_Init();
void Steam_UGC_Shutdown();

// Whitelists the item's install folder (for a legacy item, the folder its file is in) once.
void Steam_WhitelistItemFolder(PublishedFileId_t item);

// Request ids; -1 without a UGC interface (or, for a download, a destination the sandbox refuses).
int32_t Steam_UGCCreateItem(AppId_t consumerAppId, int32_t fileType);
int32_t Steam_UGCSubmitItemUpdate(UGCUpdateHandle_t update, const char* changeNote);
int32_t Steam_UGCSubscribeItem(PublishedFileId_t item);
int32_t Steam_UGCUnsubscribeItem(PublishedFileId_t item);
int32_t Steam_UGCRequestItemDetails(PublishedFileId_t item, uint32_t maxAgeSeconds);
int32_t Steam_UGCSendQuery(UGCQueryHandle_t query);
int32_t Steam_UGCDownload(UGCHandle_t content, const char* destination);

// Fills the map (when its index is 0 or more) and gives the built-in's result.
bool Steam_UGCItemInstallInfo(PublishedFileId_t item, int32_t mapIndex);
bool Steam_UGCItemUpdateInfo(PublishedFileId_t item, int32_t mapIndex);
void Steam_UGCItemUpdateProgress(UGCUpdateHandle_t update, int32_t mapIndex);
// The number of ids stored into the list (0 for a list index below 0).
int32_t Steam_UGCSubscribedItems(int32_t listIndex);
// False when the folder or file is found in neither the save area nor the bundle.
bool Steam_UGCSetItemContent(UGCUpdateHandle_t update, const char* folder);
bool Steam_UGCSetItemPreview(UGCUpdateHandle_t update, const char* file);
// False without tags.
bool Steam_UGCSetItemTags(UGCUpdateHandle_t update, const std::vector<std::string>& tags);

void SteamUGC_Reset();
