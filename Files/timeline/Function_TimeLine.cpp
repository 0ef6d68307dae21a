// The timeline built-ins: creating, inspecting and editing timelines. Getters answer with a fixed
// value for a missing timeline; editors do nothing then; only timeline_delete reports it.
#include "Files/timeline/Function_TimeLine.h"

#include "Files/Base/Console.h"
#include "Files/Base/ErrorReport.h"
#include "Files/Code/ArgumentFetch.h"
#include "Files/Code/BuiltinResult.h"
#include "Files/Code/Code_Function.h"
#include "Files/Code/ScriptValue.h"
#include "Files/timeline/TimeLine_Main.h"

namespace {

// Null for an index outside the table and for a slot without a timeline, so callers test the
// result before use. The table keeps ownership: the pointer dies when the timeline is deleted or
// the table is freed.
CTimeLine* TimeLineArgument(ScriptValue* args) { return TimeLine_Data(VLGetInt32(args, 0)); }

void F_TimeLineAdd(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    Result_SetReal(result, TimeLine_Add());
}

void F_TimeLineDelete(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    // The delete also tests for existence, so its result alone chooses between 1 and the reported
    // error with 0.
    if (!TimeLine_Delete(VLGetInt32(args, 0))) {
        Error_Report("Trying to delete non-existing timeline.", false);
        Result_SetReal(result, 0);
        return;
    }
    Result_SetReal(result, 1);
}

void F_TimeLineClear(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    if (CTimeLine* timeline = TimeLineArgument(args)) timeline->Clear();
}

void F_TimeLineExists(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    Result_SetReal(result, TimeLine_Exists(VLGetInt32(args, 0)) ? 1 : 0);
}

void F_TimeLineName(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    // A missing timeline still yields a string, because TimeLine_GetName answers with a
    // placeholder text.
    ScriptValue_SetString(&result, TimeLine_GetName(VLGetInt32(args, 0)));
}

void F_TimeLineMaxMoment(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    const CTimeLine* timeline = TimeLineArgument(args);
    if (!timeline) {
        Result_SetReal(result, -1);
        return;
    }
    // Steps rise with the index, so the last moment has the greatest: steps 0, 10, 45 give
    // GetTime(2), which is 45. No moments gives 0, the same answer as a single moment at step 0.
    Result_SetReal(result, timeline->Count() > 0 ? timeline->GetTime(timeline->Count() - 1) : 0);
}

void F_TimeLineSize(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    const CTimeLine* timeline = TimeLineArgument(args);
    // -1 keeps a missing timeline apart from an existing one with 0 moments.
    Result_SetReal(result, timeline ? timeline->Count() : -1);
}

// Writes a console notice and leaves the result, the arguments and the timelines untouched.
void F_TimeLineMomentAdd(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {
    ReleaseConsole->Output("timeline_moment_add :: deprecated function\n");
}

void F_TimeLineMomentAddScript(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    CTimeLine* timeline = TimeLineArgument(args);
    if (!timeline) return;
    const int32_t step = VLGetInt32(args, 1);
    const int32_t script = VLGetInt32(args, 2);
    // AddMoment ignores a step that is taken and SetMomentScript ignores one that is free, so this
    // test picks the call that takes effect.
    if (timeline->FindMoment(step) < 0)
        timeline->AddMoment(step, script);
    else
        timeline->SetMomentScript(step, script);
}

void F_TimeLineMomentClear(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    // Only a moment at exactly this step goes; with moments at 10 and 20, step 15 changes nothing.
    if (CTimeLine* timeline = TimeLineArgument(args)) timeline->DeleteMoment(VLGetInt32(args, 1));
}

}  // namespace

// timeline_name and timeline_get_name share one function, so a change to it reaches both.
constexpr BuiltinRow kTimeLineBuiltins[] = {
    {"timeline_add", F_TimeLineAdd, 0},
    {"timeline_delete", F_TimeLineDelete, 1},
    {"timeline_clear", F_TimeLineClear, 1},
    {"timeline_exists", F_TimeLineExists, 1},
    {"timeline_name", F_TimeLineName, 1},
    {"timeline_get_name", F_TimeLineName, 1},
    {"timeline_max_moment", F_TimeLineMaxMoment, 1},
    {"timeline_size", F_TimeLineSize, 1},
    {"timeline_moment_add", F_TimeLineMomentAdd, 3},
    {"timeline_moment_add_script", F_TimeLineMomentAddScript, 3},
    {"timeline_moment_clear", F_TimeLineMomentClear, 2},
};
const BuiltinTable TimeLine_Builtins = kTimeLineBuiltins;
