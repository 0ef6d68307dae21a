#include "Files/Run/SavedGameRooms.h"

#include <memory>
#include <vector>

#include "Files/File/IBuffer.h"
#include "Files/Room/Room.h"
#include "Files/Room/RoomDraw.h"
#include "Files/Room/RoomFlow.h"
#include "Files/Room/RoomStateStream.h"
#include "Files/Room/RoomTable.h"

void SavedGame_WriteRooms(IBuffer* buffer) {
    RoomStateStream out(buffer);
    int32_t count = Room_RunningCount();
    out.S32(count);
    out.S32(g_InstanceIdCounter);
    out.S32(g_TileIdCounter);
    for (int32_t i = 0; i < count; ++i) {
        CRoom* room = Room_Running(i);
        out.S32(room ? 1 : 0);
        if (room) room->WriteState(buffer);
    }
}

bool SavedGame_ReadRooms(IBuffer* buffer, int32_t currentIndex) {
    RoomStateStream in(buffer);
    // Every slot is a room of this game: more slots than rooms means the save is not this game's.
    int32_t count = in.ReadCount(4);
    int32_t lastInstanceId = in.ReadS32();
    int32_t lastTileId = in.ReadS32();
    if (in.Short() || count > Room_Count() || currentIndex < 0 || currentIndex >= count) return false;
    std::vector<std::unique_ptr<CRoom>> rooms(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        int32_t present = in.ReadS32();
        if (in.Short() || (present != 0 && present != 1)) return false;
        if (!present) continue;
        rooms[i] = std::make_unique<CRoom>();
        // The records are read apart from the running rooms, which still hold the same ids.
        if (!rooms[i]->ReadState(buffer, false)) return false;
    }
    if (!rooms[currentIndex]) return false;
    g_InstanceIdCounter = lastInstanceId;
    g_TileIdCounter = lastTileId;
    Room_ReplaceRunning(std::move(rooms), currentIndex);
    Room_SizeApplicationSurface();
    return true;
}
