/*
 * Keeps a timeline's moments in two parallel vectors, steps and actions, where one index names the
 * same moment in both, so each edit must change the two together. The editing methods use the step
 * searches to find or place a moment. Code objects are freed through Release, which has to run
 * before an action is dropped or overwritten.
 */
#include "Files/timeline/TimeLine_Class.h"

#include "Files/Code/Code_Main.h"

CTimeLine::~CTimeLine() { Clear(); }

void CTimeLine::Release(TimeLineAction& action) {
    delete action.code;
    action = TimeLineAction();
}

int32_t CTimeLine::GetTime(int32_t i) const { return (i < 0 || i >= Count()) ? 0 : m_steps[i]; }

const TimeLineAction* CTimeLine::GetEvent(int32_t i) const { return (i < 0 || i >= Count()) ? nullptr : &m_actions[i]; }

int32_t CTimeLine::FindMoment(int32_t step) const {
    for (int32_t i = 0; i < Count(); ++i) {
        if (m_steps[i] == step) return i;
    }
    return -1;
}

int32_t CTimeLine::FindFirstAtOrAfter(double position) const {
    const int32_t count = Count();
    if (count == 0) return 0;
    // Guarantees the loop below a step to stop at. With steps 0, 10, 20, position 12 gives 2 and
    // position 21 gives 3.
    if (position > m_steps[count - 1]) return count;
    int32_t i = 0;
    while (m_steps[i] < position) ++i;
    return i;
}

int32_t CTimeLine::FindLastAtOrBefore(double position) const {
    const int32_t count = Count();
    if (count == 0 || position < m_steps[0]) return -1;
    int32_t i = count - 1;
    while (m_steps[i] > position) --i;
    return i;
}

void CTimeLine::AddMoment(int32_t step, int32_t script) {
    const int32_t at = FindLastAtOrBefore(step);
    if (at >= 0 && m_steps[at] == step) return;
    TimeLineAction action;
    action.script = script;
    // With steps 0, 10, 20, adding 15 finds index 1 and inserts at 2; before the first step, -1
    // gives 0.
    m_steps.insert(m_steps.begin() + (at + 1), step);
    m_actions.insert(m_actions.begin() + (at + 1), action);
}

void CTimeLine::SetMomentScript(int32_t step, int32_t script) {
    const int32_t at = FindMoment(step);
    if (at < 0) return;
    Release(m_actions[at]);
    m_actions[at].script = script;
}

void CTimeLine::DeleteMoment(int32_t step) {
    const int32_t at = FindMoment(step);
    if (at < 0) return;
    Release(m_actions[at]);
    m_actions.erase(m_actions.begin() + at);
    m_steps.erase(m_steps.begin() + at);
}

void CTimeLine::Clear() {
    for (TimeLineAction& action : m_actions) Release(action);
    m_actions.clear();
    m_steps.clear();
}

bool CTimeLine::Load(const std::vector<TimeLineMomentRecord>& moments) {
    Clear();
    m_steps.reserve(moments.size());
    m_actions.reserve(moments.size());
    for (const TimeLineMomentRecord& moment : moments) {
        TimeLineAction action;
        // A negative index leaves the action empty; otherwise the timeline owns the new object.
        if (moment.codeIndex >= 0) action.code = new CCode(moment.codeIndex, 0);
        m_steps.push_back(moment.step);
        m_actions.push_back(action);
    }
    return true;
}
