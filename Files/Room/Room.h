#pragma once
// A room: its size, speed and colour, eight legacy backgrounds and eight views, its active and
// deactivated instances, its legacy tiles, its layers and its optional physics world. The room
// table keeps one template per room index built from the game data; starting a room makes a
// running copy of the template (CRoom::Assign), which creates the placed instances.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Files/Graphics/CameraViews.h"
#include "Files/Object/Instance.h"
#include "Files/Room/Room_Layers.h"

struct CCode;
class IBuffer;

constexpr int kRoomBackgroundCount = 8;

struct CRoomBackground {
    bool visible = false;
    bool foreground = false;
    int32_t index = -1;
    float x = 0, y = 0;
    bool htiled = true, vtiled = true;
    float hspeed = 0, vspeed = 0;
    float xscale = 1, yscale = 1;
    uint32_t blend = 0xFFFFFF;
    float alpha = 1;
};

// A view slot: the camera side's record, which holds every field of a room view.
using CRoomView = RoomView;

// An instance placement as the ROOM chunk stores it (48 bytes); the code fields hold code-table
// positions once the room is loaded.
struct RoomInstanceRecord {
    int32_t x, y, objectIndex, id, creationCode;
    float xscale, yscale, imageSpeed;
    int32_t imageIndex;
    uint32_t colour;  // blend in the low 24 bits, alpha in the high byte
    float angle;
    int32_t preCreateCode;
};

// The placements of a room: shared by a template and its running copies, private to a room made by
// room_duplicate or room_add.
struct RoomPlacements {
    bool instancesPresent = false;
    bool tilesPresent = false;
    std::vector<RoomInstanceRecord> instances;
    std::vector<RoomTileRecord> tiles;
    int32_t speed = 30;
};

class CRoom {
public:
    CRoom();
    ~CRoom();
    CRoom(const CRoom&) = delete;
    CRoom& operator=(const CRoom&) = delete;

    // Frees what the room owns, then resets (the destructor's work). In the newer model the
    // clean-up event runs for every live, non-persistent instance first.
    void Clear();
    // Defaults for every field; deletes the room's instances, tiles and layers.
    void Reset();

    void SetName(const char* text);
    const char* Name() const { return name.c_str(); }

    // Makes this room a copy of the source (see the room start); reset first when asked.
    void Assign(CRoom* source, bool reset, bool fromPlacements);
    // A private empty record for a room made by room_add.
    void CreateEmptyRecord();

    // Instances.
    CInstance* CreateInstance(float x, float y, int32_t objectIndex);
    CInstance* CreateInstanceAtDepth(float x, float y, int32_t depth, int32_t objectIndex);
    CInstance* CreateInstanceOnLayer(float x, float y, CLayer* layer, int32_t objectIndex);
    void AddInstance(CInstance* instance);
    void DeleteInstance(CInstance* instance);
    // Asks for what deleting the instance reads besides its record, ahead of the deletion.
    void PrefetchDeletion(const CInstance* instance, LookAhead stage);
    void UnlinkInstance(CInstance* instance);
    void DeleteActiveInstances();
    void DeleteDeactivatedInstances();
    void RemoveMarkedInstances();
    void ApplyActivationChanges();
    void CleanUpPersistent();
    int32_t AddInstanceRecord(float x, float y, int32_t objectIndex);

    // Legacy tiles.
    int32_t AddTile(const CRoomTile& tile);
    int32_t AddTileRecord(int32_t x, int32_t y, int32_t background, int32_t left, int32_t top, int32_t width,
                          int32_t height, int32_t depth, float xscale, float yscale, uint32_t colour);
    void ClearTileRecords();
    void DeleteTile(int32_t index);
    int32_t FindTile(int32_t id);
    int32_t FindTileAt(float depth, float x, float y);
    void DeleteTilesAt(float depth, float x, float y);
    void DeleteTilesAtDepth(float depth);
    void ShiftTilesAtDepth(float depth, float dx, float dy);
    void ShowTilesAtDepth(float depth, bool visible);
    void ChangeTileDepth(float depth, float newDepth);
    void SortTiles();

    // Saved games.
    void WriteState(IBuffer* buffer);
    // False when the record runs short or is damaged; the room is then unusable and is freed.
    bool ReadState(IBuffer* buffer, bool registerInstances);

    // Per frame.
    void ScrollBackgrounds();
    void AnimateLayers();

    int32_t lastTileIndex = -1;
    std::string caption;
    int32_t speed = 30;
    int32_t width = 640;
    int32_t height = 480;
    bool persistent = false;
    uint32_t colour = 0xC0C0C0;
    bool showColour = true;
    CRoomBackground backgrounds[kRoomBackgroundCount];
    bool viewsEnabled = false;
    bool clearViewBackground = false;
    bool clearDisplayBuffer = false;
    CRoomView views[kRoomViewCount];
    std::string creationCodeText;
    int32_t creationCode = -1;  // code-table position, -1 none
    bool physicsEnabled = false;
    int32_t gravityX = 0, gravityY = 0;
    float pixelsToMetres = 0;
    RoomInstanceLists instances;  // active and deactivated lists
    std::vector<int32_t> createdIds;
    std::shared_ptr<RoomPlacements> placements;  // null: no data record
    void* physicsWorld = nullptr;
    std::vector<CRoomTile> tiles;  // the running room's legacy tiles
    std::string name;
    bool privateRecord = false;
    RoomLayers layers;
};

// Hooks into subsystems a room uses that land separately; no-ops until then.
struct RoomServices {
    // Physics worlds: make (scale, update rate, gravity), copy, destroy.
    void* (*createPhysicsWorld)(float pixelsToMetres, int32_t updateRate, int32_t gravityX, int32_t gravityY);
    void* (*copyPhysicsWorld)(void* world);
    void (*destroyPhysicsWorld)(void* world);
    // Game speed in frames per second (never 0).
    double (*framesPerSecond)();
    // The game speed that physics worlds of the newer model step with.
    float (*gameSpeed)();
};
extern RoomServices g_RoomServices;
void RoomServices_Reset();

// Whether the loaded game data's header is at least this format version (physics fields).
extern int32_t g_RoomHeaderVersion;
