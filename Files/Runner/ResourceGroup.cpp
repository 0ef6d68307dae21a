/*
 * Pairs every name and argument count listed here with a function pointer looked up in the family
 * tables, and builds the group's tables from the pairs before main. Ordered walks one list, BodyOf
 * searches kSources for each entry, and a name without a usable match is noted in Missing and
 * given Missing_Body, so each table keeps the length and order of its list. The lookup happens
 * once, when the table is initialised, so the family tables must hold their rows by then. A family
 * row added later would not reach these tables.
 */
#include "Files/Runner/ResourceGroup.h"

#include <cstring>
#include <forward_list>

#include "Files/Background/Function_Background.h"
#include "Files/Font/Function_Font.h"
#include "Files/Graphics/Function_Texture.h"
#include "Files/Object/Function_Object.h"
#include "Files/Path/Function_Path.h"
#include "Files/Room/Function_Room.h"
#include "Files/Run/Function_Asset.h"
#include "Files/Script/Script_Main.h"
#include "Files/Sound/Function_Sound.h"
#include "Files/Sprite/Function_Sprite.h"
#include "Files/timeline/Function_TimeLine.h"

namespace {

// One wanted entry. The count goes into the finished row as written here, even when BodyOf found
// the body through a row registered with another count.
struct NameCount {
    const char* name;
    int32_t count;
};

// The tables BodyOf searches, in search order. When two rows agree in both name and count, the one
// in the earlier table wins. A family absent from this array is not searched, so its names would
// end up in Missing.
const BuiltinTable* const kSources[] = {
    &Sprite_QueryBuiltins,
    &Sprite_CreationBuiltins,
    &Background_Builtins,
    &Texture_Builtins,
    &SoundResource_Builtins,
    &Font_Builtins,
    &Script_Builtins,
    &Path_Builtins,
    &TimeLine_Builtins,
    &Object_Builtins,
    &Object_LegacyDepthGetter,
    &Object_PropertyBuiltins,
    &Object_LegacyDepthSetter,
    &Object_EditBuiltins,
    &Room_Builtins,
    &Room_LegacyViewBuiltins,
    &Room_ViewportBuiltins,
    &Room_EditBuiltins,
    &Room_CameraBuiltins,
    &Asset_Builtins,
};

// A local static is built on the first call, so the list is ready whichever initialiser asks for
// it first.
std::vector<std::string>& Missing() {
    static std::vector<std::string> missing;
    return missing;
}

// Leaves the result argument exactly as the caller set it and ignores the rest, so calling a
// missing name has no effect.
void Missing_Body(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {}

// The family's body for the name. A name its family registers with two argument counts is told
// apart by the count.
TRoutine BodyOf(const NameCount& wanted) {
    // Holds the latest row that has the right name but another count. It is used only if it turns
    // out to be the single one.
    TRoutine only = nullptr;
    int found = 0;
    for (const BuiltinTable* table : kSources) {
        for (const BuiltinRow& row : *table) {
            if (std::strcmp(row.name, wanted.name) != 0) continue;
            // An exact match ends the search at once. For {"background_create_color", 4}, a row of
            // that name with 3 arguments only raises found to 1, and the later row with 4 is the
            // one returned.
            if (row.argumentCount == wanted.count) return row.function;
            only = row.function;
            ++found;
        }
    }
    // One row under the name is unambiguous, so its body is taken although the counts differ. With
    // two or more rows and no exact count there is no telling which is meant, and the name is
    // treated like one that was not found.
    if (found == 1) return only;
    // Noted once per list entry, so a name listed with two counts can appear twice.
    Missing().push_back(wanted.name);
    return Missing_Body;
}

// N comes from the array itself, so a list can grow without a length to update. Each distinct N is
// its own instantiation with its own kept list: lists of equal length, such as the two-entry ones,
// share one, which does no harm because every call adds a separate vector.
template <size_t N>
BuiltinTable Ordered(const NameCount (&names)[N]) {
    // The rows live as long as the program: the list that holds them is never destroyed, since
    // the tables are read until the very end.
    static auto* kept = new std::forward_list<std::vector<BuiltinRow>>();
    // A forward_list never moves its elements, so the vectors behind earlier tables stay where
    // they are when another is added.
    std::vector<BuiltinRow>& rows = kept->emplace_front();
    // The vector may reallocate while it grows. The table is therefore made from it only on
    // return, after the last row is in, and the vector must not change afterwards.
    for (const NameCount& entry : names) rows.push_back({entry.name, BodyOf(entry), entry.count});
    return rows;
}

// The second argument counts of some background built-ins, and the alpha-channel forms of the
// sprite and background loaders, follow the names they belong with.
constexpr NameCount kSprites[] = {
    {"sprite_name", 1},
    {"sprite_exists", 1},
    {"sprite_get_name", 1},
    {"sprite_get_number", 1},
    {"sprite_get_width", 1},
    {"sprite_get_height", 1},
    {"sprite_get_transparent", 1},
    {"sprite_get_smooth", 1},
    {"sprite_get_preload", 1},
    {"sprite_get_xoffset", 1},
    {"sprite_get_yoffset", 1},
    {"sprite_get_bbox_mode", 1},
    {"sprite_get_bbox_left", 1},
    {"sprite_get_bbox_right", 1},
    {"sprite_get_bbox_top", 1},
    {"sprite_get_bbox_bottom", 1},
    {"sprite_get_precise", 1},
    {"sprite_collision_mask", 9},
    {"sprite_set_cache_size", 2},
    {"sprite_set_cache_size_ext", 3},
    {"font_set_cache_size", 2},
    {"sprite_get_tpe", 2},
    {"sprite_set_offset", 3},
    {"sprite_set_bbox_mode", 2},
    {"sprite_set_bbox", 5},
    {"sprite_set_precise", 2},
    {"sprite_set_alpha_from_sprite", 2},
    {"sprite_add", 6},
    {"sprite_add_alpha", 6},
    {"sprite_create_from_screen", 8},
    {"sprite_add_from_screen", 7},
    {"sprite_create_from_surface", 9},
    {"sprite_add_from_surface", 8},
    {"sprite_replace", 7},
    {"sprite_replace_alpha", 7},
    {"sprite_add_sprite", 1},
    {"sprite_replace_sprite", 2},
    {"sprite_save_strip", 2},
    {"sprite_delete", 1},
    {"sprite_duplicate", 1},
    {"sprite_assign", 2},
    {"sprite_merge", 2},
    {"sprite_save", 3},
    {"sprite_prefetch", 1},
    {"sprite_prefetch_multi", 1},
    {"sprite_flush", 1},
    {"sprite_flush_multi", 1},
};
// Separate from kSprites because only one engine model has these names. Moving one into kSprites
// would put it in the table of both models.
constexpr NameCount kSpriteSpeeds[] = {{"sprite_set_speed", 3}, {"sprite_get_speed_type", 1}, {"sprite_get_speed", 1}};
// Names with two counts are listed once per count, side by side, and each entry resolves to its
// own body: background_replace with 4 and with 5 makes two rows.
constexpr NameCount kBackgrounds[] = {
    {"background_name", 1},
    {"background_exists", 1},
    {"background_get_name", 1},
    {"background_get_width", 1},
    {"background_get_height", 1},
    {"background_get_transparent", 1},
    {"background_get_smooth", 1},
    {"background_get_preload", 1},
    {"background_set_alpha_from_background", 2},
    {"background_create_color", 3},
    {"background_create_color", 4},
    {"background_create_colour", 3},
    {"background_create_colour", 4},
    {"background_replace", 4},
    {"background_replace", 5},
    {"background_replace_alpha", 3},
    {"background_create_from_screen", 6},
    {"background_create_from_screen", 7},
    {"background_create_from_surface", 7},
    {"background_create_from_surface", 8},
    {"background_create_gradient", 5},
    {"background_create_gradient", 6},
    {"background_add", 3},
    {"background_add", 4},
    {"background_add_alpha", 2},
    {"background_add_background", 1},
    {"background_replace_background", 2},
    {"background_delete", 1},
    {"background_duplicate", 1},
    {"background_assign", 2},
    {"background_save", 2},
    {"background_prefetch", 1},
    {"background_prefetch_multi", 1},
    {"background_flush", 1},
    {"background_flush_multi", 1},
};
constexpr NameCount kTextures[] = {
    {"texture_is_ready", 1},          {"texture_prefetch", 1},         {"texture_flush", 1},
    {"texturegroup_get_textures", 1}, {"texturegroup_get_sprites", 1}, {"texturegroup_get_fonts", 1},
    {"texturegroup_get_tilesets", 1}, {"texture_debug_messages", 1},
};
// One run may span several families, since BodyOf looks a name up in all of them. This one stops
// at object_get_visible because the next names in the fixed order belong to one model only.
constexpr NameCount kUpToObjects[] = {
    {"sound_name", 1},
    {"sound_exists", 1},
    {"sound_get_name", 1},
    {"sound_get_kind", 1},
    {"sound_get_preload", 1},
    {"sound_discard", 1},
    {"sound_restore", 1},
    {"sound_add", 3},
    {"sound_replace", 4},
    {"sound_delete", 1},
    {"audio_delete", 1},
    {"font_name", 1},
    {"font_exists", 1},
    {"font_get_name", 1},
    {"font_get_fontname", 1},
    {"font_get_size", 1},
    {"font_get_bold", 1},
    {"font_get_italic", 1},
    {"font_get_first", 1},
    {"font_get_last", 1},
    {"font_add_enable_aa", 1},
    {"font_add_get_enable_aa", 0},
    {"font_add", 6},
    {"font_add_sprite", 4},
    {"font_add_sprite_ext", 4},
    {"font_replace_sprite", 5},
    {"font_replace_sprite_ext", 5},
    {"font_delete", 1},
    {"font_set_dynamic_texture_size", 1},
    {"font_get_dynamic_texture_size", 0},
    {"script_exists", 1},
    {"script_get_name", 1},
    {"script_get_text", 1},
    {"script_execute", -1},
    {"path_name", 1},
    {"path_exists", 1},
    {"path_get_name", 1},
    {"path_get_length", 1},
    {"path_get_time", 2},
    {"path_get_kind", 1},
    {"path_get_closed", 1},
    {"path_get_precision", 1},
    {"path_get_number", 1},
    {"path_get_point_x", 2},
    {"path_get_point_y", 2},
    {"path_get_point_speed", 2},
    {"path_get_x", 2},
    {"path_get_y", 2},
    {"path_get_speed", 2},
    {"path_set_kind", 2},
    {"path_set_closed", 2},
    {"path_set_precision", 2},
    {"path_add", 0},
    {"path_duplicate", 1},
    {"path_assign", 2},
    {"path_append", 2},
    {"path_delete", 1},
    {"path_add_point", 4},
    {"path_insert_point", 5},
    {"path_change_point", 5},
    {"path_delete_point", 2},
    {"path_clear_points", 1},
    {"path_reverse", 1},
    {"path_mirror", 1},
    {"path_flip", 1},
    {"path_rotate", 2},
    {"path_rescale", 3},
    {"path_shift", 3},
    {"timeline_name", 1},
    {"timeline_exists", 1},
    {"timeline_get_name", 1},
    {"timeline_add", 0},
    {"timeline_delete", 1},
    {"timeline_moment_clear", 2},
    {"timeline_clear", 1},
    {"timeline_moment_add", 3},
    {"timeline_moment_add_script", 3},
    {"timeline_size", 1},
    {"timeline_max_moment", 1},
    {"object_name", 1},
    {"object_exists", 1},
    {"object_get_name", 1},
    {"object_get_sprite", 1},
    {"object_get_solid", 1},
    {"object_get_visible", 1},
};
// Sits between object_get_visible and object_get_persistent in the fixed order, which is why the
// object names around it are split into two lists.
constexpr NameCount kObjectDepths[] = {{"object_get_depth", 1}, {"object_set_depth", 2}};
constexpr NameCount kUpToRooms[] = {
    {"object_get_persistent", 1},
    {"object_get_mask", 1},
    {"object_get_parent", 1},
    {"object_get_physics", 1},
    {"object_is_ancestor", 2},
    {"object_set_sprite", 2},
    {"object_set_solid", 2},
    {"object_set_visible", 2},
    {"object_set_persistent", 2},
    {"object_set_mask", 2},
    {"object_set_parent", 2},
    {"object_set_collisions", 2},
    {"object_add", 0},
    {"object_delete", 1},
    {"object_event_clear", 3},
    {"object_event_add", 4},
    {"room_name", 1},
    {"room_exists", 1},
    {"room_get_name", 1},
    {"room_set_width", 2},
    {"room_set_height", 2},
    {"room_set_caption", 2},
    {"room_set_persistent", 2},
    {"room_set_code", 2},
    {"room_set_background_color", 3},
    {"room_set_background_colour", 3},
    {"room_set_background", 12},
};
constexpr NameCount kRoomView[] = {{"room_set_view", 16}};
constexpr NameCount kRoomViewports[] = {{"room_set_viewport", 7}, {"room_get_viewport", 2}};
constexpr NameCount kRoomEdits[] = {
    {"room_set_view_enabled", 2}, {"room_add", 0},           {"room_duplicate", 1},
    {"room_assign", 2},           {"room_instance_add", 4},  {"room_instance_clear", 1},
    {"room_tile_add", 9},         {"room_tile_add_ext", 12}, {"room_tile_clear", 1},
};
constexpr NameCount kRoomCameras[] = {{"room_get_camera", 2}, {"room_set_camera", 3}};
constexpr NameCount kAssets[] = {{"asset_get_index", 1}, {"asset_get_type", 1}};

}  // namespace

// These definitions initialise from top to bottom, so Missing collects its names in the order of
// the group. The extern declarations in the header give the const tables external linkage; without
// them each would be private to this source.
const BuiltinTable ResourceSprites_Builtins = Ordered(kSprites);
const BuiltinTable ResourceSpriteSpeeds_Builtins = Ordered(kSpriteSpeeds);
const BuiltinTable ResourceBackgrounds_Builtins = Ordered(kBackgrounds);
const BuiltinTable ResourceTextures_Builtins = Ordered(kTextures);
const BuiltinTable ResourceUpToObjects_Builtins = Ordered(kUpToObjects);
const BuiltinTable ResourceObjectDepths_Builtins = Ordered(kObjectDepths);
const BuiltinTable ResourceUpToRooms_Builtins = Ordered(kUpToRooms);
const BuiltinTable ResourceRoomView_Builtins = Ordered(kRoomView);
const BuiltinTable ResourceRoomViewports_Builtins = Ordered(kRoomViewports);
const BuiltinTable ResourceRoomEdits_Builtins = Ordered(kRoomEdits);
const BuiltinTable ResourceRoomCameras_Builtins = Ordered(kRoomCameras);
const BuiltinTable ResourceAssets_Builtins = Ordered(kAssets);

std::span<const BuiltinTable* const> ResourceGroup_Sources() { return kSources; }
// Refers to the live list, which is complete once the last table above has been initialised.
const std::vector<std::string>& ResourceGroup_Missing() { return Missing(); }
