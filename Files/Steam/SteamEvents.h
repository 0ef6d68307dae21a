#pragma once
// The Steam asynchronous event: a result map whose "event_type" names what happened, handed to
// the asynchronous queue as event 69, and the texts some of its maps carry.

#include <cstdint>
#include <string>

#include "host/steam/SteamApi.h"

constexpr int32_t kSteamAsyncEvent = 69;

class SteamEventMap {
public:
    // A new map holding "event_type" (none for null: a map nested in an event's list).
    explicit SteamEventMap(const char* eventType);
    ~SteamEventMap();  // destroys a map that was never posted
    SteamEventMap(const SteamEventMap&) = delete;
    SteamEventMap& operator=(const SteamEventMap&) = delete;

    void Real(const char* key, double value);
    void Flag(const char* key, bool value) { Real(key, value ? 1.0 : 0.0); }
    void Int64(const char* key, int64_t value);
    void Text(const char* key, const char* text);
    // A list the map owns (marked as a list).
    void List(const char* key, int32_t listIndex);
    // The item-details keys of a Workshop item.
    void ItemDetails(const SteamUGCDetails_t& details);

    int32_t Index() const { return map_; }
    // Hands the map over (the caller keeps nothing).
    int32_t Release();
    // Posts the map as the Steam event; the queue owns it from then on.
    void Post();

private:
    int32_t map_;
};

// The request id of a Steam operation that answers with an event: the asynchronous queue's shared
// counter, so no two ids a script sees are equal.
int32_t Steam_TakeRequestId();

// Puts a backslash before every double quote and every backslash.
std::string Steam_EscapeName(const char* name);
