/*
 * Registers the built-in functions that scripts call, group by group, from constant lists of
 * tables. Function_RegisterAll walks the groups in order and hands each to RegisterGroup, which
 * runs the group's hooks around adding its tables. An entry may be tied to the legacy or the newer
 * game model, or dropped when extension calls are disabled, so the resulting function table
 * depends on the loaded game and on g_CommandLine. Function_MarkPreStartCount has to run before
 * Function_RegisterAll, because the count it stores is how a repeated registration is recognised.
 */
#include "Files/Runner/Functions.h"

#include <cstring>

#include "Files/Background/Function_Background.h"
#include "Files/Buffer/Function_Buffer.h"
#include "Files/Base/Console.h"
#include "Files/Code/Code_Function.h"
#include "Files/Code/CompiledInterface.h"
#include "Files/Collision/Function_Collision.h"
#include "Files/DataStructures/Function_Ds.h"
#include "Files/Debug/Function_Debug.h"
#include "Files/Extension/Function_Extension.h"
#include "Files/File/Function_File.h"
#include "Files/Font/Function_Font.h"
#include "Files/Function/Function_Action.h"
#include "Files/Function/Function_CSV.h"
#include "Files/Function/Function_Date.h"
#include "Files/Function/Function_Digest.h"
#include "Files/Function/Function_External.h"
#include "Files/Function/Function_Interaction.h"
#include "Files/Function/Function_Math.h"
#include "Files/Function/Function_PlatformStubs.h"
#include "Files/Function/Function_System.h"
#include "Files/Function/Velunor_Functions.h"
#include "Files/Graphics/Function_Colour.h"
#include "Files/Graphics/Function_D3D.h"
#include "Files/Graphics/Function_Display.h"
#include "Files/Graphics/Function_DrawState.h"
#include "Files/Graphics/Function_DrawSurface.h"
#include "Files/Graphics/Function_GPUState.h"
#include "Files/Graphics/Function_Gif.h"
#include "Files/Graphics/Function_Matrix.h"
#include "Files/Graphics/Function_Model3D.h"
#include "Files/Graphics/Function_Primitives.h"
#include "Files/Graphics/Function_ScreenSave.h"
#include "Files/Graphics/Function_Shader.h"
#include "Files/Graphics/Function_Shapes.h"
#include "Files/Graphics/Function_Surface.h"
#include "Files/Graphics/Function_Texture.h"
#include "Files/Graphics/Function_Window.h"
#include "Files/Graphics/LightsFog_Functions.h"
#include "Files/Graphics/VertexBuffer_Functions.h"
#include "Files/Graphics/VertexFormat_Functions.h"
#include "Files/IO/Function_Gamepad.h"
#include "Files/IO/Function_Gestures.h"
#include "Files/IO/Gamepad.h"
#include "Files/IO/Function_IO.h"
#include "Files/IO/Function_Joystick.h"
#include "Files/IO/Function_Keyboard.h"
#include "Files/IO/Function_Mouse.h"
#include "Files/javascript/JS_Internal.h"
#include "Files/IO/Function_VirtualKeys.h"
#include "Files/Motion/Function_Motion.h"
#include "Files/Object/Function_Instance.h"
#include "Files/Object/Function_Object.h"
#include "Files/Networking/Function_Http.h"
#include "Files/Networking/Function_Network.h"
#include "Files/OS/Achievement.h"
#include "Files/OS/Push.h"
#include "Files/Object/InstanceActivation.h"
#include "Files/Particle/Function_Particle.h"
#include "Files/Path/Function_Path.h"
#include "Files/Physics/Function_Physics.h"
#include "Files/Room/Function_ApplicationSurface.h"
#include "Files/Room/Function_Layer.h"
#include "Files/Room/Function_Room.h"
#include "Files/Room/Function_Tile.h"
#include "Files/Room/TilemapFunctions.h"
#include "Files/File/LoadedGame.h"
#include "Files/Run/HighScore.h"
#include "Files/Run/RoomFlow.h"
#include "Files/Run/SavedGame.h"
#include "Files/File/GameFileHeader.h"
#include "Files/Runner/CommandLine.h"
#include "Files/Runner/ResourceGroup.h"
#include "Files/Script/Script_Main.h"
#include "Files/Sound/Function_Sound.h"
#include "Files/Sprite/Function_DrawSprite.h"
#include "Files/Sprite/Function_Skeleton.h"
#include "Files/Sprite/Function_Sprite.h"
#include "Files/Steam/Function_Steam.h"
#include "Files/Steam/SteamCore.h"
#include "Files/Variable/Function_VariableReflection.h"
#include "Files/timeline/Function_TimeLine.h"
#include "Files/javascript/Function_JSInternal.h"

namespace {

using enum BuiltinModel;

// The order fixes every built-in's index in the function table. A group whose owner has not
// landed yet registers nothing but keeps its place.
constexpr BuiltinGroupEntry kGame[] = {
    {&Motion_Builtins},                     // move_random
    {&Collision_PlaceBuiltins},             // place_free .. place_snapped
    {&Motion_MoveBuiltins},                 // move_snap .. motion_add
    {&Collision_DistanceBuiltins},          // distance_to_point, distance_to_object
    {&Motion_PathBuiltins},                 // path_start, path_end
    {&MotionPlanning_Builtins},             // mp_linear_step ..
    {&Collision_Builtins},                  // collision_point .. collision_line_list
    {&Instance_Builtins},                   // instance_find .. instance_number
    {&Collision_InstancePositionBuiltins},  // instance_position, instance_position_list
    {&Instance_NearestBuiltins},            // instance_nearest, instance_furthest
    {&Collision_InstancePlaceBuiltins},     // instance_place, instance_place_list
    {&Instance_LegacyCreateBuiltins, Legacy},
    {&Instance_LifecycleBuiltins},       // instance_create_depth .. instance_destroy
    {&Collision_PositionBuiltins},       // position_empty, position_meeting
    {&Instance_PositionChangeBuiltins},  // position_destroy, position_change, instance_id_get
    {&InstanceActivation_Builtins},
    {&RoomFlow_Builtins},
    {&Game_Builtins},
    {&SavedGame_Builtins},
    {&RoomTransition_Builtins},
    {&Geometry_Builtins},
};

// None of these tables is tied to a model, so numbers, strings and arrays are added in this order
// for both.
constexpr BuiltinGroupEntry kMath[] = {
    {&Math_NumberBuiltins},
    {&String_Builtins},
    {&Array_Builtins},
};

// The graphic group's runs interleave the tables of the display, the window, the draw state, the
// drawing, sprites, backgrounds, fonts, tiles and surfaces.
constexpr BuiltinGroupEntry kGraphic[] = {
    {&Display_Builtins},                   // display_get_width ..
    {&DrawState_DrawEventBuiltins},        // draw_enable_drawevent
    {&Display_TimingBuiltins},             // display_get_windows_vertex_buffer_method ..
    {&Window_Builtins},                    // window_set_visible .. window_views_mouse_set
    {&ScreenSave_Builtins},                // screen_save .. draw_getpixel_ext
    {&DrawState_ColourBuiltins},           // draw_set_color .. draw_get_alpha
    {&Colour_Builtins},                    // make_color .. merge_colour
    {&DrawState_BlendBuiltins},            // draw_set_blend_mode .. draw_clear_alpha
    {&Shapes_Builtins},                    // draw_point .. draw_ellipse_colour
    {&DrawState_CirclePrecisionBuiltins},  // draw_get_circle_precision, draw_set_circle_precision
    {&Primitives_Builtins},                // draw_primitive_begin ..
    {&Sprite_UvsBuiltins},                 // sprite_get_uvs
    {&Background_UvsBuiltins},             // background_get_uvs
    {&Font_UvsBuiltins},                   // font_get_uvs
    {&Sprite_TextureBuiltins},             // sprite_get_texture
    {&Background_TextureBuiltins},         // background_get_texture
    {&Font_TextureBuiltins},               // font_get_texture
    {&SurfaceTexture_Builtins},            // texture_exists .. texture_get_uvs
    {&Text_StateBuiltins},                 // draw_get_font .. draw_set_valign
    {&Font_MeasureBuiltins},               // string_width .. string_height_ext
    {&Text_DrawBuiltins},                  // draw_text ..
    {&Sprite_CollisionShapeBuiltins},      // collision_shape
    {&Sprite_DrawBuiltins},                // draw_self .. draw_background_tiled_ext
    {&DrawState_CornerIdBuiltins},         // shader_enable_corner_id
    {&Tile_Builtins},                      // legacy tiles
    {&Surface_Builtins},                   // surface_create .. surface_get_depth_disable
    {&DrawSurface_Builtins},               // draw_surface ..
    {&Surface_PixelBuiltins},              // surface_save .. surface_copy_part
    {&Skeleton_Builtins},                  // skeletal animation
    {&DrawState_SwfBuiltins},              // draw_enable_swf_aa ..
};

// Besides files this group holds the HTTP, JSON and CSV tables. HTTP is registered here, well
// ahead of the networking group, and moving it there would shift the index of everything in
// between.
constexpr BuiltinGroupEntry kFile[] = {
    {&FileBinary_Builtins}, {&FileText_Builtins}, {&FileLegacy_Builtins},  {&FileSystem_Builtins}, {&Ini_Builtins},
    {&Http_Builtins},       {&Json_Builtins},     {&FileArchive_Builtins}, {&Csv_Builtins},
};

// The model markers make the two function tables differ: six entries apply to both models, four to
// the newer and two to the legacy one. The legacy model thus adds eight tables here and the newer
// model ten.
constexpr BuiltinGroupEntry kResource[] = {
    {&ResourceSprites_Builtins},
    {&ResourceSpriteSpeeds_Builtins, Newer},
    {&ResourceBackgrounds_Builtins},
    {&ResourceTextures_Builtins, Newer},
    {&ResourceUpToObjects_Builtins},
    {&ResourceObjectDepths_Builtins, Legacy},
    {&ResourceUpToRooms_Builtins},
    {&ResourceRoomView_Builtins, Legacy},
    {&ResourceRoomViewports_Builtins, Newer},
    {&ResourceRoomEdits_Builtins},
    {&ResourceRoomCameras_Builtins, Newer},
    {&ResourceAssets_Builtins},
};

// Read row by row, left to right. The legacy model gets the joystick table and the newer one the
// virtual keyboard and gestures tables, which makes six tables against seven.
constexpr BuiltinGroupEntry kInteraction[] = {
    {&Interaction_Builtins},      {&Keyboard_Builtins},  {&Mouse_Builtins},       {&KeyboardVirtual_Builtins, Newer},
    {&Joystick_Builtins, Legacy}, {&IO_ControlBuiltins}, {&Velunor_GpioBuiltins}, {&Gestures_Builtins, Newer},
};

// The 3D group's three runs: legacy model, every model, newer model.
constexpr BuiltinGroupEntry kThreeD[] = {
    {&D3D_Builtins, Legacy},                 // d3d_start .. d3d_set_shading
    {&LightsFog_D3DSetFogBuiltins, Legacy},  // d3d_set_fog
    {&D3D_FromCullingBuiltins, Legacy},      // d3d_set_culling .. d3d_transform_vertex
    {&Model3D_Builtins, Legacy},
    {&LightsFog_LegacyBuiltins, Legacy},
    {&GPUState_LegacyBuiltins, Legacy},
    {&Matrix_Builtins},
    {&GPUState_FlushBuiltins},
    {&MatrixStack_Builtins, Newer},
    {&GPUState_Builtins, Newer},                 // gpu_set_blendenable .. gpu_set_zwriteenable
    {&LightsFog_GPUSetFogBuiltins, Newer},       // gpu_set_fog
    {&GPUState_FromSetCullModeBuiltins, Newer},  // gpu_set_cullmode .. gpu_get_zwriteenable
    {&LightsFog_GPUGetFogBuiltins, Newer},       // gpu_get_fog
    {&GPUState_FromGetCullModeBuiltins, Newer},  // gpu_get_cullmode .. gpu_set_state
    {&LightsFog_Builtins, Newer},
};

// The layer table sits between the other two, so in the newer model the emitter built-ins start
// later by the size of that table.
constexpr BuiltinGroupEntry kParticle[] = {
    {&Particle_Builtins},
    {&Particle_LayerBuiltins, Newer},
    {&Particle_EmitterBuiltins},
};

// Two entries here are conditional: the external calls, which drop out when extension calls are
// disabled, and the GIF table, which needs the newer model. Of the thirteen tables a legacy game
// with extension calls disabled gets eleven.
constexpr BuiltinGroupEntry kMisc[] = {
    {&Event_Builtins},
    {.table = &External_Builtins, .extensionCalls = true},
    {&System_WindowBuiltins},
    {&Debug_Builtins},
    {&CompiledInterface_Builtins},
    {&System_ProcessBuiltins},
    {&Gif_Builtins, Newer},
    {&Alarm_Builtins},
    {&VariableReflection_Builtins},
    {&System_ClipboardBuiltins},
    {&Date_Builtins},
    {&Game_SpeedBuiltins},
    {&Extension_Builtins},
};

// Registered straight after the graphic group. The group's start hook, Action_RegisterBuiltins,
// runs before this table is added.
constexpr BuiltinGroupEntry kAction[] = {
    {&Action_Builtins},
};

// Read row by row, left to right. Once all eight tables are in, the group also hands over
// unchecked variants for the grid built-ins.
constexpr BuiltinGroupEntry kDs[] = {
    {&Ds_Builtins},    {&DsStack_Builtins},  {&DsQueue_Builtins},    {&DsList_Builtins},
    {&DsMap_Builtins}, {&DsSecure_Builtins}, {&DsPriority_Builtins}, {&DsGrid_Builtins},
};

// The byte-buffer built-ins come first once they land.
constexpr BuiltinGroupEntry kBuffers[] = {
    {&Buffer_Builtins},
    {&VertexBuffer_Builtins},
};

// The legacy sound table carries no model marker despite its name, so newer games get it too,
// ahead of the audio table.
constexpr BuiltinGroupEntry kSound[] = {
    {&SoundLegacy_Builtins},
    {&Cd_Builtins},
    {&Audio_Builtins},
};

// Holds the network table alone; the HTTP built-ins belong to the file group.
constexpr BuiltinGroupEntry kNetworking[] = {
    {&Network_Builtins},
};

// Statistics and leaderboards, cloud files, overlay and user, Workshop items.
constexpr BuiltinGroupEntry kSteam[] = {
    {&SteamStats_Builtins},
    {&SteamCloud_Builtins},
    {&SteamUser_Builtins},
    {&SteamUGC_Builtins},
};

// The group of this table also carries a hook, Gamepad_RegistrationStep, so registering it does
// more than add functions.
constexpr BuiltinGroupEntry kGamepad[] = {
    {&Gamepad_Builtins},
};

// The vertex format built-ins are registered here with the shaders, not with the vertex buffers,
// whose table is in the buffers group.
constexpr BuiltinGroupEntry kShaders[] = {
    {&Shader_Builtins},
    {&VertexFormat_Builtins},
};

// A group of its own, placed between the Steam and the shader groups; folding it into another
// would move its index.
constexpr BuiltinGroupEntry kPush[] = {
    {&Push_Builtins},
};

// The maker's own names: the GUI layer and devices, the OS, achievements, the unsupported names with
// answers of their own, the names implemented elsewhere, then every console name.
constexpr BuiltinGroupEntry kMaker[] = {
    {&ApplicationSurface_Builtins},
    {&Velunor_DisplayBuiltins},
    {&VirtualKeys_Builtins},
    {&Velunor_DeviceBuiltins},
    {&Velunor_OsBuiltins},
    {&Velunor_AchievementBuiltins},
    {&Velunor_UnsupportedBuiltins},
    {&Velunor_ExtensionStubBuiltins},
    {&DeviceMouse_Builtins},
    {&Digest_Builtins},
    {&PlatformStubs_Ps4Builtins},
    // The object model's internal built-ins end the group.
    {&JavaScript_InternalBuiltins},
};

// Registered on every platform and for both models, but without a line in the debug output.
constexpr BuiltinGroupEntry kWindows8[] = {
    {&PlatformStubs_Win8Builtins},
    {&PlatformStubs_UwpBuiltins},
};

// No entry is tied to a model, so legacy games get the layer functions as well. The layer instance
// functions come in three separate runs with other tables between them; joining the runs would
// change the order of the indices.
constexpr BuiltinGroupEntry kLayers[] = {
    {&Layer_Builtins},           {&LayerInstance_Builtins},      {&Layer_PropertyBuiltins},
    {&LayerBackground_Builtins}, {&LayerSprite_Builtins},        {&LayerInstance_ActivationBuiltins},
    {&Tilemap_Builtins},         {&Background_TilesetBuiltins},  {&Tilemap_CellBuiltins},
    {&LayerTile_Builtins},       {&LayerInstance_QueryBuiltins},
};

// Defined last but registered between sound and gamepads: the position in kGroups decides, not the
// place of the list in the source.
constexpr BuiltinGroupEntry kPhysics[] = {
    {&Physics_Builtins},
    {&PhysicsJoint_Builtins},
    {&PhysicsParticle_Builtins},
};

// The order of the groups, together with the order inside each list, gives the registration order,
// so a new table shifts everything after it. The line text serves twice, as debug output and as
// the exact key for Function_RegisterGroup. A group may have no tables at all, like the high
// scores, and exist only for its hook.
constexpr BuiltinGroup kGroups[] = {
    {"HighScore..", {}, nullptr, HighScore_Load},
    {"Game..", kGame},
    {"Math..", kMath},
    {"Graphic..", kGraphic},
    {.line = "Action..", .tables = kAction, .start = Action_RegisterBuiltins},
    {"File..", kFile},
    {"Resource..", kResource},
    {.line = "Interaction..", .tables = kInteraction, .start = Interaction_SetDialogCaption},
    {"3D..", kThreeD, nullptr, nullptr, D3D_GroupRegistered},
    {"Particle..", kParticle},
    {"Misc..", kMisc},
    {"DS..", kDs, &DsGrid_UncheckedBuiltins},
    {"Sound..", kSound},
    {"Physics..", kPhysics},
    {"Gamepad..", kGamepad, nullptr, Gamepad_RegistrationStep},
    {"Buffers..", kBuffers, &VertexBuffer_UncheckedBuiltins},
    {"Networking..", kNetworking},
    {.line = "InitSteamFunctions", .tables = kSteam, .start = Steam_Init, .announced = false},
    {"InitPushFunctions...", kPush},
    {"Shaders..", kShaders},
    // The maker's group: its locks, the achievement cache and availability first, the object model's
    // internal built-ins last.
    {.line = "Velunor..", .tables = kMaker, .start = Achievement_RegistrationStart},
    {.line = "Windows8..", .tables = kWindows8, .announced = false},
    {.line = "Layers..", .tables = kLayers, .announced = false},
};

// How many functions the table held before the groups were registered; stays 0 unless
// Function_MarkPreStartCount is called.
int32_t g_preStartCount = 0;

// Adds one group without checking whether it is already registered; that guard is in
// Function_RegisterAll. Each hook is optional and is skipped when null.
void RegisterGroup(const BuiltinGroup& group, bool newerModel) {
    // Runs before any table of the group is added, so what it sets up is in place first. It runs
    // even if the filter below then leaves out every table.
    if (group.start) group.start();
    // Asked once per group, after the start hook, so all entries of a group are judged by the same
    // answer.
    const bool extensionCallsDisabled = Function_ExtensionCallsDisabled();
    for (const BuiltinGroupEntry& entry : group.tables) {
        // A rejected table is not added and leaves no gap: the next accepted one follows directly.
        if (Function_EntryApplies(entry, newerModel, extensionCallsDisabled)) Function_AddTable(*entry.table);
    }
    // Comes after the loop, when the group's checked built-ins are already in the function table.
    if (group.uncheckedVariants) Function_SetUncheckedVariants(*group.uncheckedVariants);
    if (group.step) group.step();
    // Runs last and, unlike the other two hooks, is told which model was registered.
    if (group.registered) group.registered(newerModel);
}

}  // namespace

// The groups as written, before any filtering by model or extension calls; a caller that wants
// what a game really gets must ask Function_EntryApplies for each entry. The array is static, so
// the span stays valid.
std::span<const BuiltinGroup> Function_Groups() { return kGroups; }

// True for any one of three reasons: the -steam switch, the Steam flag in the game's header, or a
// game started by another game. CommandLine_BuildRestart sets launched for a game change and
// clears it on the return to the exit game, so the answer can differ between lives.
bool Function_ExtensionCallsDisabled() {
    // The flags are consulted only once a header has been read; without one, the header counts as
    // not asking for Steam.
    const bool headerSteam = g_LoadedGame.hasHeader && (g_LoadedGame.header.flags & kHeaderSteam) != 0;
    return g_CommandLine.steam || headerSteam || g_CommandLine.launched;
}

// Depends on its arguments alone. In the newer model D3D_Builtins, marked Legacy, gives false and
// Gif_Builtins, marked Newer, gives true, while Matrix_Builtins applies to both.
bool Function_EntryApplies(const BuiltinGroupEntry& entry, bool newerModel, bool extensionCallsDisabled) {
    // Tested before the model, so disabled extension calls drop the entry whichever model it is
    // for.
    if (entry.extensionCalls && extensionCallsDisabled) return false;
    switch (entry.model) {
        case Any: return true;
        case Legacy: return !newerModel;
        case Newer: return newerModel;
    }
    // Reached only by a value outside the three models; such an entry is kept.
    return true;
}

// Registers the one group whose line matches exactly, dots included: "Math.." is found, "Math" is
// not. The caller chooses the model, nothing is printed, and an unknown line changes nothing and
// returns false. Calling it twice for a group runs its hooks and adds its tables twice.
bool Function_RegisterGroup(const char* line, bool newerModel) {
    for (const BuiltinGroup& group : kGroups) {
        if (std::strcmp(group.line, line) != 0) continue;
        RegisterGroup(group, newerModel);
        return true;
    }
    return false;
}

// Call it after the functions that precede the groups are in and before Function_RegisterAll.
// Called after registration, it would raise the mark to the full count and let the next
// Function_RegisterAll add everything again.
void Function_MarkPreStartCount() { g_preStartCount = Function_Count(); }

void Function_RegisterAll() {
    // A second general header in the file reads the header again but must not register twice.
    if (Function_Count() > g_preStartCount) return;
    // Read once for the whole run, so every group is registered for the same model. The game's
    // model must be known by this point.
    const bool newerModel = Game_IsNewerModel();
    for (const BuiltinGroup& group : kGroups) {
        // Printed before the group is registered, so if a hook fails the last line names the group
        // at work. Groups with announced set to false are registered silently.
        if (group.announced) DebugConsole->Output("%s\n", group.line);
        RegisterGroup(group, newerModel);
    }
    DebugConsole->Output("Fini\n");
}
