#pragma once
// What the planners need of a path: they clear it, make it straight and open, add points, read
// its length and reverse it. The path built-ins hand them the script's path through this.

class PlannedPath {
public:
    virtual ~PlannedPath() = default;
    virtual void Clear() = 0;
    virtual void SetKind(int kind) = 0;  // 0 straight
    virtual void SetClosed(bool closed) = 0;
    virtual void AddPoint(float x, float y, float speed) = 0;
    virtual float GetLength() const = 0;
    virtual void Reverse() = 0;
};

// A new plan: cleared, straight and open.
inline void PlannedPath_Start(PlannedPath* path) {
    path->Clear();
    path->SetKind(0);
    path->SetClosed(false);
}
