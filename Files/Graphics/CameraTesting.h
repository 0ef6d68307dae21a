#pragma once
// A clean camera world for tests: an empty manager, no services, no room, the stand-in view table.

#include <gtest/gtest.h>

#include "Files/Graphics/CameraManager.h"
#include "Files/Graphics/CameraViews.h"
#include "Files/Graphics/Graphics_FrontEnd.h"
#include "Files/Graphics/WindowMapping.h"

struct TestRoom {
    int width = 0, height = 0;
    bool exists = false;
};
inline TestRoom g_testRoom;

inline bool TestRoomHook(RoomMappingInfo* out) {
    if (!g_testRoom.exists) return false;
    out->width = g_testRoom.width;
    out->height = g_testRoom.height;
    return true;
}

class CameraWorld : public ::testing::Test {
protected:
    // Applying a camera sets the front end's view: it is put back as the test found it.
    void SetUp() override {
        m_savedFrontEnd = g_GRState;
        ResetCameraWorld();
    }
    void TearDown() override {
        ResetCameraWorld();
        g_GRState = m_savedFrontEnd;
    }
    GRState m_savedFrontEnd;

    static void ResetCameraWorld() {
        g_CameraManager.Clear();
        g_CameraManager.SetSearchStart(0);
        g_CameraServices = CameraServices{};
        g_DefaultCameraId = -1;
        g_testRoom = TestRoom{};
        g_MappingRoomHook = TestRoomHook;
        RoomViews_Reset();
    }

    static void SetRoom(int width, int height) { g_testRoom = TestRoom{width, height, true}; }
};
