/*
 * Steers an unattended run from the host's test seams: one function runs ahead of a main loop
 * frame and requests room changes, the other runs after it, reports rooms and saves screenshots.
 * g_awaitedRoom links the two, holding a requested room until a frame ends in it. Both must number
 * frames alike, so each adds one to the count of finished frames.
 */
#include "Files/Runner/TestRoute.h"

#include <string>

#include "Files/Base/Console.h"
#include "Files/File/LoadSave.h"
#include "Files/Room/RoomChangeCommands.h"
#include "Files/Room/RoomFlow.h"
#include "Files/Room/RoomTable.h"
#include "host/gpu/Gpu.h"
#include "host/os/RunSeams.h"

namespace {
int32_t g_awaitedRoom = -1;  // a room the route asked for and that has not been entered yet
int32_t g_tracedRoom = -1;   // the room the last traced frame ended in
bool g_badSeamTold = false;
}  // namespace

void TestRoute_BeforeFrame() {
    const HostTestSeams& seams = HostTestSeams_Get();
    if (!seams.badSeam.empty() && !g_badSeamTold) {
        ReleaseConsole->Output("Ignoring test seam %s: its value cannot be read\n", seams.badSeam.c_str());
        g_badSeamTold = true;
    }
    const int64_t frame = HostTestSeams_FrameCount() + 1;
    host::gpu::SetPixelsDrawn(HostTestSeams_PixelsDrawnIn(frame));
    for (const HostTestSeams::RoomChange& change : seams.roomChanges) {
        if (change.frame != frame) continue;
        Room_Goto(change.room);
        // With two changes due in one frame both are requested, but just the later one is awaited.
        g_awaitedRoom = change.room;
    }
}

void TestRoute_AfterFrame() {
    // g_tracedRoom starts at -1, so the first traced frame that ends in a room is reported too.
    if (HostTestSeams_Get().traceRooms && Room_CurrentIndex() != g_tracedRoom) {
        g_tracedRoom = Room_CurrentIndex();
        ReleaseConsole->Output("Test route: in room %d %s at frame %lld\n", g_tracedRoom, Room_GetName(g_tracedRoom),
                               static_cast<long long>(HostTestSeams_FrameCount() + 1));
    }
    if (g_awaitedRoom >= 0 && Room_CurrentIndex() == g_awaitedRoom) {
        ReleaseConsole->Output("Test route: entered room %d %s\n", g_awaitedRoom, Room_GetName(g_awaitedRoom));
        g_awaitedRoom = -1;
    }
    const int64_t frame = HostTestSeams_FrameCount() + 1;  // counted once the loop finishes the frame
    for (int64_t shot : HostTestSeams_Get().shotFrames) {
        if (shot != frame) continue;
        std::string path;
        const std::string name = "shot-" + std::to_string(shot) + ".png";
        // Shot 12 becomes shot-12.png; a nonzero result or an empty path skips the picture without
        // a message.
        if (LoadSave_ResolveSavePath(path, name.c_str()) == 0 && !path.empty()) Screen_Save(path.c_str());
    }
}

void TestRoute_Reset() {
    g_awaitedRoom = -1;
    g_tracedRoom = -1;
    g_badSeamTold = false;
}
