// "TMLN" (timelines: a name and moments, each a step with the code index of its action).
//
//     {"tag": "TMLN", "timelines": [{"name": "tl_intro", "moments": [{"step": 0, "code_index": 12}]}, null]}
//
// Each moment gets an action list of one action record; the runner reads only the code index, at
// byte 32 of the record. A moment without code_index gets no action list.

#include "Files/timeline/TimeLine_Main.h"
#include "tools/gamedata/ChunkModule.h"

namespace {

constexpr uint32_t kActionRecordSize = 36;
// The index fills the record's last four bytes: 32 + 4 = 36.
constexpr uint32_t kCodeIndexInAction = 32;

// Writes the count, one reference per timeline, then each timeline's name, moment count, (step,
// reference) pairs and action lists. References are written before the labels they name, so the
// label strings on both sides must stay identical: moment 1 of timeline 0 uses "TMLN#0.1" for its
// list and "TMLN#0.1.action" for its record.
void WriteTimeLines(DescObject& entry, ChunkBlob& blob, BuildContext&) {
    auto timelines = entry.Objects("timelines");
    blob.U32(static_cast<uint32_t>(timelines.size()));
    for (size_t i = 0; i < timelines.size(); ++i) {
        // A null timeline still takes a slot, holding 0, so later timelines keep their indices.
        if (timelines[i])
            blob.Ref(AtLabel("TMLN#" + std::to_string(i)));
        else
            blob.U32(0);
    }
    for (size_t i = 0; i < timelines.size(); ++i) {
        if (!timelines[i]) continue;
        DescObject& timeline = *timelines[i];
        const std::string label = "TMLN#" + std::to_string(i);
        blob.Label(label);
        blob.TextRef(timeline.RequiredString("name"));
        auto moments = timeline.Objects("moments");
        blob.I32(static_cast<int32_t>(moments.size()));
        std::vector<bool> hasAction;
        for (size_t m = 0; m < moments.size(); ++m) {
            // Unlike a timeline, a moment has no empty form: every pair needs a step.
            if (!moments[m]) timeline.Fail("moments must not hold null");
            blob.I32(static_cast<int32_t>(moments[m]->RequiredInt("step")));
            const bool action = moments[m]->Has("code_index");
            hasAction.push_back(action);
            if (action)
                blob.Ref(AtLabel(label + "." + std::to_string(m)));
            else
                blob.U32(0);
        }
        // The action lists wait for this second pass so that the pairs stay back to back. Finish
        // comes here too, as code_index is read only now.
        for (size_t m = 0; m < moments.size(); ++m) {
            if (!hasAction[m]) {
                moments[m]->Finish();
                continue;
            }
            const std::string list = label + "." + std::to_string(m);
            blob.Label(list);
            blob.I32(1);
            blob.Ref(AtLabel(list + ".action"));
            blob.Label(list + ".action");
            blob.Zeros(kCodeIndexInAction);
            blob.I32(static_cast<int32_t>(moments[m]->Index("code_index", IndexTable::Code)));
            blob.Zeros(kActionRecordSize - kCodeIndexInAction - 4);
            moments[m]->Finish();
        }
        timeline.Finish();
    }
    entry.Finish();
}

// Gives up before writing any text if the parse fails. Absent timelines keep their number in the
// listing, so the numbers match the slots in the file.
bool DumpTimeLines(ChunkReader& chunk, const GameFileInfo&, DumpText& out) {
    std::vector<TimeLineChunkEntry> timelines;
    if (!TimeLine_ParseChunk(chunk, timelines)) return false;
    out.Line("timelines %zu", timelines.size());
    for (size_t i = 0; i < timelines.size(); ++i) {
        const TimeLineChunkEntry& timeline = timelines[i];
        if (!timeline.present) {
            out.Line("%zu (none)", i);
            continue;
        }
        out.Line("%zu %s moments %zu", i, DumpText::Quote(timeline.name).c_str(), timeline.moments.size());
        for (const TimeLineMomentRecord& moment : timeline.moments) {
            out.Line("  step %d code_index %d", moment.step, moment.codeIndex);
        }
    }
    return true;
}

}  // namespace

// A const at namespace scope has internal linkage by default; extern lets other source files refer
// to this one.
extern const ChunkModule kTimeLineModule = {{"TMLN", nullptr}, WriteTimeLines, DumpTimeLines};
