#pragma once
// The particle area's place in the runner: the steps it plugs into start-up, the frame, the room
// changes, the room drawing and shutdown, and its whole-area clear-ups.

// Installs the frame's update, the room drawing's services, the room-change hooks and the start-up
// and shutdown steps (pre-start calls it).
void Particle_InstallServices();
// Destroys every system and type (pre-start, before a game starts).
void Particle_ClearAll();
// Everything, the shape textures too (shutdown). The rooms are gone by then: no layer is touched.
void Particle_Shutdown();
// Effect_Clear, then the systems return to the new room's layers.
void Particle_RoomStart();
