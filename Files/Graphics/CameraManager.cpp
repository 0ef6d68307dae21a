/*
 * Owns the cameras through a growable array of pointers, in which a camera's id is its slot and a
 * null pointer marks a free one. Creating, cloning and loading fill slots; destroying clears the
 * other references to a camera before freeing it. Lookups try a remembered slot, then the bound
 * view cameras, then scan the array. Room start turns the default id and the room views' ids into
 * pointers, and room end deletes the room's copies. Saving writes the slots in order, while
 * loading swaps the whole set only after the data has been read in full.
 */
#include "Files/Graphics/CameraManager.h"

#include <memory>
#include <vector>

#include "Files/Base/Console.h"
#include "Files/File/IBuffer.h"
#include "Files/Graphics/CameraViews.h"
#include "Files/Graphics/WindowMapping.h"
#include "Platform/MemoryManager.h"

CCameraManager g_CameraManager;
int g_DefaultCameraId = -1;

namespace {

// Camera ids in a saved game stay below this; anything larger is a damaged file.
constexpr int kMaxSavedSlots = 1 << 20;

}  // namespace

// The rebuild happens before either matrix is copied, so both describe the same state of the
// camera. For an unknown id the outputs stay untouched.
bool Camera_MappingMatrices(int cameraId, float viewProjection[16], float inverse[16]) {
    CCamera* camera = g_CameraManager.GetCamera(cameraId);
    if (!camera) return false;
    if (camera->IsDirty()) camera->Rebuild();
    camera->GetViewProjMat(viewProjection);
    camera->GetInvViewProjMat(inverse);
    return true;
}

// Growing may move the pointer array but not the cameras themselves, so CCamera pointers held
// elsewhere stay valid. A smaller or equal capacity is ignored; the array does not shrink.
void CCameraManager::Grow(int capacity) {
    if (capacity <= m_capacity) return;
    m_slots = static_cast<CCamera**>(Mem_ReAlloc(m_slots, sizeof(CCamera*) * size_t(capacity)));
    // Searches and lookups take null to mean a free slot, so the new tail has to be cleared.
    for (int i = m_capacity; i < capacity; ++i) m_slots[i] = nullptr;
    m_capacity = capacity;
}

int CCameraManager::FreeSlot(int from) {
    // The doubling below needs a capacity above zero: twice zero is still zero and the loop would
    // not end.
    if (m_capacity == 0) Grow(1);
    for (int i = from; i < m_capacity; ++i)
        if (!m_slots[i]) return i;
    // Nothing is free from the search start on. With capacity 4 and start 2 this gives slot 4 and
    // capacity 8; with start 10 it gives slot 10 and capacity 16.
    int slot = m_capacity > from ? m_capacity : from;
    int capacity = m_capacity * 2;
    while (capacity <= slot) capacity *= 2;
    Grow(capacity);
    return slot;
}

CCamera* CCameraManager::CreateCamera() {
    int slot = FreeSlot(m_searchStart);
    CCamera* camera = new CCamera();
    camera->id = slot;
    m_slots[slot] = camera;
    m_cachedIndex = slot;
    m_lastCreated = slot;
    return camera;
}

void CCameraManager::AddCamera(CCamera* camera, int id) {
    if (!camera) return;
    if (id == -1) {
        id = FreeSlot(m_searchStart);
    } else {
        if (m_capacity == 0) Grow(1);
        // Capacity 2 with id 3 doubles to 4, which is enough; capacity 4 with id 40 would only
        // reach 8, so it becomes 56.
        if (id >= m_capacity) Grow(m_capacity * 2 > id ? m_capacity * 2 : id + 16);
        if (m_slots[id]) DestroyCamera(id);
    }
    camera->id = id;
    m_slots[id] = camera;
}

CCamera* CCameraManager::GetCamera(int id) {
    if (id < 0) return nullptr;
    // The id is compared as well as the pointer, since the remembered slot is often that of a
    // different camera.
    if (m_cachedIndex >= 0 && m_cachedIndex < m_capacity && m_slots[m_cachedIndex] && m_slots[m_cachedIndex]->id == id)
        return m_slots[m_cachedIndex];
    for (CCamera* camera : m_viewCameras)
        if (camera && camera->id == id) return camera;
    int index = FindIndex(id);
    return index >= 0 ? m_slots[index] : nullptr;
}

int CCameraManager::FindIndex(int id) {
    if (id < 0) return -1;
    if (m_cachedIndex >= 0 && m_cachedIndex < m_capacity && m_slots[m_cachedIndex] && m_slots[m_cachedIndex]->id == id)
        return m_cachedIndex;
    for (int i = 0; i < m_capacity; ++i) {
        if (m_slots[i] && m_slots[i]->id == id) {
            m_cachedIndex = i;
            return i;
        }
    }
    return -1;
}

// Every pointer the manager keeps besides the slot itself.
void CCameraManager::ForgetPointer(CCamera* camera) {
    if (m_active == camera) m_active = nullptr;
    for (CCamera*& slot : m_viewCameras)
        if (slot == camera) slot = nullptr;
}

void CCameraManager::DestroyCamera(int id) {
    int index = FindIndex(id);
    if (index < 0) return;
    CCamera* camera = m_slots[index];
    // This must run while the camera still exists and before the delete: GetCamera reads the id of
    // each view camera, so a pointer left there would be read after the free.
    ForgetPointer(camera);
    m_slots[index] = nullptr;
    if (m_cachedIndex == index) m_cachedIndex = -1;
    delete camera;
}

CCamera* CCameraManager::CloneCamera(int id) {
    CCamera* source = GetCamera(id);
    if (!source) return nullptr;
    // Creating the clone may grow the slot array, but the source is reached by its own pointer and
    // is not affected. The clone keeps its new id.
    CCamera* camera = CreateCamera();
    camera->viewX = source->viewX;
    camera->viewY = source->viewY;
    camera->viewWidth = source->viewWidth;
    camera->viewHeight = source->viewHeight;
    camera->speedX = source->speedX;
    camera->speedY = source->speedY;
    camera->borderX = source->borderX;
    camera->borderY = source->borderY;
    camera->angle = source->angle;
    camera->target = source->target;
    camera->beginScript = source->beginScript;
    camera->endScript = source->endScript;
    camera->updateScript = source->updateScript;
    camera->SetViewMat(source->view);
    camera->SetProjMat(source->projection);
    camera->roomCopy = 1;
    camera->keep = source->keep;
    return camera;
}

CCamera* CCameraManager::CreateFromRoomView(const RoomViewRecord& view) {
    CCamera* camera = CreateCamera();
    camera->viewX = float(view.viewX);
    camera->viewY = float(view.viewY);
    camera->viewWidth = float(view.viewWidth);
    camera->viewHeight = float(view.viewHeight);
    camera->speedX = float(view.speedX);
    camera->speedY = float(view.speedY);
    camera->borderX = float(view.borderX);
    camera->borderY = float(view.borderY);
    camera->target = view.followObject;
    camera->angle = 0.0f;
    // The position and size must be filled in first, as the centre comes from them: a 320 by 240
    // view at (10, 20) is built around (170, 140).
    camera->Build2D(camera->viewX + camera->viewWidth / 2.0f, camera->viewY + camera->viewHeight / 2.0f);
    return camera;
}

CCamera* CCameraManager::ViewCamera(int slot) const {
    return slot >= 0 && slot < kViewCameraSlots ? m_viewCameras[slot] : nullptr;
}

void CCameraManager::BindViewCameras() {
    // Lookups also search the view-camera slots, so they are emptied before binding.
    for (CCamera*& slot : m_viewCameras) slot = nullptr;
    // The pointers are gathered here so that the member slots stay empty during all the lookups.
    // Entry 0 is the default camera and room view i goes to entry i + 1; an unknown id gives null.
    CCamera* bound[kViewCameraSlots] = {};
    bound[0] = GetCamera(g_DefaultCameraId);
    for (int i = 0; i < kRoomViewCount; ++i) {
        const RoomView* view = RoomViews_Get(i);
        bound[i + 1] = view ? GetCamera(view->cameraId) : nullptr;
    }
    for (int i = 0; i < kViewCameraSlots; ++i) m_viewCameras[i] = bound[i];
}

void CCameraManager::PrepareForRoom() {
    if (!m_scriptInstance && g_CameraServices.createScriptInstance)
        m_scriptInstance = g_CameraServices.createScriptInstance();
    BindViewCameras();
}

void CCameraManager::ClearRoomCameras() {
    if (m_scriptInstance && g_CameraServices.destroyScriptInstance)
        g_CameraServices.destroyScriptInstance(m_scriptInstance);
    m_scriptInstance = nullptr;
    for (int i = 0; i < m_capacity; ++i) {
        CCamera* camera = m_slots[i];
        // Cameras loaded with the game or made by scripts have roomCopy 0 and survive, as do
        // copies marked keep. DestroyCamera also clears the active camera if it is one of those
        // dropped.
        if (camera && camera->roomCopy && !camera->keep) DestroyCamera(camera->id);
    }
    for (CCamera*& slot : m_viewCameras) slot = nullptr;
}

// Capacity and search start are kept, so cameras made afterwards reuse the same array.
void CCameraManager::Clear() {
    for (int i = 0; i < m_capacity; ++i) {
        delete m_slots[i];
        m_slots[i] = nullptr;
    }
    for (CCamera*& slot : m_viewCameras) slot = nullptr;
    m_active = nullptr;
    m_cachedIndex = -1;
    m_lastCreated = -1;
    m_scriptInstance = nullptr;
}

void CCameraManager::Serialise(IBuffer* buffer) const {
    buffer->Write(eBuffer_S32, BufferValue::Int(m_capacity));
    for (int i = 0; i < m_capacity; ++i) {
        buffer->Write(eBuffer_S32, BufferValue::Int(m_slots[i] ? 1 : 0));
        if (m_slots[i]) m_slots[i]->Serialise(buffer);
    }
}

bool CCameraManager::Deserialise(IBuffer* buffer) {
    // Everything is read before anything is replaced, so a damaged save leaves the game running.
    auto refuse = [] {
        ReleaseConsole->Output("Camera data in the saved game is damaged; cameras not loaded\n");
        return false;
    };
    BufferValue value;
    if (buffer->Read(eBuffer_S32, value) != 0) return refuse();
    int64_t count = value.AsInteger();
    // The count is checked before it is used to size the array, so a damaged word cannot ask for a
    // huge allocation.
    if (count < 0 || count > kMaxSavedSlots) return refuse();
    std::vector<std::unique_ptr<CCamera>> loaded;
    for (int64_t i = 0; i < count; ++i) {
        if (buffer->Read(eBuffer_S32, value) != 0) return refuse();
        if (value.AsInteger() == 0) continue;
        auto camera = std::make_unique<CCamera>();
        // Ids are limited too, because AddCamera grows the array to reach them. On refusal the
        // unique_ptrs free the cameras read so far.
        if (!camera->Deserialise(buffer) || camera->id < 0 || camera->id >= kMaxSavedSlots) return refuse();
        loaded.push_back(std::move(camera));
    }

    for (int i = 0; i < m_capacity; ++i) {
        delete m_slots[i];
        m_slots[i] = nullptr;
    }
    for (CCamera*& slot : m_viewCameras) slot = nullptr;
    m_active = nullptr;
    m_cachedIndex = -1;
    Grow(int(count));
    for (auto& camera : loaded) {
        // The id is read before release(), which empties the pointer; inside one call the order of
        // the two arguments would be unspecified.
        int id = camera->id;
        AddCamera(camera.release(), id);
    }
    // The old view-camera pointers are gone, so the default id and room view ids are looked up
    // again among the loaded cameras.
    BindViewCameras();
    return true;
}
