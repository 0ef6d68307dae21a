#pragma once
// Building a room's layers: the template's layers from the room data, the copy of a template's
// layers into the running room, and the layer records of saved games.

#include <vector>

class CRoom;
class CLayer;
class RoomStateStream;
struct RoomLayerRecord;

void Layer_LoadRoomLayers(CRoom* room, const std::vector<RoomLayerRecord>& layers);
void Layer_CopyRoomLayers(CRoom* live, CRoom* source);
void Layer_WriteToBuffer(CLayer* layer, RoomStateStream& out);
// Reads one saved layer record into the room; false when the record runs short (nothing added).
bool Layer_ReadFromBuffer(CRoom* room, RoomStateStream& in);
