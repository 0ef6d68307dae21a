#include "Files/Runner/TestRoute.h"

#include <string>

#include "Files/Base/Console.h"
#include "Files/File/LoadSave.h"
#include "Files/Object/RoomChangeCommands.h"
#include "Files/Room/RoomFlow.h"
#include "Files/Room/RoomTable.h"
#include "host/testing/TestSeams.h"

namespace {
int32_t g_awaitedRoom = -1;  // a room the route asked for and that has not been entered yet
bool g_badSeamTold = false;
int32_t g_roomShown = -1;  // the room last named by RUNNER_TEST_ROOMS
}  // namespace

void TestRoute_BeforeFrame() {
    const HostTestSeams& seams = HostTestSeams_Get();
    if (!seams.badSeam.empty() && !g_badSeamTold) {
        ReleaseConsole->Output("Ignoring test seam %s: not a list of numbers\n", seams.badSeam.c_str());
        g_badSeamTold = true;
    }
    const int64_t frame = HostTestSeams_FrameCount() + 1;
    for (const HostTestSeams::RoomChange& change : seams.roomChanges) {
        if (change.frame != frame) continue;
        Room_Goto(change.room);
        g_awaitedRoom = change.room;
    }
}

void TestRoute_AfterFrame() {
    if (g_awaitedRoom >= 0 && Room_CurrentIndex() == g_awaitedRoom) {
        ReleaseConsole->Output("Test route: entered room %d %s\n", g_awaitedRoom, Room_GetName(g_awaitedRoom));
        g_awaitedRoom = -1;
    }
    const int64_t frame = HostTestSeams_FrameCount() + 1;  // counted once the loop finishes the frame
    if (HostTestSeams_Get().printRooms && Room_CurrentIndex() != g_roomShown) {
        g_roomShown = Room_CurrentIndex();
        ReleaseConsole->Output("Test route: in room %d %s at frame %lld\n", g_roomShown, Room_GetName(g_roomShown),
                               static_cast<long long>(frame));
    }
    for (int64_t shot : HostTestSeams_Get().shotFrames) {
        if (shot != frame) continue;
        std::string path;
        const std::string name = "shot-" + std::to_string(shot) + ".png";
        if (LoadSave_ResolveSavePath(path, name.c_str()) == 0 && !path.empty()) Screen_Save(path.c_str());
    }
}

void TestRoute_Reset() {
    g_awaitedRoom = -1;
    g_badSeamTold = false;
    g_roomShown = -1;
}
