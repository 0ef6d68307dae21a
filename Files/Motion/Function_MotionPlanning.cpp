// Motion-planning built-ins: the linear and potential planners (step and path forms, avoiding
// solid instances, all instances or one object's) and the grid built-ins.

#include "Files/Base/ErrorReport.h"
#include "Files/Code/ArgumentFetch.h"
#include "Files/Code/Code_Function.h"
#include "Files/Code/ScriptValue.h"
#include "Files/Motion/Function_Motion.h"
#include "Files/Motion/Motion_Grid.h"
#include "Files/Motion/Motion_Plan.h"
#include "Files/Motion/PlannedPath.h"
#include "Files/Object/InstanceIterator.h"
#include "Files/Path/Path_Class.h"
#include "Files/Path/Path_Main.h"

namespace {

// A path of the path table as the planners see it.
class TablePath : public PlannedPath {
public:
    // Every override below passes straight to the CPath, so whatever a planner clears or adds
    // changes the script's path at once; there is no copy to commit or roll back.
    explicit TablePath(CPath* path) : m_path(path) {}
    void Clear() override { m_path->Clear(); }
    void SetKind(int kind) override { m_path->SetKind(kind); }
    void SetClosed(bool closed) override { m_path->SetClosed(closed); }
    void AddPoint(float x, float y, float speed) override { m_path->AddPoint(x, y, speed); }
    float GetLength() const override { return m_path->GetLength(); }
    void Reverse() override { m_path->Reverse(); }

private:
    // Borrowed from the path table, never freed here. Each TablePath is a local of one built-in
    // call, so the pointer isn't kept past that call.
    CPath* m_path;
};

// Scripts get success and failure as the reals 1 and 0, not as a separate boolean kind.
ScriptValue Flag(bool value) { return ScriptValue::Real(value ? 1.0 : 0.0); }

// The planner path built-ins report a missing path and then return nothing.
CPath* PlannerPath(ScriptValue* args) {
    // The path index is argument 0 in the four built-ins that call this, so their planner
    // arguments start at 1.
    const int32_t index = VLGetInt32(args, 0);
    if (!Path_Exists(index)) {
        Error_Report("Trying to assign to a non-existing path.", false);
        // Null tells the caller to return without touching its result, so a missing path is
        // distinct from a plan that failed, which gives 0.
        return nullptr;
    }
    return Path_Data(index);
}

void F_LinearStep(ScriptValue& result, CInstance* self, CInstance*, int, ScriptValue* args) {
    // Without a calling instance there is nothing to move; the result keeps whatever value it came
    // in with.
    if (!self) return;
    // TARGET_ALL names no particular object, which leaves argument 3 to choose between avoiding
    // solid instances and avoiding all.
    result = Flag(Motion_LinearStep(self, VLGetFloat(args, 0), VLGetFloat(args, 1), VLGetFloat(args, 2), TARGET_ALL,
                                    VLGetBool(args, 3)));
}

void F_LinearStepObject(ScriptValue& result, CInstance* self, CInstance*, int, ScriptValue* args) {
    if (!self) return;
    // Argument 3 is the target here, not the flag, and the flag is fixed to true. The script
    // therefore cannot choose it in the object form.
    result = Flag(Motion_LinearStep(self, VLGetFloat(args, 0), VLGetFloat(args, 1), VLGetFloat(args, 2),
                                    VLGetInt32(args, 3), true));
}

void F_LinearPath(ScriptValue& result, CInstance* self, CInstance*, int, ScriptValue* args) {
    // The path is looked up before self is tested, so a missing path is reported even when there
    // is no calling instance.
    CPath* path = PlannerPath(args);
    if (!path || !self) return;
    TablePath plan(path);
    // Arguments 1 to 3 are the numbers the step form reads as 0 to 2, moved up by one because the
    // path index comes first.
    result = Flag(Motion_LinearPath(self, &plan, VLGetFloat(args, 1), VLGetFloat(args, 2), VLGetFloat(args, 3),
                                    TARGET_ALL, VLGetBool(args, 4)));
}

void F_LinearPathObject(ScriptValue& result, CInstance* self, CInstance*, int, ScriptValue* args) {
    CPath* path = PlannerPath(args);
    if (!path || !self) return;
    TablePath plan(path);
    // As in the step form for one object, the last argument becomes the target and the flag is
    // fixed.
    result = Flag(Motion_LinearPath(self, &plan, VLGetFloat(args, 1), VLGetFloat(args, 2), VLGetFloat(args, 3),
                                    VLGetInt32(args, 4), true));
}

void F_PotentialSettings(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    // No instance is handed on, so the four settings are not tied to whoever calls; nothing is
    // returned to the script either.
    Motion_SetPotentialSettings(VLGetFloat(args, 0), VLGetFloat(args, 1), VLGetFloat(args, 2), VLGetBool(args, 3));
}

void F_PotentialStep(ScriptValue& result, CInstance* self, CInstance*, int, ScriptValue* args) {
    if (!self) return;
    // Same argument layout as the linear step, so the two planners can be swapped in a script
    // without reordering anything.
    result = Flag(Motion_PotentialStep(self, VLGetFloat(args, 0), VLGetFloat(args, 1), VLGetFloat(args, 2), TARGET_ALL,
                                       VLGetBool(args, 3)));
}

void F_PotentialStepObject(ScriptValue& result, CInstance* self, CInstance*, int, ScriptValue* args) {
    if (!self) return;
    result = Flag(Motion_PotentialStep(self, VLGetFloat(args, 0), VLGetFloat(args, 1), VLGetFloat(args, 2),
                                       VLGetInt32(args, 3), true));
}

void F_PotentialPath(ScriptValue& result, CInstance* self, CInstance*, int, ScriptValue* args) {
    CPath* path = PlannerPath(args);
    if (!path || !self) return;
    TablePath plan(path);
    // Takes one number more than the linear path, argument 4, which pushes the flag to argument 5;
    // hence 6 in the table where the linear path has 5.
    result = Flag(Motion_PotentialPath(self, &plan, VLGetFloat(args, 1), VLGetFloat(args, 2), VLGetFloat(args, 3),
                                       VLGetFloat(args, 4), TARGET_ALL, VLGetBool(args, 5)));
}

void F_PotentialPathObject(ScriptValue& result, CInstance* self, CInstance*, int, ScriptValue* args) {
    CPath* path = PlannerPath(args);
    if (!path || !self) return;
    TablePath plan(path);
    // Argument 5 is the target in this form; the extra number stays at 4.
    result = Flag(Motion_PotentialPath(self, &plan, VLGetFloat(args, 1), VLGetFloat(args, 2), VLGetFloat(args, 3),
                                       VLGetFloat(args, 4), VLGetInt32(args, 5), true));
}

// Grid ids, positions and sizes are all read as int32; the flags of the grid built-ins go through
// VLGetBool instead.
int32_t I(ScriptValue* args, int i) { return VLGetInt32(args, i); }

void F_GridCreate(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    // The integer from MotionGrid_Create goes back as a real; scripts pass the grid's number as
    // argument 0 of the other grid built-ins.
    result =
        ScriptValue::Real(MotionGrid_Create(I(args, 0), I(args, 1), I(args, 2), I(args, 3), I(args, 4), I(args, 5)));
}

void F_GridDestroy(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) { MotionGrid_Destroy(I(args, 0)); }

void F_GridClearAll(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) { MotionGrid_ClearAll(I(args, 0)); }

void F_GridClearCell(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    MotionGrid_ClearCell(I(args, 0), I(args, 1), I(args, 2));
}

void F_GridClearRectangle(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    MotionGrid_ClearRectangle(I(args, 0), I(args, 1), I(args, 2), I(args, 3), I(args, 4));
}

void F_GridAddCell(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    MotionGrid_AddCell(I(args, 0), I(args, 1), I(args, 2));
}

void F_GridGetCell(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    // The cell's value is returned as a plain number and not through Flag, so it isn't reduced to
    // 0 or 1.
    result = ScriptValue::Real(MotionGrid_GetCell(I(args, 0), I(args, 1), I(args, 2)));
}

void F_GridAddRectangle(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    MotionGrid_AddRectangle(I(args, 0), I(args, 1), I(args, 2), I(args, 3), I(args, 4));
}

void F_GridAddInstances(ScriptValue&, CInstance* self, CInstance* other, int, ScriptValue* args) {
    // The one grid built-in that hands on self and other; the rest ignore both and work without a
    // calling instance.
    MotionGrid_AddInstance(I(args, 0), self, other, I(args, 1), VLGetBool(args, 2));
}

void F_GridPath(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    // Here the path is argument 1, after the grid, so PlannerPath, which reads argument 0, cannot
    // be used. A null path gives 0 with no error message, while the planners report it and leave
    // the result alone.
    CPath* path = Path_Data(I(args, 1));
    if (!path) {
        result = Flag(false);
        return;
    }
    // Built only after the null test, because each TablePath method dereferences the pointer.
    TablePath plan(path);
    result =
        Flag(MotionGrid_Path(I(args, 0), &plan, I(args, 2), I(args, 3), I(args, 4), I(args, 5), VLGetBool(args, 6)));
}

void F_GridDraw(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) { MotionGrid_Draw(I(args, 0)); }

void F_GridToDsGrid(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    MotionGrid_ToDsGrid(I(args, 0), I(args, 1));
}

}  // namespace

// An object form has the same count as its plain form, since the object takes the place of the
// flag: 4 for steps, 5 for linear paths, 6 for potential paths. Keep the rows in the group's
// order, in which they are registered.
constexpr BuiltinRow kMotionPlanningBuiltins[] = {
    {"mp_linear_step", F_LinearStep, 4},
    {"mp_linear_path", F_LinearPath, 5},
    {"mp_linear_step_object", F_LinearStepObject, 4},
    {"mp_linear_path_object", F_LinearPathObject, 5},
    {"mp_potential_settings", F_PotentialSettings, 4},
    {"mp_potential_step", F_PotentialStep, 4},
    {"mp_potential_path", F_PotentialPath, 6},
    {"mp_potential_step_object", F_PotentialStepObject, 4},
    {"mp_potential_path_object", F_PotentialPathObject, 6},
    {"mp_grid_create", F_GridCreate, 6},
    {"mp_grid_destroy", F_GridDestroy, 1},
    {"mp_grid_clear_all", F_GridClearAll, 1},
    {"mp_grid_clear_cell", F_GridClearCell, 3},
    {"mp_grid_clear_rectangle", F_GridClearRectangle, 5},
    {"mp_grid_add_cell", F_GridAddCell, 3},
    {"mp_grid_get_cell", F_GridGetCell, 3},
    {"mp_grid_add_rectangle", F_GridAddRectangle, 5},
    {"mp_grid_add_instances", F_GridAddInstances, 3},
    {"mp_grid_path", F_GridPath, 7},
    {"mp_grid_draw", F_GridDraw, 1},
    {"mp_grid_to_ds_grid", F_GridToDsGrid, 1},
};
// A const at namespace scope is normally private to its file; the extern declaration in
// Function_Motion.h is what lets other files link to this one.
const BuiltinTable MotionPlanning_Builtins = kMotionPlanningBuiltins;
