#pragma once
// A path: an ordered list of control points turned into a dense table of samples, along which
// positions are interpolated by the fraction of the path's length travelled. Every edit rebuilds
// the sample table, the length and the time at once, so readers never see a stale table.

#include <cstdint>

// A control point. Speed 100 is normal speed; path following reads it as a percentage.
struct PathPoint {
    float x;
    float y;
    float speed;
};

// An entry of the sample table: a point and the path's length from the first sample up to it.
struct PathSample {
    float x;
    float y;
    float speed;
    float length;
};

// A path record as the data file stores it.
struct PathRecord {
    const char* name = nullptr;
    int32_t kind = 0;
    int32_t closed = 1;
    int32_t precision = 4;
    int32_t pointCount = 0;
    const PathPoint* points = nullptr;
};

constexpr int32_t PATH_KIND_STRAIGHT = 0;
constexpr int32_t PATH_KIND_SMOOTH = 1;

class CPath {
public:
    CPath() = default;
    ~CPath();
    CPath(const CPath&) = delete;
    CPath& operator=(const CPath&) = delete;

    // Returns the new point's index.
    int32_t AddPoint(float x, float y, float speed);
    void InsertPoint(int32_t n, float x, float y, float speed);  // nothing unless 0 <= n <= count
    void ChangePoint(int32_t n, float x, float y, float speed);  // nothing unless 0 <= n < count
    void DeletePoint(int32_t n);                                 // nothing unless 0 <= n < count
    void Clear();
    // Takes kind, closed flag, precision and points of the other path.
    void Assign(const CPath& other);
    // Appends copies of the other path's points (a path appended to itself doubles them).
    void Append(const CPath* other);
    void LoadFromData(const PathRecord& record);

    void SetClosed(bool closed);
    void SetKind(int32_t kind);            // anything but smooth becomes straight
    void SetPrecision(int32_t precision);  // clamped to 0..8

    void Shift(float dx, float dy);
    // These four work about the centre of the points' bounding box.
    void Rescale(float sx, float sy);
    void Rotate(float degrees);
    void Flip();
    void Mirror();
    void Reverse();

    // Point n; outside the points a shared default point (0, 0, speed 1).
    const PathPoint& GetPoint(int32_t n) const;
    // The place at a fraction (clamped to 0..1) of the length: x, y and speed.
    void GetPosition(float fraction, float* x, float* y, float* speed) const;
    float GetX(float fraction) const;
    float GetY(float fraction) const;
    float GetSpeed(float fraction) const;

    float GetLength() const { return m_length; }
    float GetTime() const { return m_time; }
    int32_t GetKind() const { return m_kind; }
    bool GetClosed() const { return m_closed; }
    int32_t GetCount() const { return m_pointCount; }
    int32_t GetPrecision() const { return m_precision; }
    int32_t GetSampleCount() const { return m_sampleCount; }
    const PathSample& GetSample(int32_t i) const { return m_samples[i]; }

private:
    void Recompute();
    void ComputeStraight();
    void ComputeSmooth();
    void SubdivideCurve(int32_t depth, const PathPoint& start, const PathPoint& control, const PathPoint& end);
    void ComputeLength();
    void AddSample(float x, float y, float speed);
    void ReservePoints(int32_t count);
    // Applies a transform to every point about the centre of their bounding box, then recomputes.
    template <typename Transform>
    void TransformAboutCentre(Transform transform);

    int32_t m_pointCapacity = 0;
    PathPoint* m_points = nullptr;
    int32_t m_sampleCapacity = 0;
    PathSample* m_samples = nullptr;
    int32_t m_pointCount = 0;
    int32_t m_kind = PATH_KIND_STRAIGHT;
    bool m_closed = true;
    int32_t m_precision = 4;
    int32_t m_sampleCount = 0;
    float m_length = 0;
    float m_time = 0;
};
