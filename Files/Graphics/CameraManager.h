#pragma once
// The camera manager: every camera lives in one slot array, addressed by its id (its slot). Nine
// view-camera slots hold the default camera ([0]) and the cameras of the current room's views 0..7
// ([1..8]); they are bound at room start and emptied at room end.

#include <cstdint>

#include "Files/Graphics/Camera.h"

struct RoomViewRecord;

constexpr int kViewCameraSlots = 9;

class CCameraManager {
public:
    // The manager is a process-wide global: shutdown calls Clear; the slot array lives until exit.
    // Ids follow the order of creation: at load the default camera, then one per room view, and
    // after them (from the search start) the cameras of scripts and the copies rooms make.
    CCamera* CreateCamera();
    // Puts a camera at an id (-1: the next free slot), destroying a camera already there.
    void AddCamera(CCamera* camera, int id);
    CCamera* GetCamera(int id);
    int FindIndex(int id);
    void DestroyCamera(int id);
    CCamera* CloneCamera(int id);
    CCamera* CreateFromRoomView(const RoomViewRecord& view);
    CCamera* GetActiveCamera() const { return m_active; }
    void SetActiveCamera(int id) { m_active = GetCamera(id); }
    void BindViewCameras();
    void PrepareForRoom();
    void ClearRoomCameras();
    void Clear();

    // Saved games: the slot count, then for each slot 1 and the camera or 0 for an empty slot.
    void Serialise(IBuffer* buffer) const;
    // Replaces every camera with those of the buffer. A damaged or short buffer is refused with a
    // console line, leaving the cameras as they were.
    bool Deserialise(IBuffer* buffer);

    CInstance* ScriptInstance() const { return m_scriptInstance; }
    CCamera* ViewCamera(int slot) const;  // null outside 0..8
    int Capacity() const { return m_capacity; }
    CCamera* Slot(int index) const { return index >= 0 && index < m_capacity ? m_slots[index] : nullptr; }
    int SearchStart() const { return m_searchStart; }
    // The slot of the camera created last (-1 before any): loading sets the search start there.
    int LastCreatedSlot() const { return m_lastCreated; }
    void SetSearchStart(int slot) { m_searchStart = slot < 0 ? 0 : slot; }

private:
    int FreeSlot(int from);
    void Grow(int capacity);
    void ForgetPointer(CCamera* camera);

    CCamera* m_active = nullptr;
    CInstance* m_scriptInstance = nullptr;
    CCamera** m_slots = nullptr;
    CCamera* m_viewCameras[kViewCameraSlots] = {};
    int m_capacity = 0;
    int m_searchStart = 0;
    int m_cachedIndex = -1;
    int m_lastCreated = -1;
};

extern CCameraManager g_CameraManager;
extern int g_DefaultCameraId;  // -1 until the game data's default camera is made

// The camera's view-projection matrix and its inverse (row vectors), rebuilt first when stale;
// false when no such camera.
bool Camera_MappingMatrices(int cameraId, float viewProjection[16], float inverse[16]);
