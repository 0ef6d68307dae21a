#pragma once
// A timeline: moments, each a step (a whole number of frames) with the code that runs for the
// instance playing the timeline when its position passes that step. Moments are kept in strictly
// increasing step order.

#include <cstdint>
#include <vector>

struct CCode;

// What a moment runs: the code unit it was loaded with (owned by the timeline), or a script that
// a built-in named. Neither: the moment runs nothing.
struct TimeLineAction {
    CCode* code = nullptr;
    int32_t script = -1;
    bool Empty() const { return code == nullptr && script < 0; }
};

// A moment as the data file holds it: its step and its code index (-1 when it has no action).
struct TimeLineMomentRecord {
    int32_t step = 0;
    int32_t codeIndex = -1;
};

class CTimeLine {
public:
    CTimeLine() = default;
    virtual ~CTimeLine();
    CTimeLine(const CTimeLine&) = delete;
    CTimeLine& operator=(const CTimeLine&) = delete;

    int32_t Count() const { return static_cast<int32_t>(m_steps.size()); }
    int32_t GetTime(int32_t i) const;                 // 0 outside the moments
    const TimeLineAction* GetEvent(int32_t i) const;  // null outside the moments
    int32_t FindMoment(int32_t step) const;           // the moment at exactly that step, or -1
    // 0 with no moments; Count() when the position lies past the last step; else the first moment
    // whose step is at or after it.
    int32_t FindFirstAtOrAfter(double position) const;
    // -1 with no moments or before the first step; else the last moment at or before it.
    int32_t FindLastAtOrBefore(double position) const;

    // A new moment running a script, in its place by step; nothing when the step has a moment.
    void AddMoment(int32_t step, int32_t script);
    // The moment at that step runs the script instead of what it ran before.
    void SetMomentScript(int32_t step, int32_t script);
    void DeleteMoment(int32_t step);
    void Clear();
    // Replaces the moments by the record's (already in step order).
    bool Load(const std::vector<TimeLineMomentRecord>& moments);
    bool Prepare() { return true; }

private:
    static void Release(TimeLineAction& action);

    std::vector<TimeLineAction> m_actions;
    std::vector<int32_t> m_steps;
};
