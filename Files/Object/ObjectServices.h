#pragma once
// Joins the objects, instances and event dispatch to the rest of the runner: the loader of the
// object chunk, the error reporter's object names, the input side's instance world, the sprite
// table (frame counts, boxes, point tests). Start-up calls it once, before the game data file is
// loaded.
void Object_InstallServices();

// Game start: the header's settings, then the per-event object lists the frame walks. False when
// an object's actions cannot be prepared.
bool ObjectServices_PrepareGame();
// Shutdown, after the instances are gone: the event lists and the objects.
void ObjectServices_FreeGame();
