#pragma once
// The room table: one template per room index (built from the ROOM chunk, or added at run time),
// each room's name, and the room order that room_goto_next and its kin follow. The two id counters
// of the runner (instances and legacy tiles) are seeded here from the game header.

#include <cstdint>
#include <vector>

class CRoom;
struct GameHeader;

// Every new instance and tile takes the counter's value after incrementing it.
extern int32_t g_InstanceIdCounter;
extern int32_t g_TileIdCounter;

// Empties the table, the names and the order.
void Room_Init();
// Seeds both id counters and fills the room order from the general header.
void Room_LoadOrder(const GameHeader& header);
void Room_SetOrder(const std::vector<int32_t>& order);
bool Room_Prepare();
// Shutdown: no current room, every running room and template destroyed, names and order freed.
void Room_Free();

// Puts a template into a slot (growing the table); null leaves an empty slot. Takes ownership.
void Room_SetTemplate(int32_t index, CRoom* room, const char* name);
int32_t Room_Count();
CRoom* Room_Data(int32_t index);
bool Room_Exists(int32_t index);
int32_t Room_Find(const char* name);
const char* Room_GetName(int32_t index);  // "<undefined>" for a bad index or an empty slot
// The ends of the room order, -1 when the order is empty.
int32_t Room_First();
int32_t Room_Last();
int32_t Room_Next(int32_t room);
int32_t Room_Previous(int32_t room);
int32_t Room_Add();
int32_t Room_Duplicate(int32_t index);
bool Room_Assign(int32_t target, int32_t source);
