#pragma once
// Joins the objects, instances and event dispatch to the rest of the runner: the loader of the
// object chunk, the error reporter's object names, the input side's instance world, the sprite
// table (frame counts, boxes, point tests) and the start-up and shutdown steps of objects and
// instances. Start-up calls it once, before the game data file is loaded.
void Object_InstallServices();
