#pragma once
// The flow between rooms: the current room, the running copies of the rooms (one slot per room
// index, kept while a persistent room is left), entering and leaving a room with its events,
// persistent instances travelling to the next room, and the end of the game's rooms.
//
// The frame loop acts on the pending room code (g_RunState.pendingRoom) at the end of a frame by calling
// Room_Switch; start-up enters the first room with Room_StartFirst; the game-end sequence calls
// Room_EndGame.

#include <cstdint>
#include <memory>
#include <vector>

class CRoom;

// The current room and its index (-1 none); the instance lists and the views follow it.
CRoom* Room_Current();
int32_t Room_CurrentIndex();
void Room_SetCurrent(CRoom* room, int32_t index);

// The running copy kept for a room index, or null.
CRoom* Room_Running(int32_t index);

// Enters the first room of the room order (game start); a room change requested while it starts
// is carried out at once.
void Room_StartFirst();
// Enters a room: its running copy is made (or a persistent one taken up again), persistent
// instances carried in, creation events and code run, then the game start (when asked) and room
// start events.
void Room_Start(int32_t index, bool gameStart);
// Leaves the current room: room end events, persistent instances taken along, the running copy
// kept (persistent room) or freed. With gameEnding the clean-up and game end events run too.
void Room_End(bool gameEnding);
// Room_End then Room_Start.
void Room_Switch(int32_t index);
// The rooms' part of the game end: leaves the room as the game ends and frees every running room.
void Room_EndGame();

// The deferred lists the frame flushes after each event phase: activation changes, object changes
// and depth changes (newer model: instances move to the layer of their new depth).
void Room_FlushDeferredLists();

// Particle systems follow room changes through these (the particle area installs them); null: none.
struct RoomParticleHooks {
    void (*roomStart)() = nullptr;    // once the room's layers are set up
    void (*roomEnd)() = nullptr;      // before persistent instances leave and the layers are torn down
    void (*flushDepths)() = nullptr;  // with the deferred lists: systems whose depth changed
};
extern RoomParticleHooks g_RoomParticleHooks;

// Called after a fresh room's creation code ran (start-up ends a -headless run there); null: none.
extern void (*g_RoomAfterCreationCode)();

// Saved games: the number of running-copy slots, and the replacement of every running copy by the
// rooms a saved game holds (null slots: none). The copy at currentIndex becomes the current room,
// taken up again as a persistent room is: its instances rejoin their objects, the id map, their
// layers and the collision tree, without events.
int32_t Room_RunningCount();
void Room_ReplaceRunning(std::vector<std::unique_ptr<CRoom>> rooms, int32_t currentIndex);

// The number of persistent instances waiting to enter the next room (tests).
int32_t Room_CarriedInstanceCount();
