#pragma once
// What the rest of the runner reaches physics through: the room's world services, the instance's
// body hooks, the frame's physics step and the phy_ variables. Start-up installs them all.

#include <cstdint>

class CPhysicsWorld;

void Physics_InstallServices();
// Library assertions stay silent; with debugging on this only records that it is.
void Physics_InstallAssertHandler();
bool Physics_AssertHandlerInstalled();

// The frame's physics step: steps the world of the handle (a live world, else nothing) at the
// frame rate, moving its instances; true, as the frame then leaves their motion to it.
bool Physics_StepWorld(void* handle, int32_t frameRate, bool anyPath);

// The current room's world (null without a room or world) and whether there is a current room.
CPhysicsWorld* Physics_CurrentWorld();
bool Physics_HasCurrentRoom();
// Frames per second for per-frame quantities: the game speed under the newer timing model, else
// the room speed.
int32_t Physics_FrameRate();
