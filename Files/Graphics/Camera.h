#pragma once
// A camera: a view rectangle in room coordinates, an angle, follow rules, optional scripts, and the
// view and projection matrices built from them. Matrices are 16 floats, row-major, points as row
// vectors (translation in row 3).
//
// Under the newer object model every view draws through a camera; the camera manager
// (CameraManager.h) owns them and hands out their ids.

#include <cstdint>

class CInstance;
class IBuffer;

// What cameras need from the instances and the script runner. Each entry may stay null; the owning
// subsystem installs its own at start-up.
struct CameraServices {
    // Position of the instance a camera follows: target >= 100000 is an instance id (the instance
    // must exist and be neither destroyed nor deactivated), a smaller one an object index (its first
    // such instance). The instance's bounding box is brought up to date first. False when none.
    bool (*followTargetPosition)(int target, float* x, float* y) = nullptr;
    // The plain instance (no object, id -1) that camera scripts run as.
    CInstance* (*createScriptInstance)() = nullptr;
    void (*destroyScriptInstance)(CInstance* instance) = nullptr;
    // Bit 15 of the header's info flags: camera scripts run as the global object instead.
    bool globalObjectRunsScripts = false;
    // Runs a script with no arguments and frees its result.
    void (*runScript)(int script, CInstance* self, CInstance* other) = nullptr;
    // The event machinery's current object index, which a camera script sees as the camera's id.
    int (*getEventObject)() = nullptr;
    void (*setEventObject)(int objectIndex) = nullptr;
};

extern CameraServices g_CameraServices;

class CCamera {
public:
    CCamera();

    void Apply();
    // The per-frame follow step (or the update script).
    void Update();
    void Rebuild();
    void Build2D(float centreX, float centreY);
    void Build3D(float centreX, float centreY);
    void SetViewMat(const float m[16]);
    void SetProjMat(const float m[16]);
    void CopyFrom(const CCamera& other);

    void RunBeginScript() { RunScript(beginScript); }
    void RunEndScript() { RunScript(endScript); }
    void RunScript(int script);

    int GetID() const { return id; }
    float GetViewX() const { return viewX; }
    float GetViewY() const { return viewY; }
    float GetViewWidth() const { return viewWidth; }
    float GetViewHeight() const { return viewHeight; }
    float GetViewAngle() const { return angle; }
    bool Is2D() const { return is2D != 0; }
    bool IsDirty() const { return dirty != 0; }
    bool IsPerspective() const { return projection[11] != 0.0f; }  // element (2, 3)
    void GetViewMat(float out[16]) const;
    void GetProjMat(float out[16]) const;
    void GetViewProjMat(float out[16]) const;
    void GetInvViewProjMat(float out[16]) const;

    // Store the number only; callers mark the camera dirty or rebuild it.
    void SetViewX(float v) { viewX = v; }
    void SetViewY(float v) { viewY = v; }
    void SetViewWidth(float v) { viewWidth = v; }
    void SetViewHeight(float v) { viewHeight = v; }
    void SetViewAngle(float v) { angle = v; }

    // The saved-game form: id, the six matrices, the nine view numbers, target, the three scripts,
    // is2D and dirty. Deserialise returns false when the buffer ends early.
    void Serialise(IBuffer* buffer) const;
    bool Deserialise(IBuffer* buffer);

    float projection[16];
    float view[16];
    float viewProjection[16];
    float invProjection[16];
    float invView[16];
    float invViewProjection[16];
    float viewX, viewY, viewWidth, viewHeight;
    float speedX, speedY;  // most a follow step moves per update; negative: unlimited
    float borderX, borderY;
    float angle;     // degrees
    int32_t target;  // instance id (>= 100000) or object index; -1 none
    int32_t id;
    int32_t beginScript, endScript, updateScript;
    uint8_t is2D;
    uint8_t dirty;
    uint8_t roomCopy;  // a clone made for a room instance
    uint8_t keep;      // a room copy of a persistent room

private:
    void RecomputeDerived();
    void FollowStep(float targetX, float targetY);
};

// Matrix helpers the cameras are built from (row vectors, row-major).
namespace camera_math {
void Identity(float out[16]);
void Multiply(float out[16], const float a[16], const float b[16]);  // out = a × b; out must not alias
void LookAt(float out[16], const float eye[3], const float target[3], const float up[3]);
void Ortho(float out[16], float width, float height, float zNear, float zFar);
void Perspective(float out[16], float width, float height, float zNear, float zFar);
// General inverse by cofactors; a singular matrix is left unchanged and false is returned.
bool Invert(float m[16]);
}  // namespace camera_math
