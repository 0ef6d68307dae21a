#include "Files/Runner/Functions.h"

#include "Files/Base/Console.h"
#include "Files/Code/Code_Function.h"
#include "Files/Code/CompiledInterface.h"
#include "Files/File/Function_File.h"
#include "Files/Script/Script_Main.h"

namespace {

using Registration = void (*)();

struct FunctionGroup {
    const char* line;
    Registration registrations[4];  // run in order; null entries end the list
};

// The order fixes every built-in's index in the function table. A group whose owner has not
// landed yet registers nothing but keeps its place.
const FunctionGroup kGroups[] = {
    {"HighScore..", {}},
    {"Game..", {}},
    {"Math..", {}},
    {"Graphic..", {}},
    {"Action..", {}},
    {"File..", {Function_File_Init}},
    {"Resource..", {}},
    {"Interaction..", {}},
    {"3D..", {}},
    {"Particle..", {}},
    {"Misc..", {Script_RegisterBuiltins, CompiledInterface_RegisterBuiltins}},
    {"DS..", {}},
    {"Sound..", {}},
    {"Physics..", {}},
    {"Gamepad..", {}},
    {"Buffers..", {}},
    {"Networking..", {}},
    {"Shaders..", {}},
    {"Velunor..", {}},
};

}  // namespace

void Function_RegisterAll() {
    // A second general header in the file reads the header again but must not register twice.
    if (Function_Count() > 0) return;
    for (const FunctionGroup& group : kGroups) {
        DebugConsole->Output("%s\n", group.line);
        for (Registration registration : group.registrations) {
            if (!registration) break;
            registration();
        }
    }
    DebugConsole->Output("Fini\n");
}
