/*
 * Tests the camera manager's slot numbering, lookups, room binding and clean-up, and its
 * saved-game format. Some tests use a local manager to see numbering from an empty array; the
 * others go through the global one, which Camera_MappingMatrices also reads. The save tests write
 * cameras to a growing buffer, then check it word by word, load it back, or damage its bytes and
 * expect the load to be refused. Expected ids and sizes follow from the growth rule, so a change
 * to that rule or to the saved fields shows up here.
 */
#include "Files/Graphics/CameraManager.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Files/File/IBuffer.h"
#include "Files/Graphics/CameraTesting.h"

namespace {

// The id, six 4 by 4 float matrices, nine view numbers, target with three scripts, then is2D and
// dirty, each written as 32 bits: 4 + 384 + 36 + 16 + 8 = 448 bytes.
constexpr int kSavedCameraBytes = 4 + 6 * 16 * 4 + 9 * 4 + 4 * 4 + 2 * 4;

using CameraManagerTest = CameraWorld;

// Lists the slots in order with -1 for an empty one, so a single comparison checks both the
// positions and the stored ids.
std::vector<int> Ids(const CCameraManager& manager) {
    std::vector<int> ids;
    for (int i = 0; i < manager.Capacity(); ++i) ids.push_back(manager.Slot(i) ? manager.Slot(i)->GetID() : -1);
    return ids;
}

TEST_F(CameraManagerTest, NewCamerasTakeTheFirstFreeSlotFromTheSearchStartDoublingWhenFull) {
    CCameraManager manager;
    // Capacity goes 1, 2, 4 as the three cameras are added, which leaves slot 3 free.
    for (int expected = 0; expected < 3; ++expected) EXPECT_EQ(manager.CreateCamera()->GetID(), expected);
    EXPECT_EQ(manager.Capacity(), 4);
    manager.DestroyCamera(1);
    EXPECT_EQ(manager.CreateCamera()->GetID(), 1);  // the freed slot is reused
    manager.DestroyCamera(0);
    // Slots 0 and 3 are free at this point, and only 3 is at or after the start.
    manager.SetSearchStart(2);
    EXPECT_EQ(manager.CreateCamera()->GetID(), 3);  // slot 0 lies before the search start
    EXPECT_EQ(manager.CreateCamera()->GetID(), 4);  // full from there: doubled, first new slot
    EXPECT_EQ(manager.Capacity(), 8);
    EXPECT_EQ(Ids(manager), (std::vector<int>{-1, 1, 2, 3, 4, -1, -1, -1}));
    // The manager declares no destructor, so a local one has to free its cameras through Clear.
    manager.Clear();
}

// Loading numbers the default camera 0 and the room views' cameras after it; the search start then
// moves to the last of them, so script cameras and a room's copies come after the loaded ones and
// a saved game writes as many slot words as the cameras need.
TEST_F(CameraManagerTest, LoadedCamerasComeFirstAndScriptCamerasAfterThem) {
    // The default camera is made first because ids follow creation order; the three room view
    // cameras then take 1 to 3.
    const int fallback = g_CameraManager.CreateCamera()->GetID();
    RoomViewRecord view{};
    view.viewWidth = 320;
    view.viewHeight = 240;
    CCamera* loaded[3];
    for (CCamera*& camera : loaded) camera = g_CameraManager.CreateFromRoomView(view);
    // The start becomes slot 3, which is occupied, so the search moves on to 4 for the next
    // camera.
    g_CameraManager.SetSearchStart(g_CameraManager.LastCreatedSlot());
    EXPECT_EQ(fallback, 0);
    EXPECT_EQ(loaded[0]->GetID(), 1);
    EXPECT_EQ(loaded[2]->GetID(), 3);

    EXPECT_EQ(g_CameraManager.CreateCamera()->GetID(), 4) << "a script's first camera";
    CCamera* copy = g_CameraManager.CloneCamera(loaded[0]->GetID());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetID(), 5);
    // Leaving the room drops its copy; its id is the next camera's.
    g_CameraManager.ClearRoomCameras();
    EXPECT_EQ(g_CameraManager.GetCamera(5), nullptr);
    // ClearRoomCameras emptied slot 5 but left the script's camera in 4, so 5 is the first free
    // slot again.
    EXPECT_EQ(g_CameraManager.CreateCamera()->GetID(), 5);
    EXPECT_NE(g_CameraManager.GetCamera(0), nullptr);

    Buffer_Standard buffer(16, eBuffer_Grow, 1);
    g_CameraManager.Serialise(&buffer);
    EXPECT_EQ(g_CameraManager.Capacity(), 8);
    // Empty slots still cost their flag word: 4 + 32 + 6 * 448 = 2724 bytes, with cameras in slots
    // 0 to 5 and slots 6 and 7 empty.
    EXPECT_EQ(buffer.m_UsedSize, 4 + 8 * 4 + 6 * kSavedCameraBytes) << "eight slot words, six cameras";
}

TEST_F(CameraManagerTest, AddCameraGrowsToTheIdAndReplacesWhatWasThere) {
    CCameraManager manager;
    manager.CreateCamera();
    manager.CreateCamera();
    // Two cameras gave capacity 2, and twice that is just above id 3.
    manager.AddCamera(new CCamera(), 3);
    EXPECT_EQ(manager.Capacity(), 4);  // doubling reaches id 3
    manager.AddCamera(new CCamera(), 40);
    EXPECT_EQ(manager.Capacity(), 56);  // doubling is not enough: id + 16
    EXPECT_EQ(manager.GetCamera(40)->GetID(), 40);

    // The old camera 1 is still alive when its replacement is allocated, so the two addresses
    // differ and the pointer comparison below proves the swap.
    CCamera* replacement = new CCamera();
    replacement->viewX = 9;
    manager.AddCamera(replacement, 1);
    EXPECT_EQ(manager.GetCamera(1), replacement);
    // Slots 0, 1, 3 and 40 are taken by now, which makes 2 the first free one.
    manager.AddCamera(new CCamera(), -1);
    EXPECT_NE(manager.GetCamera(2), nullptr);  // -1 took the first free slot
    manager.Clear();
}

// Covers an id below zero and one beyond the array. Neither lookup may index the slots with the id
// itself, and making an unknown camera active leaves none active.
TEST_F(CameraManagerTest, LookupsOfUnknownIdsGiveNothing) {
    CCamera* camera = g_CameraManager.CreateCamera();
    EXPECT_EQ(g_CameraManager.GetCamera(camera->GetID()), camera);
    EXPECT_EQ(g_CameraManager.GetCamera(-1), nullptr);
    EXPECT_EQ(g_CameraManager.GetCamera(99), nullptr);
    EXPECT_EQ(g_CameraManager.FindIndex(99), -1);
    g_CameraManager.DestroyCamera(99);  // nothing happens
    g_CameraManager.SetActiveCamera(99);
    EXPECT_EQ(g_CameraManager.GetActiveCamera(), nullptr);
}

TEST_F(CameraManagerTest, DestroyingACameraForgetsItAsActiveAndAsViewCamera) {
    CCamera* kept = g_CameraManager.CreateCamera();
    CCamera* doomed = g_CameraManager.CreateCamera();
    g_DefaultCameraId = kept->GetID();
    // Room view 0 belongs to view-camera slot 1, because slot 0 is the default camera's.
    RoomViews_Get(0)->cameraId = doomed->GetID();
    g_CameraManager.BindViewCameras();
    // Making it active gives the doomed camera a third reference besides its slot and its
    // view-camera entry; destroying it must clear them all.
    g_CameraManager.SetActiveCamera(doomed->GetID());
    ASSERT_EQ(g_CameraManager.ViewCamera(1), doomed);

    g_CameraManager.DestroyCamera(doomed->GetID());
    EXPECT_EQ(g_CameraManager.GetActiveCamera(), nullptr);
    EXPECT_EQ(g_CameraManager.ViewCamera(1), nullptr);
    EXPECT_EQ(g_CameraManager.ViewCamera(0), kept);
    // Lookups walk the view-camera slots; none may still point at the freed camera.
    EXPECT_EQ(g_CameraManager.GetCamera(1), nullptr);
    EXPECT_EQ(g_CameraManager.GetCamera(0), kept);
}

// Room view n is found in slot n + 1, so views 0, 3 and 7 are checked in slots 1, 4 and 8. One
// camera may fill several slots, as b does here, and an unknown id leaves its slot null.
TEST_F(CameraManagerTest, BindingFollowsTheDefaultIdAndTheRoomViews) {
    CCamera* a = g_CameraManager.CreateCamera();
    CCamera* b = g_CameraManager.CreateCamera();
    g_DefaultCameraId = b->GetID();
    RoomViews_Get(0)->cameraId = a->GetID();
    RoomViews_Get(3)->cameraId = 77;  // unknown
    RoomViews_Get(7)->cameraId = b->GetID();
    g_CameraManager.BindViewCameras();
    EXPECT_EQ(g_CameraManager.ViewCamera(0), b);
    EXPECT_EQ(g_CameraManager.ViewCamera(1), a);
    EXPECT_EQ(g_CameraManager.ViewCamera(4), nullptr);
    EXPECT_EQ(g_CameraManager.ViewCamera(8), b);
}

TEST_F(CameraManagerTest, RoomViewCameraAndItsCloneForTheRoomInstance) {
    // The values are positional, so they depend on the field order of RoomViewRecord: position and
    // size of the view come first, and border, speed and followed object come last.
    RoomViewRecord record{1, 10, 20, 320, 240, 0, 0, 640, 480, 32, 48, 4, 6, 100003};
    CCamera* source = g_CameraManager.CreateFromRoomView(record);
    EXPECT_EQ(source->viewX, 10);
    EXPECT_EQ(source->viewHeight, 240);
    EXPECT_EQ(source->borderY, 48);
    EXPECT_EQ(source->speedX, 4);
    EXPECT_EQ(source->target, 100003);
    EXPECT_TRUE(source->Is2D());
    // Row 3 of the inverse view matrix holds the camera's position: 10 + 320 / 2 = 170 and 20 +
    // 240 / 2 = 140.
    EXPECT_FLOAT_EQ(source->invView[12], 170);  // looks at the centre
    EXPECT_FLOAT_EQ(source->invView[13], 140);
    EXPECT_FALSE(source->roomCopy);

    // These are set after creation, as a room view record does not supply them, to show that the
    // clone takes them from the source camera.
    source->beginScript = 5;
    source->keep = 1;
    CCamera* clone = g_CameraManager.CloneCamera(source->GetID());
    ASSERT_NE(clone, nullptr);
    EXPECT_NE(clone->GetID(), source->GetID());
    EXPECT_EQ(clone->viewWidth, 320);
    EXPECT_EQ(clone->borderX, 32);
    EXPECT_EQ(clone->target, 100003);
    EXPECT_EQ(clone->beginScript, 5);
    // The clone receives only the view and projection matrices, so the combined one has to be
    // derived again and must match bit for bit.
    EXPECT_EQ(0, std::memcmp(clone->viewProjection, source->viewProjection, sizeof clone->viewProjection));
    EXPECT_TRUE(clone->roomCopy);
    EXPECT_TRUE(clone->keep);
    EXPECT_EQ(g_CameraManager.CloneCamera(42), nullptr);
}

TEST_F(CameraManagerTest, LeavingARoomDropsItsUnkeptCopiesAndTheScriptInstance) {
    // The services are plain function pointers, so the lambdas cannot capture; a static counter is
    // reachable without it. It is reset because it outlives a single run of the test.
    static int destroyed;
    destroyed = 0;
    // Only a recognisable non-null value is needed. The pointer is passed around and compared but
    // not dereferenced here.
    g_CameraServices.createScriptInstance = [] { return reinterpret_cast<CInstance*>(0x10); };
    g_CameraServices.destroyScriptInstance = [](CInstance*) { ++destroyed; };
    CCamera* loaded = g_CameraManager.CreateCamera();  // as the game data made it
    g_CameraManager.SetSearchStart(1);
    CCamera* copy = g_CameraManager.CloneCamera(loaded->GetID());
    CCamera* keptCopy = g_CameraManager.CloneCamera(loaded->GetID());
    // Set on the clone alone, so the two copies differ only in whether they outlast the room.
    keptCopy->keep = 1;
    CCamera* script = g_CameraManager.CreateCamera();
    RoomViews_Get(0)->cameraId = copy->GetID();
    // Creates the script instance and binds the copy to a view-camera slot, so that leaving the
    // room has both to undo.
    g_CameraManager.PrepareForRoom();
    ASSERT_NE(g_CameraManager.ScriptInstance(), nullptr);
    // The ids are saved now because one of these cameras is freed by the next call and can no
    // longer be asked.
    int copyId = copy->GetID(), keptId = keptCopy->GetID(), scriptId = script->GetID();

    g_CameraManager.ClearRoomCameras();
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(g_CameraManager.ScriptInstance(), nullptr);
    EXPECT_EQ(g_CameraManager.GetCamera(copyId), nullptr);
    EXPECT_NE(g_CameraManager.GetCamera(keptId), nullptr);
    EXPECT_NE(g_CameraManager.GetCamera(scriptId), nullptr);
    EXPECT_NE(g_CameraManager.GetCamera(loaded->GetID()), nullptr);
    for (int i = 0; i < kViewCameraSlots; ++i) EXPECT_EQ(g_CameraManager.ViewCamera(i), nullptr);
}

TEST_F(CameraManagerTest, WindowMappingReadsRebuiltCameraMatrices) {
    CCamera* camera = g_CameraManager.CreateCamera();
    camera->viewWidth = 320;
    camera->viewHeight = 240;
    camera->viewX = 40;
    // The fields were written directly, which leaves the matrices old; the flag is what makes the
    // mapping call rebuild them.
    camera->dirty = 1;
    float viewProjection[16], inverse[16];
    ASSERT_TRUE(Camera_MappingMatrices(camera->GetID(), viewProjection, inverse));
    EXPECT_FALSE(camera->IsDirty());
    // The view's left edge is clip x -1.
    EXPECT_FLOAT_EQ(inverse[0] * -1 + inverse[12], 40);
    // The view runs from 40 to 360, so its centre is 200 and its half width 160. Backwards, -160 +
    // 200 = 40; forwards, 40 / 160 - 1.25 = -1.
    EXPECT_FLOAT_EQ(viewProjection[0] * 40 + viewProjection[12], -1);
    EXPECT_FALSE(Camera_MappingMatrices(55, viewProjection, inverse));
}

// Reads the buffer's written bytes from the start as the typed values the saved game holds.
struct SaveReader {
    // Held by reference, so each read moves the position of the caller's buffer and may be mixed
    // with its own Seek calls.
    IBuffer& buffer;
    int32_t S32() {
        BufferValue v;
        EXPECT_EQ(buffer.Read(eBuffer_S32, v), 0);
        return int32_t(v.AsInteger());
    }
    float F32() {
        BufferValue v;
        EXPECT_EQ(buffer.Read(eBuffer_F32, v), 0);
        return float(v.AsReal());
    }
};

// Three slots with the middle one empty.
void MakeThreeSlots() {
    // The cameras get viewX 10, 20 and 30 and targets 100000 to 100002, which lets the tests tell
    // which one came back.
    for (int i = 0; i < 3; ++i) {
        CCamera* camera = g_CameraManager.CreateCamera();
        camera->viewX = 10.0f * float(i + 1);
        camera->viewWidth = 320;
        camera->viewHeight = 240;
        camera->speedY = -1;
        camera->angle = 15;
        camera->target = 100000 + i;
        camera->updateScript = 7;
        camera->Rebuild();
        // Set after Rebuild, which clears the flag, so that the saved cameras carry a 1 that
        // loading must restore.
        camera->dirty = 1;
    }
    g_CameraManager.DestroyCamera(1);
}

TEST_F(CameraManagerTest, SerialisedCamerasFollowTheSavedGameFieldOrder) {
    CCameraManager manager;
    for (int i = 0; i < 3; ++i) manager.CreateCamera();
    manager.DestroyCamera(1);
    // Replaces the camera in slot 2 with a new one, then gives every number a different value so
    // that two swapped fields would be noticed.
    manager.AddCamera(new CCamera(), 2);
    CCamera* camera = manager.GetCamera(2);
    camera->viewX = 11;
    camera->viewY = 12;
    camera->viewWidth = 13;
    camera->viewHeight = 14;
    camera->speedX = 15;
    camera->speedY = 16;
    camera->borderX = 17;
    camera->borderY = 18;
    camera->angle = 19;
    camera->target = 20;
    camera->beginScript = 21;
    camera->endScript = 22;
    camera->updateScript = 23;
    camera->dirty = 1;
    // Written straight into the matrices with no rebuild afterwards: saving must store the floats
    // as they are instead of computing them again.
    camera->projection[1] = 0.5f;
    camera->invViewProjection[15] = 2.5f;

    Buffer_Standard buffer(16, eBuffer_Grow, 1);
    // The capacity is 4 here; a smaller table shows the slot walk.
    manager.Serialise(&buffer);
    buffer.Seek(eBuffer_SeekStart, 0);
    SaveReader read{buffer};
    ASSERT_EQ(read.S32(), 4);
    EXPECT_EQ(read.S32(), 1);
    EXPECT_EQ(read.S32(), 0);  // camera 0's id
    // The count, the flag and the id have been read; skipping the other 444 bytes of camera 0
    // lands on the flag of slot 1.
    buffer.Seek(eBuffer_SeekRelative, kSavedCameraBytes - 4);
    EXPECT_EQ(read.S32(), 0);  // slot 1 empty
    EXPECT_EQ(read.S32(), 1);
    EXPECT_EQ(read.S32(), 2);     // id
    EXPECT_EQ(read.F32(), 1.0f);  // projection (0, 0)
    EXPECT_EQ(read.F32(), 0.5f);  // projection (0, 1)
    // Two of the 96 matrix floats have been read, so skipping 93 more stops at the last one.
    buffer.Seek(eBuffer_SeekRelative, (6 * 16 - 3) * 4);
    EXPECT_EQ(read.F32(), 2.5f);  // the last element of invViewProjection
    for (float expected = 11; expected <= 19; ++expected) EXPECT_EQ(read.F32(), expected);
    for (int expected = 20; expected <= 23; ++expected) EXPECT_EQ(read.S32(), expected);
    EXPECT_EQ(read.S32(), 1);  // is2D
    EXPECT_EQ(read.S32(), 1);  // dirty
    EXPECT_EQ(read.S32(), 0);  // slot 3 empty
    std::string all;
    ASSERT_TRUE(buffer.ExtractRange(all, 0, -1));
    EXPECT_EQ(all.size(), size_t(4 + 4 * 4 + 2 * kSavedCameraBytes));
    manager.Clear();
}

TEST_F(CameraManagerTest, DeserialisingRestoresCamerasAtTheirIds) {
    MakeThreeSlots();
    Buffer_Standard buffer(16, eBuffer_Grow, 1);
    g_CameraManager.Serialise(&buffer);
    // A copy by value, because Clear deletes the camera that the comparison needs.
    CCamera before = *g_CameraManager.GetCamera(2);

    g_CameraManager.Clear();
    g_CameraManager.CreateCamera();  // replaced by the load
    // The active pointer refers to a camera that the load deletes, so it has to be null
    // afterwards.
    g_CameraManager.SetActiveCamera(0);
    buffer.Seek(eBuffer_SeekStart, 0);
    ASSERT_TRUE(g_CameraManager.Deserialise(&buffer));
    EXPECT_EQ(g_CameraManager.GetActiveCamera(), nullptr);
    EXPECT_EQ(g_CameraManager.GetCamera(1), nullptr);
    ASSERT_NE(g_CameraManager.GetCamera(0), nullptr);
    CCamera* after = g_CameraManager.GetCamera(2);
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(after->GetID(), 2);
    // Compares all six matrices in one go, which relies on them being declared one after the other
    // starting with projection.
    EXPECT_EQ(0, std::memcmp(after->projection, before.projection, 6 * 16 * sizeof(float)));
    EXPECT_EQ(after->viewX, 30);
    EXPECT_EQ(after->speedY, -1);
    EXPECT_EQ(after->angle, 15);
    EXPECT_EQ(after->target, 100002);
    EXPECT_EQ(after->updateScript, 7);
    EXPECT_TRUE(after->IsDirty());
    EXPECT_TRUE(after->Is2D());
    // roomCopy is not part of the saved form, so a loaded camera has the value its constructor
    // gives it.
    EXPECT_FALSE(after->roomCopy);

    Buffer_Standard again(16, eBuffer_Grow, 1);
    g_CameraManager.Serialise(&again);
    std::string first, second;
    buffer.ExtractRange(first, 0, -1);
    again.ExtractRange(second, 0, -1);
    // Equal bytes also require the same slot count, which holds because neither Clear nor loading
    // shrinks the array.
    EXPECT_EQ(first, second);
}

TEST_F(CameraManagerTest, DamagedCameraDataIsRefusedAndTheCamerasStay) {
    MakeThreeSlots();
    Buffer_Standard good(16, eBuffer_Grow, 1);
    g_CameraManager.Serialise(&good);
    std::string bytes;
    good.ExtractRange(bytes, 0, -1);

    auto load = [](const std::string& data) {
        // A fixed buffer of exactly the data's size makes reads stop where the string ends, which
        // the truncated case depends on.
        Buffer_Standard buffer(int(data.size()), eBuffer_Fixed, 1);
        buffer.WriteData(data.data(), 1, int(data.size()));
        buffer.Seek(eBuffer_SeekStart, 0);
        return g_CameraManager.Deserialise(&buffer);
    };
    // Saved data is made of 4-byte words, so cutting six bytes ends it inside a word while the
    // count still promises every slot.
    std::string truncated = bytes.substr(0, bytes.size() - 6);
    std::string negativeCount = bytes;
    const int32_t minusOne = -1;
    std::memcpy(negativeCount.data(), &minusOne, 4);
    std::string hugeId = bytes;
    const int32_t farAway = 0x7FFFFFF0;
    // Offset 8 skips the slot count and the flag of slot 0. The value is far above the id limit,
    // so the camera is refused before the array could grow for it.
    std::memcpy(hugeId.data() + 8, &farAway, 4);  // camera 0's id

    for (const std::string* damaged : {&truncated, &negativeCount, &hugeId}) {
        EXPECT_FALSE(load(*damaged));
        // The values are checked after every attempt, since a load that deleted cameras before it
        // had read everything would already show here.
        EXPECT_EQ(g_CameraManager.GetCamera(0)->viewX, 10);
        EXPECT_EQ(g_CameraManager.GetCamera(2)->viewX, 30);
        EXPECT_EQ(g_CameraManager.GetCamera(1), nullptr);
    }
    // The undamaged bytes load through the same helper, so the refusals above come from the damage
    // and not from the set-up.
    EXPECT_TRUE(load(bytes));
}

}  // namespace
