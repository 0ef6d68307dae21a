/*
 * Checks cameras by what they leave behind: their matrices, the front end's view rectangle and, on
 * a headless device, the transforms it receives. A test sets camera fields, calls Rebuild, Apply
 * or Update, and reads the results. The room size comes from g_testRoom and the host's answers
 * from g_CameraServices, both put back to defaults around each fixture test. The fakes are lambdas
 * without captures, so whatever they share with a test lives in statics or namespace variables.
 */
#include "Files/Graphics/Camera.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Files/Base/ErrorReport.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Code/RoutineSelf.h"
#include "Files/Graphics/CameraTesting.h"
#include "Files/Graphics/Graphics_FrontEnd.h"
#include "Files/Graphics_API/Device/Graphics_DisplayM.h"
#include "Files/Graphics_API/Device/RenderTargetsM.h"
#include "Files/Graphics_API/Device/TransformsM.h"

namespace {

using namespace camera_math;

// A started headless device, which keeps the matrices a camera sets on it.
struct HeadlessDevice {
    HeadlessDevice() {
        // Headless mode and the services must be in place before GR_D3D_Init runs. Its result is
        // kept in started because a constructor cannot use ASSERT; the test checks it before
        // relying on the device.
        g_Headless = true;
        GR_InstallBackEndServices();  // as start-up does
        started = GR_D3D_Init(nullptr, 64, 64, 0);
    }
    ~HeadlessDevice() {
        GR_Shutdown();
        GR_D3D_ResetRenderTargets();
    }
    // A copy would shut the same device down a second time.
    HeadlessDevice(const HeadlessDevice&) = delete;
    HeadlessDevice& operator=(const HeadlessDevice&) = delete;

    static std::vector<float> Matrix(int index) {
        std::vector<float> m(16);
        GR_D3D_GetMatrix(index, m.data());
        return m;
    }
    bool started = false;
};

class CameraTest : public CameraWorld {
protected:
    void SetUp() override {
        CameraWorld::SetUp();
        // A view no camera gives, so that an Apply that sets none shows.
        GRState& s = g_GRState;
        s.viewX = s.viewY = s.viewWidth = s.viewHeight = s.viewAngle = -1;
    }

    // The front end's view rectangle and angle, as the last Apply set it.
    static const GRState& FrontEnd() { return g_GRState; }

    // The fields are written directly, so Rebuild has to follow to bring the matrices in line with
    // them. The camera returned is ready for Apply.
    static CCamera MakeCamera(float x, float y, float width, float height, float angle = 0) {
        CCamera camera;
        camera.viewX = x;
        camera.viewY = y;
        camera.viewWidth = width;
        camera.viewHeight = height;
        camera.angle = angle;
        camera.Rebuild();
        return camera;
    }
};

TEST(CameraMath, LookAtFromTheDefaultEyeIsATranslationOnly) {
    float m[16];
    const float eye[3] = {0, 0, -16000}, target[3] = {0, 0, 0}, up[3] = {0, 1, 0};
    LookAt(m, eye, target, up);
    // The translation sits in elements 12 to 14. The eye is at z = -16000, so moving it to the
    // origin adds 16000 to z.
    const float expected[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 16000, 1};
    for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(m[i], expected[i]) << i;
}

TEST(CameraMath, OrthoAndPerspectiveDegenerateToIdentity) {
    float m[16];
    Ortho(m, 640, 480, 0, 32000);
    // The scales are 2 / 640 = 0.003125 and 2 / 480 = 1 / 240; depth maps 0..32000 to 0..1.
    EXPECT_FLOAT_EQ(m[0], 0.003125f);
    EXPECT_FLOAT_EQ(m[5], 1.0f / 240);
    EXPECT_FLOAT_EQ(m[10], 1.0f / 32000);
    EXPECT_FLOAT_EQ(m[14], 0.0f);
    float identity[16];
    Identity(identity);
    // A zero width, and below it equal near and far planes, would divide by zero. The result is
    // the identity instead.
    Ortho(m, 0, 480, 1, 2);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(m[i], identity[i]);
    Perspective(m, 640, 480, 5, 5);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(m[i], identity[i]);
}

TEST(CameraMath, InvertGivesTheInverseAndLeavesSingularMatricesAlone) {
    float m[16];
    // The up vector is neither of unit length nor along an axis, so the view also rotates about
    // its z axis and the inverse is tested on more than a translation.
    const float eye[3] = {30, -20, -100}, target[3] = {30, -20, 0}, up[3] = {0.5f, 0.8f, 0};
    LookAt(m, eye, target, up);
    float inverse[16], product[16];
    for (int i = 0; i < 16; ++i) inverse[i] = m[i];
    ASSERT_TRUE(Invert(inverse));
    Multiply(product, m, inverse);
    // Indices divisible by 5 are the diagonal of a 4 × 4 matrix.
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(product[i], i % 5 == 0 ? 1.0f : 0.0f, 1e-5f) << i;

    // One non-zero element leaves the determinant at 0. Invert must report that and keep the
    // input, which callers can then go on using.
    float singular[16] = {};
    singular[0] = 2;
    EXPECT_FALSE(Invert(singular));
    EXPECT_EQ(singular[0], 2);
}

TEST_F(CameraTest, NewCameraIs2DWithIdentityMatricesAndNoTargetOrScripts) {
    CCamera camera;
    EXPECT_TRUE(camera.Is2D());
    EXPECT_FALSE(camera.IsDirty());
    EXPECT_EQ(camera.target, -1);
    EXPECT_EQ(camera.id, -1);
    EXPECT_EQ(camera.beginScript, -1);
    EXPECT_EQ(camera.endScript, -1);
    EXPECT_EQ(camera.updateScript, -1);
    EXPECT_EQ(camera.view[0], 1);
    EXPECT_EQ(camera.projection[15], 1);
    // Unlike the view and projection, the combined matrix does not start as the identity.
    EXPECT_EQ(camera.viewProjection[0], 0);
}

TEST_F(CameraTest, Applied2DCameraSetsTheFrontEndViewAndTheDeviceFlippedProjection) {
    HeadlessDevice device;
    ASSERT_TRUE(device.started);
    GRState& s = g_GRState;
    // Set again now that the device has started, so that the values read after Apply can only come
    // from Apply.
    s.viewX = s.viewY = s.viewWidth = s.viewHeight = s.viewAngle = -1;
    // Cleared first so that the check at the end shows Apply raising it.
    s.cullStale = false;
    CCamera camera = MakeCamera(100, 50, 320, 240);
    camera.Apply();
    EXPECT_NEAR(FrontEnd().viewX, 100, 1e-3);
    EXPECT_NEAR(FrontEnd().viewY, 50, 1e-3);
    EXPECT_NEAR(FrontEnd().viewWidth, 320, 1e-3);
    EXPECT_NEAR(FrontEnd().viewHeight, 240, 1e-3);
    EXPECT_NEAR(FrontEnd().viewAngle, 0, 1e-3);
    // The device gets the stored projection with its second column negated.
    const std::vector<float> view = HeadlessDevice::Matrix(Transform_View);
    const std::vector<float> projection = HeadlessDevice::Matrix(Transform_Projection);
    EXPECT_FLOAT_EQ(projection[5], -2.0f / 240);
    EXPECT_FLOAT_EQ(camera.projection[5], 2.0f / 240);
    for (int i = 0; i < 16; ++i) {
        const bool flipped = i % 4 == 1;  // the second column
        EXPECT_FLOAT_EQ(projection[i], flipped ? -camera.projection[i] : camera.projection[i]) << i;
        EXPECT_FLOAT_EQ(view[i], camera.view[i]) << i;
    }
    // The view translation is minus the centre of the rectangle: -(100 + 320 / 2) = -260 and -(50
    // + 240 / 2) = -170.
    EXPECT_FLOAT_EQ(view[12], -260);
    EXPECT_FLOAT_EQ(view[13], -170);
    // The world the device culls against moved with the view.
    EXPECT_TRUE(g_GRState.cullStale);
}

TEST_F(CameraTest, RotatedCameraKeepsItsRectangleWhenApplied) {
    CCamera camera = MakeCamera(100, 50, 320, 240, 90);
    // The rectangle must come back as it was set. The bounding box of the turned view, 240 × 320
    // around the same centre (260, 170), would start at 140, 10 instead.
    camera.Apply();
    EXPECT_NEAR(FrontEnd().viewX, 100, 1e-2);
    EXPECT_NEAR(FrontEnd().viewY, 50, 1e-2);
    EXPECT_NEAR(FrontEnd().viewWidth, 320, 1e-2);
    EXPECT_NEAR(FrontEnd().viewHeight, 240, 1e-2);
}

TEST_F(CameraTest, ApplyRebuildsADirtyCamera) {
    CCamera camera = MakeCamera(0, 0, 320, 240);
    camera.viewX = 40;
    // The flag is raised by hand along with the new position; Apply has to rebuild before it
    // derives the view, or x would still be 0.
    camera.dirty = 1;
    camera.Apply();
    EXPECT_FALSE(camera.IsDirty());
    EXPECT_NEAR(FrontEnd().viewX, 40, 1e-3);
}

TEST_F(CameraTest, PerspectiveCameraIsNot2DAndAppliesAsTheWholeRoom) {
    CCamera camera = MakeCamera(10, 20, 320, 240);
    float m[16];
    // Replacing only the projection is enough to end 2D: the camera keeps the rectangle it was
    // built with, but Apply no longer uses it.
    Perspective(m, 1, -0.75f, 1, 32000);
    camera.SetProjMat(m);
    EXPECT_FALSE(camera.Is2D());

    camera.Apply();
    EXPECT_EQ(FrontEnd().viewWidth, 1);  // no room
    EXPECT_EQ(FrontEnd().viewHeight, 1);
    // The same camera now gives the room's size, so the room is asked at each Apply and not
    // remembered from the last one.
    SetRoom(800, 600);
    camera.Apply();
    EXPECT_EQ(FrontEnd().viewX, 0);
    EXPECT_EQ(FrontEnd().viewWidth, 800);
    EXPECT_EQ(FrontEnd().viewHeight, 600);

    // A rebuild keeps it perspective: the eye stands back by the view width.
    camera.Rebuild();
    // Element 11 is 1 in a perspective projection, where w takes the depth; an orthographic one
    // has 0 there.
    EXPECT_EQ(camera.projection[11], 1);
    EXPECT_NEAR(camera.invView[14], -320, 1e-2);

    // The kind follows the matrix last set, so an identity projection makes the camera 2D again.
    Identity(m);
    camera.SetProjMat(m);
    EXPECT_TRUE(camera.Is2D());
}

struct FollowCase {
    const char* what;
    float view, size, border, speed, target;
    int roomSize;
    float expected;
};

TEST_F(CameraTest, FollowMovesTheViewByBorderRoomEdgeAndSpeed) {
    // With size 320 and border 32, a target at 310 needs the view at 310 + 32 - 320 = 22; one at
    // 210 seen from 200 needs 210 - 32 = 178. A speed of 4 cuts either move to 4. A size of 60
    // does not exceed twice the border, so the view centres: 310 - 30 = 280. The room is applied
    // too: 390 asks for 102 but a room of 400 allows 400 - 320 = 80, and a view wider than a room
    // of 200 ends at 200 - 320 = -120.
    const FollowCase cases[] = {
        {"border pushes right", 0, 320, 32, -1, 310, 1000, 22},
        {"speed limits the step", 0, 320, 32, 4, 310, 1000, 4},
        {"speed 0 freezes", 0, 320, 32, 0, 310, 1000, 0},
        {"border pushes left", 200, 320, 32, -1, 210, 1000, 178},
        {"speed limits a left step", 200, 320, 32, 4, 210, 1000, 196},
        {"target inside the borders", 0, 320, 32, -1, 100, 1000, 0},
        {"view no wider than its borders centres", 0, 60, 32, -1, 310, 1000, 280},
        {"room's right edge stops it", 0, 320, 32, -1, 390, 400, 80},
        {"view wider than the room", 0, 320, 32, -1, 100, 200, -120},
        {"room's left edge stops it", 50, 320, 32, -1, 10, 1000, 0},
        {"target position is floored", 0, 320, 32, -1, 310.9f, 1000, 22},
    };
    for (const FollowCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Static because the fake reads it without capturing; it is assigned anew for each case.
        static float targetX;
        targetX = c.target;
        g_CameraServices.followTargetPosition = [](int, float* x, float* y) {
            *x = targetX;
            *y = 0;
            return true;
        };
        SetRoom(c.roomSize, 1000);
        CCamera camera = MakeCamera(c.view, 0, c.size, 240);
        // 0 is a real target; -1 is the value that means none.
        camera.target = 0;
        camera.borderX = c.border;
        camera.speedX = c.speed;
        camera.speedY = -1;
        camera.Update();
        EXPECT_FLOAT_EQ(camera.viewX, c.expected);
        // The matrices follow the new position.
        EXPECT_FLOAT_EQ(camera.invView[12], c.expected + c.size / 2);
    }
}

TEST_F(CameraTest, FollowUsesTheVerticalBorderSpeedAndRoomHeight) {
    g_CameraServices.followTargetPosition = [](int, float* x, float* y) {
        *x = 0;
        *y = 230;
        return true;
    };
    SetRoom(1000, 1000);
    CCamera camera = MakeCamera(0, 0, 320, 240);
    camera.target = 100001;
    camera.borderY = 20;
    camera.speedY = 5;
    camera.Update();
    // The border asks for 230 + 20 - 240 = 10, and the speed allows 5 of it.
    EXPECT_FLOAT_EQ(camera.viewY, 5);
    EXPECT_FLOAT_EQ(camera.viewX, 0);
}

TEST_F(CameraTest, FollowAsksForTheTargetAndStaysWhenItIsGone) {
    static std::vector<int> asked;
    // The static outlives the test, so a repeated run would otherwise start with old entries.
    asked.clear();
    g_CameraServices.followTargetPosition = [](int target, float*, float*) {
        asked.push_back(target);
        return false;
    };
    CCamera camera = MakeCamera(50, 60, 320, 240);
    camera.Update();  // no target: nothing asked
    camera.target = 100007;
    camera.Update();
    // Exactly one entry shows both that the first Update asked nothing and that the target is
    // passed on unchanged.
    EXPECT_EQ(asked, std::vector<int>{100007});
    EXPECT_EQ(camera.viewX, 50);
    EXPECT_EQ(camera.viewY, 60);
}

// Script runs as the camera scripts see them.
struct ScriptRun {
    int script;
    CInstance* self;
    int eventObject;
};
std::vector<ScriptRun> g_runs;
int g_eventObject = 0;
// Made-up addresses that serve only to tell the two instances apart. They point at no object and
// must never be dereferenced.
CInstance* const kScriptInstance = reinterpret_cast<CInstance*>(0x1000);
CInstance* const kGlobalObject = reinterpret_cast<CInstance*>(0x2000);

class CameraScriptTest : public CameraTest {
protected:
    void SetUp() override {
        CameraTest::SetUp();
        g_runs.clear();
        // A value that differs from the camera's id, so that a test can see it replaced during a
        // run and restored afterwards.
        g_eventObject = 12;
        g_CameraServices.createScriptInstance = [] { return kScriptInstance; };
        // Records the event object at the moment of the call, since it may be back to its old
        // value by the time the test looks. Self and other are expected to be the same instance.
        g_CameraServices.runScript = [](int script, CInstance* self, CInstance* other) {
            EXPECT_EQ(self, other);
            g_runs.push_back({script, self, g_eventObject});
        };
        g_CameraServices.getEventObject = [] { return g_eventObject; };
        g_CameraServices.setEventObject = [](int object) { g_eventObject = object; };
    }
};

TEST_F(CameraScriptTest, ScriptsRunOnlyWithAScriptInstanceAndSeeTheCameraId) {
    CCamera* camera = g_CameraManager.CreateCamera();
    camera->beginScript = 3;
    camera->RunBeginScript();
    EXPECT_TRUE(g_runs.empty());  // no room prepared: no script instance

    g_CameraManager.PrepareForRoom();
    camera->RunBeginScript();
    camera->RunEndScript();  // -1: nothing
    // One run in total: the call before PrepareForRoom and the end script of -1 added nothing.
    ASSERT_EQ(g_runs.size(), 1u);
    EXPECT_EQ(g_runs[0].script, 3);
    EXPECT_EQ(g_runs[0].self, kScriptInstance);
    EXPECT_EQ(g_runs[0].eventObject, camera->GetID());
    EXPECT_EQ(g_eventObject, 12);

    // With this set the global object becomes self, even though the room's script instance still
    // exists.
    g_CameraServices.globalObjectRunsScripts = true;
    g_GlobalObject = Routine_Object(kGlobalObject);
    camera->RunBeginScript();
    // The fixture does not reset this global, so it is cleared here before later tests can see the
    // made-up address.
    g_GlobalObject = nullptr;
    EXPECT_EQ(g_runs.back().self, kGlobalObject);
}

TEST_F(CameraScriptTest, UpdateScriptReplacesFollowingAndRebuildsWhatItChanged) {
    g_CameraManager.PrepareForRoom();
    // Static so that the runScript fake below can change the camera without a capture.
    static CCamera* camera;
    camera = g_CameraManager.CreateCamera();
    camera->viewWidth = 320;
    camera->viewHeight = 240;
    camera->Rebuild();
    camera->updateScript = 9;
    // A valid target, so that following would take place if the update script did not replace it.
    camera->target = 0;
    g_CameraServices.followTargetPosition = [](int, float*, float*) -> bool {
        ADD_FAILURE() << "an update script replaces following";
        return false;
    };
    // Stands in for a script that moves its camera: it changes the position and marks the camera
    // dirty, leaving the rebuild to Update.
    g_CameraServices.runScript = [](int script, CInstance*, CInstance*) {
        g_runs.push_back({script, nullptr, g_eventObject});
        camera->viewX = 70;
        camera->dirty = 1;
    };
    camera->Update();
    ASSERT_EQ(g_runs.size(), 1u);
    EXPECT_FALSE(camera->IsDirty());
    // The new centre is 70 + 320 / 2 = 230, which shows that the rebuild came after the script.
    EXPECT_FLOAT_EQ(camera->invView[12], 70 + 160);
}

}  // namespace
