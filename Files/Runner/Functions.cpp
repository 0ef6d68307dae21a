#include "Files/Runner/Functions.h"

#include "Files/Base/Console.h"
#include "Files/Code/Code_Function.h"
#include "Files/Background/Function_Background.h"
#include "Files/Code/CompiledInterface.h"
#include "Files/DataStructures/Function_Ds.h"
#include "Files/Font/Function_Font.h"
#include "Files/File/Function_File.h"
#include "Files/Function/Function_Date.h"
#include "Files/Function/Function_Digest.h"
#include "Files/Function/Function_Math.h"
#include "Files/Graphics/Function_Texture.h"
#include "Files/Graphics/GraphicsRegistration.h"
#include "Files/Graphics/VertexFormat_Functions.h"
#include "Files/IO/Function_Gestures.h"
#include "Files/IO/Function_IO.h"
#include "Files/IO/Function_Keyboard.h"
#include "Files/IO/Function_Mouse.h"
#include "Files/IO/Function_VirtualKeys.h"
#include "Files/Motion/Function_Motion.h"
#include "Files/Object/Function_Collision.h"
#include "Files/Object/Function_Instance.h"
#include "Files/Object/Function_Object.h"
#include "Files/Object/InstanceActivation.h"
#include "Files/Path/Function_Path.h"
#include "Files/Room/Function_ApplicationSurface.h"
#include "Files/Room/Function_Layer.h"
#include "Files/Room/Function_Room.h"
#include "Files/Room/Function_Tile.h"
#include "Files/Room/TilemapFunctions.h"
#include "Files/Run/GameLoad.h"
#include "Files/Run/RoomFlow.h"
#include "Files/Script/Script_Main.h"
#include "Files/Sprite/SpriteFunctions.h"
#include "Files/Variable/Function_VariableReflection.h"
#include "Files/timeline/Function_TimeLine.h"

namespace {

using Registration = void (*)();

struct FunctionGroup {
    const char* line;
    Registration registrations[10];  // run in order; null entries end the list
};

void InstanceBuiltins() { Function_Instance_Register(Game_IsNewerModel()); }
void RoomBuiltins() { Function_Room_Register(Game_IsNewerModel()); }
void ObjectBuiltins() { Function_Object_Register(Game_IsNewerModel()); }

// Built-ins that only the newer engine model has.
void NewerModelKeyboard() {
    if (Game_IsNewerModel()) Function_KeyboardVirtual_Register();
}
void NewerModelGestures() {
    if (Game_IsNewerModel()) Function_Gestures_Register();
}

// The order fixes every built-in's index in the function table. A group whose owner has not
// landed yet registers nothing but keeps its place.
const FunctionGroup kGroups[] = {
    {"HighScore..", {}},
    {"Game..", {InstanceBuiltins, Function_InstanceActivation_Register, Function_RoomFlow_Register, Function_Game_Register,
                Function_RoomTransition_Register, Function_Motion_Register, Function_MotionPlanning_Register,
                Function_Collision_Register, Function_Geometry_Register}},
    {"Math..", {Function_Math_Init}},
    {"Graphic..", {Function_Graphics_Register, Function_Tile_Register}},
    {"Action..", {}},
    {"File..", {Function_File_Init}},
    {"Resource..", {Sprite_RegisterBuiltins, Function_Texture_Init, Function_Font_RegisterResource,
                    ObjectBuiltins, RoomBuiltins, Function_Path_Register, Function_TimeLine_Register,
                    Background_RegisterBuiltins}},
    {"Interaction..", {Function_IO_RegisterInput, NewerModelKeyboard, Function_IO_RegisterControl, NewerModelGestures}},
    {"3D..", {}},
    {"Particle..", {}},
    {"Misc..", {Function_Event_Register, Script_RegisterBuiltins, CompiledInterface_RegisterBuiltins,
                Function_VariableReflection_Register, Function_Date_Init, Function_Alarm_Register}},
    {"DS..", {Function_Data_Structures_Register}},
    {"Sound..", {}},
    {"Physics..", {}},
    {"Gamepad..", {}},
    {"Buffers..", {}},
    {"Networking..", {}},
    {"Shaders..", {VertexFormat_RegisterFunctions}},
    {"Velunor..", {Function_VirtualKeys_Register, Function_DeviceMouse_Register, Function_Digest_Init,
                   LayerFunctions_RegisterLayers, Tilemap_RegisterBuiltins, LayerFunctions_RegisterTiles,
                   Function_ApplicationSurface_Register}},
};

}  // namespace

namespace {
int32_t g_preStartCount = 0;
}  // namespace

void Function_MarkPreStartCount() { g_preStartCount = Function_Count(); }

void Function_RegisterAll() {
    // A second general header in the file reads the header again but must not register twice.
    if (Function_Count() > g_preStartCount) return;
    for (const FunctionGroup& group : kGroups) {
        DebugConsole->Output("%s\n", group.line);
        for (Registration registration : group.registrations) {
            if (!registration) break;
            registration();
        }
    }
    DebugConsole->Output("Fini\n");
}
