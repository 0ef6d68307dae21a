/*
 * Builds the result maps that Steam services send to scripts. A SteamEventMap creates one map, its
 * typed setters end in AddValue, and Post passes the map's index to the asynchronous queue. Until
 * Post or Release runs, the object owns the map and its destructor destroys it, so keys go in
 * first and posting comes last.
 */
#include "Files/Steam/SteamEvents.h"

#include "Files/Code/ScriptValue.h"
#include "Files/DataStructures/DsCore.h"
#include "Files/DataStructures/DsMap.h"
#include "Files/IO/AsyncEvents.h"

namespace {

ScriptValue Key(const char* key) {
    ScriptValue value;
    ScriptValue_SetString(&value, key);
    return value;
}

// Takes over value: it and the temporary key are freed here even when the index finds no map, so
// callers must not free what they pass.
void AddValue(int32_t mapIndex, const char* key, ScriptValue value) {
    CDS_Map* map = DsMap_Find(mapIndex);
    ScriptValue k = Key(key);
    if (map) map->Add(k, value);
    ScriptValue_Free(&k);
    ScriptValue_Free(&value);
}

}  // namespace

SteamEventMap::SteamEventMap(const char* eventType) : map_(static_cast<int32_t>(DsMap_Create())) {
    if (eventType) Text("event_type", eventType);
}

SteamEventMap::~SteamEventMap() {
    if (map_ >= 0) DsMap_Destroy(map_);
}

void SteamEventMap::Real(const char* key, double value) { AddValue(map_, key, ScriptValue::Real(value)); }

void SteamEventMap::Int64(const char* key, int64_t value) { AddValue(map_, key, ScriptValue::Int64(value)); }

void SteamEventMap::Text(const char* key, const char* text) {
    ScriptValue value;
    ScriptValue_SetString(&value, text ? text : "");
    AddValue(map_, key, value);
}

void SteamEventMap::List(const char* key, int32_t listIndex) {
    ScriptValue value = ScriptValue::Real(listIndex);
    // The value still holds the list index as a number; the mark in its kind tells it from a plain
    // number.
    value.kind |= KIND_MARK_LIST;
    AddValue(map_, key, value);
}

void SteamEventMap::ItemDetails(const SteamUGCDetails_t& d) {
    // Ids and file handles go in as 64-bit integers, because a double is exact only up to 2^53.
    Int64("published_file_id", static_cast<int64_t>(d.publishedFileId));
    Real("result", d.result);
    Real("file_type", d.fileType);
    Real("creator_app_id", d.creatorAppId);
    Real("consumer_app_id", d.consumerAppId);
    Text("title", d.title);
    Text("description", d.description);
    Int64("steam_id_owner", static_cast<int64_t>(d.steamIdOwner));
    Real("time_created", d.timeCreated);
    Real("time_updated", d.timeUpdated);
    Real("time_added_to_user_list", d.timeAddedToUserList);
    Real("visibility", d.visibility);
    Flag("banned", d.banned);
    Flag("accepted_for_use", d.acceptedForUse);
    Flag("tags_truncated", d.tagsTruncated);
    Text("tags", d.tags);
    Int64("handle_file", static_cast<int64_t>(d.file));
    Int64("handle_preview_file", static_cast<int64_t>(d.previewFile));
    Text("filename", d.fileName);
    Real("file_size", d.fileSize);
    Real("preview_file_size", d.previewFileSize);
    Text("url", d.url);
    Real("votes_up", d.votesUp);
    Real("votes_down", d.votesDown);
    Real("score", d.score);
    Real("num_children", d.numChildren);
    // The low 32 bits of a Steam id are the account number: 0x0110000100000005 gives 5.
    Real("account_id_owner", static_cast<uint32_t>(d.steamIdOwner & 0xFFFFFFFFu));
}

int32_t SteamEventMap::Release() {
    const int32_t map = map_;
    // With -1 here the destructor leaves the map to its new owner.
    map_ = -1;
    return map;
}

void SteamEventMap::Post() { Async_PostEvent(Release(), kSteamAsyncEvent); }

int32_t Steam_TakeRequestId() { return Async_TakeRequestId(); }

// Null gives an empty string; a"b\c becomes a\"b\\c.
std::string Steam_EscapeName(const char* name) {
    std::string out;
    for (const char* c = name ? name : ""; *c; ++c) {
        if (*c == '"' || *c == '\\') out += '\\';
        out += *c;
    }
    return out;
}
