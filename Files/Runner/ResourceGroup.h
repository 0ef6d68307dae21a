#pragma once
// The "Resource.." group in its fixed order: sprites, backgrounds, textures, sounds, fonts, scripts,
// paths, timelines, objects, rooms, then the asset lookups. The bodies live in each family's own
// binding table; this group lists the names in their order with their argument counts and takes
// each body from its family's table. The tables below are the group's runs of one engine model.

#include <span>
#include <string>
#include <vector>

#include "Files/Code/Code_Function.h"

extern const BuiltinTable ResourceSprites_Builtins;        // both models
extern const BuiltinTable ResourceSpriteSpeeds_Builtins;   // newer model
extern const BuiltinTable ResourceBackgrounds_Builtins;    // both
extern const BuiltinTable ResourceTextures_Builtins;       // newer
extern const BuiltinTable ResourceUpToObjects_Builtins;    // both: sounds .. object_get_visible
extern const BuiltinTable ResourceObjectDepths_Builtins;   // older
extern const BuiltinTable ResourceUpToRooms_Builtins;      // both: object_get_persistent .. room_set_background
extern const BuiltinTable ResourceRoomView_Builtins;       // older
extern const BuiltinTable ResourceRoomViewports_Builtins;  // newer
extern const BuiltinTable ResourceRoomEdits_Builtins;      // both
extern const BuiltinTable ResourceRoomCameras_Builtins;    // newer
extern const BuiltinTable ResourceAssets_Builtins;         // both

// The family tables the bodies come from.
std::span<const BuiltinTable* const> ResourceGroup_Sources();
// Names of the group that no family table has (each got a body that does nothing).
const std::vector<std::string>& ResourceGroup_Missing();
