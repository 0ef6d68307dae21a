/*
 * Keeps the room templates in a vector indexed by room number, and the play order in a second
 * vector of those numbers. Slots own their templates, and lookups go through Room_Data, whose null
 * covers both a bad index and an empty slot. Rooms added or duplicated at run time go to the end
 * of the table and do not enter the order. Room_Init clears the order, so it has to run before
 * Room_LoadOrder.
 */
#include "Files/Room/RoomTable.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "Files/Room/Room.h"
#include "Files/Room/RoomFlow.h"
#include "Files/File/GameFileHeader.h"

int32_t g_InstanceIdCounter = 100000;
int32_t g_TileIdCounter = 10000000;

namespace {

struct RoomSlot {
    std::unique_ptr<CRoom> room;
    std::string name;
};

// Built on first use, so it does not depend on the initialisation order of other globals. Growing
// the vector invalidates RoomSlot references but not CRoom pointers.
std::vector<RoomSlot>& Slots() {
    static std::vector<RoomSlot> slots;
    return slots;
}

std::vector<int32_t>& Order() {
    static std::vector<int32_t> order;
    return order;
}

bool InRange(int32_t index) { return index >= 0 && index < static_cast<int32_t>(Slots().size()); }

std::string NewRoomName(int32_t index) {
    char name[128];
    std::snprintf(name, sizeof name, "__newroom%d", index);
    return name;
}

}  // namespace

void Room_Init() {
    Slots().clear();
    Order().clear();
}

void Room_LoadOrder(const GameHeader& header) {
    g_InstanceIdCounter = static_cast<int32_t>(header.lastInstanceId);
    g_TileIdCounter = static_cast<int32_t>(header.lastTileId);
    Room_SetOrder(header.roomOrder);
}

void Room_SetOrder(const std::vector<int32_t>& order) { Order() = order; }

bool Room_Prepare() { return true; }

void Room_Free() {
    Room_EndGame();
    Room_SetCurrent(nullptr, -1);
    Slots().clear();
    Order().clear();
}

void Room_SetTemplate(int32_t index, CRoom* room, const char* name) {
    // Ownership passes in even when the index is refused, hence the delete.
    if (index < 0) {
        delete room;
        return;
    }
    // Skipped indexes become empty slots: setting index 5 in a table of 3 leaves 3 and 4 empty and
    // makes Room_Count 6.
    if (index >= static_cast<int32_t>(Slots().size())) Slots().resize(static_cast<size_t>(index) + 1);
    RoomSlot& slot = Slots()[index];
    slot.room.reset(room);
    slot.name = room ? (name ? name : "") : "";
}

int32_t Room_Count() { return static_cast<int32_t>(Slots().size()); }

CRoom* Room_Data(int32_t index) { return InRange(index) ? Slots()[index].room.get() : nullptr; }

bool Room_Exists(int32_t index) { return Room_Data(index) != nullptr; }

int32_t Room_Find(const char* name) {
    if (!name) return -1;
    for (int32_t i = 0; i < Room_Count(); ++i) {
        if (Slots()[i].room && Slots()[i].name == name) return i;
    }
    return -1;
}

const char* Room_GetName(int32_t index) { return Room_Exists(index) ? Slots()[index].name.c_str() : "<undefined>"; }

int32_t Room_First() { return Order().empty() ? -1 : Order().front(); }

int32_t Room_Last() { return Order().empty() ? -1 : Order().back(); }

// Searches from the back and leaves out the last entry, which has no successor. If a room is
// listed twice the later entry counts: in 4, 7, 4, 9 the room after 4 is 9.
int32_t Room_Next(int32_t room) {
    const std::vector<int32_t>& order = Order();
    if (order.size() < 2) return -1;
    for (size_t i = order.size() - 1; i-- > 0;) {
        if (order[i] == room) return order[i + 1];
    }
    return -1;
}

int32_t Room_Previous(int32_t room) {
    const std::vector<int32_t>& order = Order();
    if (order.size() < 2) return -1;
    for (size_t i = 1; i < order.size(); ++i) {
        if (order[i] == room) return order[i - 1];
    }
    return -1;
}

int32_t Room_Add() {
    int32_t index = Room_Count();
    auto* room = new CRoom();
    room->CreateEmptyRecord();
    std::string name = NewRoomName(index);
    room->SetName(name.c_str());
    Room_SetTemplate(index, room, name.c_str());
    return index;
}

int32_t Room_Duplicate(int32_t index) {
    CRoom* source = Room_Data(index);
    if (!source) return -1;
    int32_t added = Room_Count();
    auto* room = new CRoom();
    room->privateRecord = true;
    std::string name = NewRoomName(added);
    Room_SetTemplate(added, room, name.c_str());
    room->Assign(source, false, false);
    room->SetName(name.c_str());
    return added;
}

// The copy is finished before the old template is destroyed, so target and source may be the same
// index. The target keeps its own name.
bool Room_Assign(int32_t target, int32_t source) {
    CRoom* from = Room_Data(source);
    if (!Room_Exists(target) || !from) return false;
    auto* room = new CRoom();
    // A template holds no instances: the room start builds them from the placements. Building them
    // here too would enter the same ids twice.
    room->Assign(from, false, false);
    room->SetName(Room_GetName(target));
    // Running rooms share the placements, not the template, so the old template can go.
    Slots()[target].room.reset(room);
    return true;
}
