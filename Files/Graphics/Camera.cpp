/*
 * Keeps a camera's view and projection matrices, their product and the inverses in step with a
 * view rectangle and angle in room coordinates. Matrices are row-major and multiply row vectors,
 * so the view comes before the projection in a product. Update lets a script or a followed target
 * move the rectangle, Rebuild turns it into matrices through SetViewMat and SetProjMat, and Apply
 * hands the result to the graphics front end. A set dirty flag makes Update and Apply rebuild
 * first. Serialise and Deserialise pass the state through a buffer in one fixed order.
 */
#include "Files/Graphics/Camera.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Files/Code/Code_Variable.h"
#include "Files/Code/RoutineSelf.h"
#include "Files/File/IBuffer.h"
#include "Files/Graphics/CameraManager.h"
#include "Files/Graphics/Graphics_FrontEnd.h"
#include "Files/Graphics/WindowMapping.h"

// The function hooks in here are tested before they are called, so an unset one just leaves its
// step out.
CameraServices g_CameraServices;

namespace camera_math {

void Identity(float out[16]) {
    std::memset(out, 0, 16 * sizeof(float));
    out[0] = out[5] = out[10] = out[15] = 1.0f;
}

// With row vectors, out applies a first and then b. The inputs are still being read while out is
// written, so out must not be the same array as a or b.
void Multiply(float out[16], const float a[16], const float b[16]) {
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k) sum += a[4 * r + k] * b[4 * k + c];
            out[4 * r + c] = sum;
        }
    }
}

namespace {

// The vector must not have zero length, as the length is divided by unchecked.
void Normalise(float v[3]) {
    float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    v[0] /= length;
    v[1] /= length;
    v[2] /= length;
}

void Cross(float out[3], const float a[3], const float b[3]) {
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

float Dot(const float a[3], const float b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

}  // namespace

// Builds an orthonormal basis whose right, up and forward vectors become the columns of the
// rotation; the last row moves the eye to the origin. Up is recomputed from forward and right, so
// the given one need not be perpendicular to the line of sight, only not parallel to it. Eye and
// target must differ.
void LookAt(float out[16], const float eye[3], const float target[3], const float up[3]) {
    float f[3] = {target[0] - eye[0], target[1] - eye[1], target[2] - eye[2]};
    Normalise(f);
    float u0[3] = {up[0], up[1], up[2]};
    Normalise(u0);
    float r[3], u[3];
    Cross(r, u0, f);
    Normalise(r);
    Cross(u, f, r);
    Normalise(u);
    const float rows[16] = {r[0], u[0], f[0], 0.0f, r[1],         u[1],         f[1],         0.0f,
                            r[2], u[2], f[2], 0.0f, -Dot(r, eye), -Dot(u, eye), -Dot(f, eye), 1.0f};
    std::memcpy(out, rows, sizeof rows);
}

// Maps depth zNear to 0 and zFar to 1. An empty extent would divide by zero, so it leaves the
// identity instead.
void Ortho(float out[16], float width, float height, float zNear, float zFar) {
    Identity(out);
    if (width == 0.0f || height == 0.0f || zNear == zFar) return;
    std::memset(out, 0, 16 * sizeof(float));
    out[0] = 2.0f / width;
    out[5] = 2.0f / height;
    out[10] = 1.0f / (zFar - zNear);
    out[14] = zNear / (zNear - zFar);
    out[15] = 1.0f;
}

// Width and height are measured at zNear. The 1 in out[11] copies view depth into w, so that the
// later division by w shrinks distant points.
void Perspective(float out[16], float width, float height, float zNear, float zFar) {
    Identity(out);
    if (width == 0.0f || height == 0.0f || zNear == zFar) return;
    std::memset(out, 0, 16 * sizeof(float));
    out[0] = 2.0f * zNear / width;
    out[5] = 2.0f * zNear / height;
    out[10] = zFar / (zFar - zNear);
    out[11] = 1.0f;
    out[14] = -zNear * zFar / (zFar - zNear);
}

// Inverts in place by cofactors: inv holds the transposed cofactors, and dividing by the
// determinant gives the inverse. m is written only after the determinant is known to be non-zero,
// so a singular matrix returns false and stays as it was.
bool Invert(float m[16]) {
    double inv[16];
    const float* a = m;
    inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] + a[9] * a[7] * a[14] +
             a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
    inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] - a[8] * a[7] * a[14] -
             a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
    inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] + a[8] * a[7] * a[13] +
             a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
    inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] - a[8] * a[6] * a[13] -
              a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
    inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] - a[9] * a[3] * a[14] -
             a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
    inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] + a[8] * a[3] * a[14] +
             a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
    inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] - a[8] * a[3] * a[13] -
             a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
    inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] + a[8] * a[2] * a[13] +
              a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
    inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] +
             a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
    inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] - a[4] * a[3] * a[14] -
             a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
    inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] + a[4] * a[3] * a[13] +
              a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
    inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] - a[4] * a[2] * a[13] -
              a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
    inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] - a[5] * a[3] * a[10] -
             a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
    inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] +
             a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
    inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] -
              a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
    inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] + a[8] * a[1] * a[6] -
              a[8] * a[2] * a[5];
    double det = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
    if (det == 0.0) return false;
    for (int i = 0; i < 16; ++i) m[i] = float(inv[i] / det);
    return true;
}

}  // namespace camera_math

namespace {

using namespace camera_math;

constexpr float kTwoPi = 6.2831855f;
constexpr float kDegreesToRadians = 3.1415927f / 180.0f;

// (x, y, 0, 1) times m, the first three components.
void TransformPoint(const float m[16], float x, float y, float out[3]) {
    for (int c = 0; c < 3; ++c) out[c] = x * m[c] + y * m[4 + c] + m[12 + c];
}

float Length3(const float v[3]) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

// The view matrix of every camera: looking along +z at the centre, up turned by the angle.
void BuildCameraView(float out[16], float centreX, float centreY, float eyeZ, float angle) {
    // At angle 0 up is (0, 1, 0) and the view only translates; at 90 it becomes (-1, 0, 0).
    float a = -angle * kDegreesToRadians;
    const float eye[3] = {centreX, centreY, eyeZ};
    const float target[3] = {centreX, centreY, 0.0f};
    const float up[3] = {std::sin(a), std::cos(a), 0.0f};
    LookAt(out, eye, target, up);
}

// On failure the outputs keep their values, so callers set their own defaults beforehand.
bool RoomSize(int* width, int* height) {
    RoomMappingInfo room;
    if (!g_MappingRoomHook || !g_MappingRoomHook(&room)) return false;
    *width = room.width;
    *height = room.height;
    return true;
}

// One axis of the follow step: the border pushes the view, the room edge stops it, the speed
// limits how far it moves in one update. A negative speed is unlimited on both sides.
float FollowAxis(float view, float size, float border, float speed, float target, bool hasRoom, float roomSize) {
    float next;
    // When the two borders meet or overlap there is no free zone left, so the view centres on the
    // target. Otherwise it moves just far enough: view 0, size 640, border 100 and target 700 give
    // 700 + 100 - 640 = 160.
    if (size <= 2.0f * border)
        next = target - size / 2.0f;
    else if (target - border < view)
        next = target - border;
    else if (target + border > view + size)
        next = target + border - size;
    else
        next = view;
    next = std::max(0.0f, next);
    // This comes after the clamp to 0, so the far edge wins when the room is smaller than the
    // view: room 500 and size 640 give -140.
    if (hasRoom && next + size > roomSize) next = roomSize - size;
    // The limit comes last and so also slows the corrections at the room's edges. With speed 5 the
    // step from 0 to 160 ends at 5, and speed 0 holds the view still.
    if (speed >= 0.0f) {
        if (view - next > speed) next = view - speed;
        if (next - view > speed) next = view + speed;
    }
    return next;
}

void WriteS32(IBuffer* buffer, int32_t value) { buffer->Write(eBuffer_S32, BufferValue::Int(value)); }
void WriteF32(IBuffer* buffer, float value) { buffer->Write(eBuffer_F32, BufferValue::Number(value)); }

// A non-zero result from Read means failure, and *out is then left alone.
bool ReadS32(IBuffer* buffer, int32_t* out) {
    BufferValue v;
    if (buffer->Read(eBuffer_S32, v) != 0) return false;
    *out = int32_t(v.AsInteger());
    return true;
}

bool ReadF32(IBuffer* buffer, float* out) {
    BufferValue v;
    if (buffer->Read(eBuffer_F32, v) != 0) return false;
    *out = float(v.AsReal());
    return true;
}

}  // namespace

CCamera::CCamera() {
    // Clears every member in one go, so the class must not gain virtual functions or members with
    // constructors of their own. The values that do not start at zero follow.
    std::memset(static_cast<void*>(this), 0, sizeof *this);
    Identity(projection);
    Identity(view);
    Identity(invProjection);
    Identity(invView);
    // -1 stands for none: Update follows only a target of 0 or more, and RunScript ignores script
    // -1.
    target = id = beginScript = endScript = updateScript = -1;
    is2D = 1;
}

// Must run after each change of view or projection, as SetViewMat and SetProjMat do. Invert works
// in place, hence the copy first.
void CCamera::RecomputeDerived() {
    Multiply(viewProjection, view, projection);
    std::memcpy(invViewProjection, viewProjection, sizeof invViewProjection);
    Invert(invViewProjection);
    const float* p = projection;
    // The camera counts as 2D when w does not depend on depth, the projection does not mix its
    // axes, and room x and y do not affect view depth, which means it looks straight along z.
    // Turning about z keeps it 2D.
    is2D = (p[11] == 0 && p[4] == 0 && p[8] == 0 && p[1] == 0 && p[9] == 0 && p[2] == 0 && p[6] == 0 && view[2] == 0 &&
            view[6] == 0)
               ? 1
               : 0;
}

// Leaves the view rectangle and angle alone, so a matrix set from outside lasts only until the
// next Rebuild. If m has no inverse, invView holds a plain copy of it.
void CCamera::SetViewMat(const float m[16]) {
    std::memcpy(view, m, sizeof view);
    std::memcpy(invView, m, sizeof invView);
    Invert(invView);
    RecomputeDerived();
}

void CCamera::SetProjMat(const float m[16]) {
    std::memcpy(projection, m, sizeof projection);
    std::memcpy(invProjection, m, sizeof invProjection);
    Invert(invProjection);
    RecomputeDerived();
}

void CCamera::Build2D(float centreX, float centreY) {
    float m[16];
    // The eye sits in the middle of the 32000 deep range, so depths from -16000 to 16000 are
    // visible and z 0 lands at 0.5.
    BuildCameraView(m, centreX, centreY, -16000.0f, angle);
    SetViewMat(m);
    Ortho(m, viewWidth, viewHeight, 0.0f, 32000.0f);
    SetProjMat(m);
    dirty = 0;
}

void CCamera::Build3D(float centreX, float centreY) {
    float m[16];
    // Standing viewWidth away makes the plane z = 0 show exactly the view rectangle. The frustum
    // is 1 wide at distance 1, so at distance 640 it is 640 wide, and its height follows from the
    // aspect ratio.
    BuildCameraView(m, centreX, centreY, -viewWidth, angle);
    SetViewMat(m);
    Perspective(m, 1.0f, -(viewHeight / viewWidth), 1.0f, 32000.0f);
    SetProjMat(m);
    dirty = 0;
}

void CCamera::Rebuild() {
    // viewX and viewY are the corner of the unturned rectangle, while the camera turns about its
    // centre: viewX 100 and viewWidth 640 give 420.
    float centreX = viewX + viewWidth / 2.0f, centreY = viewY + viewHeight / 2.0f;
    if (IsPerspective())
        Build3D(centreX, centreY);
    else
        Build2D(centreX, centreY);
}

void CCamera::Apply() {
    if (dirty) Rebuild();
    float x, y, width, height, viewAngle;
    if (IsPerspective()) {
        // Without a room the size stays 1 × 1.
        int roomWidth = 1, roomHeight = 1;
        RoomSize(&roomWidth, &roomHeight);
        x = y = viewAngle = 0.0f;
        width = float(roomWidth);
        height = float(roomHeight);
    } else {
        // Measures the view from the matrices rather than reading viewX and the rest, because the
        // matrices may have been set directly. The edge midpoints of clip space are taken back to
        // the room, and the distances between opposite ones are the width and height.
        float left[3], right[3], top[3], bottom[3];
        TransformPoint(invViewProjection, 1.0f, 0.0f, right);
        TransformPoint(invViewProjection, -1.0f, 0.0f, left);
        TransformPoint(invViewProjection, 0.0f, 1.0f, top);
        TransformPoint(invViewProjection, 0.0f, -1.0f, bottom);
        float across[3] = {right[0] - left[0], right[1] - left[1], right[2] - left[2]};
        float down[3] = {top[0] - bottom[0], top[1] - bottom[1], top[2] - bottom[2]};
        width = Length3(across);
        height = Length3(down);
        // The translation row of the inverse view is the eye's position, which is the centre of
        // the view.
        x = invView[12] - width / 2.0f;
        y = invView[13] - height / 2.0f;
        // A view without height has no direction, so it counts as upright, angle 0.
        float dx = height != 0.0f ? down[0] / height : 0.0f;
        float dy = height != 0.0f ? down[1] / height : 1.0f;
        // Rounding can push dy slightly past 1, where acos would give NaN, hence the clamp. acos
        // covers only half a turn, and the sign of dx picks the other half: a direction of (-1, 0)
        // gives 90 degrees, then 360 - 90 = 270.
        float a = std::acos(std::clamp(dy, -1.0f, 1.0f));
        if (dx < 0.0f) a = kTwoPi - a;
        viewAngle = a / kTwoPi * 360.0f;
    }
    GR_SetFrontEndView(x, y, width, height, viewAngle);
    // The device's y axis grows upward; rooms grow downward.
    float flipped[16];
    std::memcpy(flipped, projection, sizeof flipped);
    // Column 1 yields clip-space y. Only the local copy is flipped, so the stored projection and
    // its inverses keep the room's direction.
    for (int r = 0; r < 4; ++r) flipped[4 * r + 1] = -flipped[4 * r + 1];
    GR_SetCameraMatrices(view, flipped);
}

void CCamera::FollowStep(float targetX, float targetY) {
    int roomWidth = 0, roomHeight = 0;
    bool hasRoom = RoomSize(&roomWidth, &roomHeight);
    // Whole target coordinates keep fractions of a pixel in the target's position from shifting
    // the view.
    float tx = std::floor(targetX), ty = std::floor(targetY);
    viewX = FollowAxis(viewX, viewWidth, borderX, speedX, tx, hasRoom, float(roomWidth));
    viewY = FollowAxis(viewY, viewHeight, borderY, speedY, ty, hasRoom, float(roomHeight));
    Rebuild();
}

void CCamera::Update() {
    // An update script replaces following altogether. It may have changed the camera, so dirty is
    // looked at only after it has run.
    if (updateScript != -1) {
        RunScript(updateScript);
        if (dirty) Rebuild();
        return;
    }
    float x, y;
    if (target >= 0 && g_CameraServices.followTargetPosition && g_CameraServices.followTargetPosition(target, &x, &y)) {
        FollowStep(x, y);
    }
    // After a FollowStep this does nothing, as its Rebuild has already cleared dirty.
    if (dirty) Rebuild();
}

void CCamera::RunScript(int script) {
    if (script == -1) return;
    CInstance* instance = g_CameraManager.ScriptInstance();
    // An instance is required even when the global object takes its place as self below.
    if (!instance || !g_CameraServices.runScript) return;
    CInstance* self = instance;
    if (g_CameraServices.globalObjectRunsScripts) self = Routine_Self(g_GlobalObject);
    // The script runs with this camera's id as the event object. The earlier value is put back
    // afterwards, so that an event already in progress finds its own again.
    int savedObject = g_CameraServices.getEventObject ? g_CameraServices.getEventObject() : 0;
    if (g_CameraServices.setEventObject) g_CameraServices.setEventObject(id);
    g_CameraServices.runScript(script, self, self);
    if (g_CameraServices.setEventObject) g_CameraServices.setEventObject(savedObject);
}

// Takes over what the other camera shows, but keeps this one's id, target, borders, speeds and
// scripts.
void CCamera::CopyFrom(const CCamera& other) {
    std::memcpy(projection, other.projection, sizeof projection);
    std::memcpy(view, other.view, sizeof view);
    std::memcpy(viewProjection, other.viewProjection, sizeof viewProjection);
    std::memcpy(invProjection, other.invProjection, sizeof invProjection);
    std::memcpy(invView, other.invView, sizeof invView);
    std::memcpy(invViewProjection, other.invViewProjection, sizeof invViewProjection);
    viewX = other.viewX;
    viewY = other.viewY;
    viewWidth = other.viewWidth;
    viewHeight = other.viewHeight;
    angle = other.angle;
}

// The getters return the stored matrices and do not rebuild, so a change still marked by dirty
// does not show in them yet.
void CCamera::GetViewMat(float out[16]) const { std::memcpy(out, view, sizeof view); }
void CCamera::GetProjMat(float out[16]) const { std::memcpy(out, projection, sizeof projection); }
void CCamera::GetViewProjMat(float out[16]) const { std::memcpy(out, viewProjection, sizeof viewProjection); }
void CCamera::GetInvViewProjMat(float out[16]) const { std::memcpy(out, invViewProjection, sizeof invViewProjection); }

// Writes 112 values without tags or a version: the id, 96 matrix elements, nine floats, four
// integers and two flags. Any change of order or count must be made in Deserialise too.
void CCamera::Serialise(IBuffer* buffer) const {
    WriteS32(buffer, id);
    for (const float* m : {projection, view, viewProjection, invProjection, invView, invViewProjection})
        for (int i = 0; i < 16; ++i) WriteF32(buffer, m[i]);
    for (float v : {viewX, viewY, viewWidth, viewHeight, speedX, speedY, borderX, borderY, angle}) WriteF32(buffer, v);
    for (int32_t v : {target, beginScript, endScript, updateScript}) WriteS32(buffer, v);
    WriteS32(buffer, is2D);
    WriteS32(buffer, dirty);
}

// Reads straight into the members and stops at the first failure, so a false result leaves the
// camera partly overwritten.
bool CCamera::Deserialise(IBuffer* buffer) {
    if (!ReadS32(buffer, &id)) return false;
    for (float* m : {projection, view, viewProjection, invProjection, invView, invViewProjection})
        for (int i = 0; i < 16; ++i)
            if (!ReadF32(buffer, &m[i])) return false;
    for (float* v : {&viewX, &viewY, &viewWidth, &viewHeight, &speedX, &speedY, &borderX, &borderY, &angle})
        if (!ReadF32(buffer, v)) return false;
    for (int32_t* v : {&target, &beginScript, &endScript, &updateScript})
        if (!ReadS32(buffer, v)) return false;
    // The flags go through locals so that any non-zero number becomes a plain 1.
    int32_t flag2D, flagDirty;
    if (!ReadS32(buffer, &flag2D) || !ReadS32(buffer, &flagDirty)) return false;
    is2D = flag2D != 0;
    dirty = flagDirty != 0;
    return true;
}
