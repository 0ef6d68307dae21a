// The path built-ins: thin wrappers over the path table and CPath. Getters answer with a fixed
// value for a missing path (-1 for most); editors do nothing then. Only duplicate, delete, assign
// and append report a missing path.
#include "Files/Path/Function_Path.h"

#include "Files/Base/ErrorReport.h"
#include "Files/Code/ArgumentFetch.h"
#include "Files/Code/BuiltinResult.h"
#include "Files/Code/Code_Function.h"
#include "Files/Code/ScriptValue.h"
#include "Files/Path/Path_Main.h"

namespace {

// Gives null when argument 0 names no path, so callers test the pointer before using it.
CPath* PathArgument(ScriptValue* args) { return Path_Data(VLGetInt32(args, 0)); }

void F_PathAdd(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) { Result_SetReal(result, Path_Add()); }

// Path_Duplicate signals a missing source by a negative index, which becomes a report and the
// result 0. As 0 is also a valid path index, the report and not the number marks the failure.
void F_PathDuplicate(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    const int32_t index = Path_Duplicate(VLGetInt32(args, 0));
    if (index < 0) {
        Error_Report("Trying to duplicate non-existing path.", false);
        Result_SetReal(result, 0);
        return;
    }
    Result_SetReal(result, index);
}

// Argument 0 is the path written to, argument 1 the one read from. One message covers a failure on
// either side, and the result is left as the caller set it.
void F_PathAssign(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    if (!Path_Assign(VLGetInt32(args, 0), VLGetInt32(args, 1))) Error_Report("Error assigning a path.", false);
}

// The path being extended is looked up before the one read from, so when both are missing only the
// first is reported. Nothing is changed until both lookups have succeeded.
void F_PathAppend(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    CPath* path = PathArgument(args);
    if (!path) {
        Error_Report("Appending to non-existing path.", false);
        return;
    }
    const CPath* other = Path_Data(VLGetInt32(args, 1));
    if (!other) {
        Error_Report("Appending a non-existing path.", false);
        return;
    }
    path->Append(other);
}

void F_PathDelete(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    if (!Path_Delete(VLGetInt32(args, 0))) {
        Error_Report("Trying to delete non-existing path.", false);
        Result_SetReal(result, 0);
        return;
    }
    Result_SetReal(result, 1);
}

void F_PathExists(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    Result_SetReal(result, Path_Exists(VLGetInt32(args, 0)) ? 1 : 0);
}

// Has no branch for a missing path: Path_GetName is asked in every case and supplies the text for
// an unknown index too, "<undefined>".
void F_PathName(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    ScriptValue_SetString(&result, Path_GetName(VLGetInt32(args, 0)));
}

// A getter of one path value: the value as a real, or `missing` when there is no path.
template <double (*Read)(const CPath&, ScriptValue*), int Missing>
void F_PathGet(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    const CPath* path = PathArgument(args);
    // Read runs only for a path that exists, so argument 1 isn't fetched for a missing one. -1 can
    // also be a true coordinate; path_exists tells the two apart.
    Result_SetReal(result, path ? Read(*path, args) : Missing);
}

double Length(const CPath& p, ScriptValue*) { return p.GetLength(); }
// Scales the time of the whole path by the fraction instead of measuring up to that position, so
// uneven speeds don't show: a path taking 120 gives 60 at 0.5.
double Time(const CPath& p, ScriptValue* a) { return p.GetTime() * VLGetFloat(a, 1); }
double Kind(const CPath& p, ScriptValue*) { return p.GetKind(); }
double Closed(const CPath& p, ScriptValue*) { return p.GetClosed() ? 1 : 0; }
double Precision(const CPath& p, ScriptValue*) { return p.GetPrecision(); }
double Number(const CPath& p, ScriptValue*) { return p.GetCount(); }
// Range handling of the index is left to GetPoint, which answers index -1 with a point of x 0 and
// speed 1.
double PointX(const CPath& p, ScriptValue* a) { return p.GetPoint(VLGetInt32(a, 1)).x; }
double PointY(const CPath& p, ScriptValue* a) { return p.GetPoint(VLGetInt32(a, 1)).y; }
double PointSpeed(const CPath& p, ScriptValue* a) { return p.GetPoint(VLGetInt32(a, 1)).speed; }
double X(const CPath& p, ScriptValue* a) { return p.GetX(VLGetFloat(a, 1)); }
double Y(const CPath& p, ScriptValue* a) { return p.GetY(VLGetFloat(a, 1)); }
double Speed(const CPath& p, ScriptValue* a) { return p.GetSpeed(VLGetFloat(a, 1)); }

// An editor: runs on the path of argument 0, nothing when there is none.
template <void (*Edit)(CPath&, ScriptValue*)>
void F_PathEdit(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    // The result is never written, so the call yields whatever the caller put there beforehand.
    if (CPath* path = PathArgument(args)) Edit(*path, args);
}

// The value is passed on as given and CPath decides what to keep: after setting kind 2 a new path
// still reads 0, and precision 20 reads back as 8.
void SetKind(CPath& p, ScriptValue* a) { p.SetKind(VLGetInt32(a, 1)); }
void SetClosed(CPath& p, ScriptValue* a) { p.SetClosed(VLGetBool(a, 1)); }
void SetPrecision(CPath& p, ScriptValue* a) { p.SetPrecision(VLGetInt32(a, 1)); }
void AddPoint(CPath& p, ScriptValue* a) { p.AddPoint(VLGetFloat(a, 1), VLGetFloat(a, 2), VLGetFloat(a, 3)); }
// Argument 1 is the index the new point will have; the point that was there moves up by one. x, y
// and speed follow, one slot later than for AddPoint.
void InsertPoint(CPath& p, ScriptValue* a) {
    p.InsertPoint(VLGetInt32(a, 1), VLGetFloat(a, 2), VLGetFloat(a, 3), VLGetFloat(a, 4));
}
void ChangePoint(CPath& p, ScriptValue* a) {
    p.ChangePoint(VLGetInt32(a, 1), VLGetFloat(a, 2), VLGetFloat(a, 3), VLGetFloat(a, 4));
}
void DeletePoint(CPath& p, ScriptValue* a) { p.DeletePoint(VLGetInt32(a, 1)); }
void ClearPoints(CPath& p, ScriptValue*) { p.Clear(); }
void Reverse(CPath& p, ScriptValue*) { p.Reverse(); }
void Mirror(CPath& p, ScriptValue*) { p.Mirror(); }
void Flip(CPath& p, ScriptValue*) { p.Flip(); }
void Rotate(CPath& p, ScriptValue* a) { p.Rotate(VLGetFloat(a, 1)); }
void Rescale(CPath& p, ScriptValue* a) { p.Rescale(VLGetFloat(a, 1), VLGetFloat(a, 2)); }
void Shift(CPath& p, ScriptValue* a) { p.Shift(VLGetFloat(a, 1), VLGetFloat(a, 2)); }

}  // namespace

// The number in a row is the highest argument slot its function reads plus one: InsertPoint reads
// slots 0 to 4, hence 5. Keep the two in step when a function starts to read another argument.
constexpr BuiltinRow kPathBuiltins[] = {
    {"path_add", F_PathAdd, 0},
    {"path_duplicate", F_PathDuplicate, 1},
    {"path_assign", F_PathAssign, 2},
    {"path_append", F_PathAppend, 2},
    {"path_delete", F_PathDelete, 1},
    {"path_exists", F_PathExists, 1},
    {"path_name", F_PathName, 1},
    {"path_get_name", F_PathName, 1},
    {"path_get_length", F_PathGet<Length, -1>, 1},
    {"path_get_time", F_PathGet<Time, -1>, 2},
    {"path_get_kind", F_PathGet<Kind, -1>, 1},
    {"path_get_closed", F_PathGet<Closed, 0>, 1},
    {"path_get_precision", F_PathGet<Precision, -1>, 1},
    {"path_get_number", F_PathGet<Number, -1>, 1},
    {"path_get_point_x", F_PathGet<PointX, -1>, 2},
    {"path_get_point_y", F_PathGet<PointY, -1>, 2},
    {"path_get_point_speed", F_PathGet<PointSpeed, -1>, 2},
    {"path_get_x", F_PathGet<X, -1>, 2},
    {"path_get_y", F_PathGet<Y, -1>, 2},
    {"path_get_speed", F_PathGet<Speed, -1>, 2},
    {"path_set_kind", F_PathEdit<SetKind>, 2},
    {"path_set_closed", F_PathEdit<SetClosed>, 2},
    {"path_set_precision", F_PathEdit<SetPrecision>, 2},
    {"path_add_point", F_PathEdit<AddPoint>, 4},
    {"path_insert_point", F_PathEdit<InsertPoint>, 5},
    {"path_change_point", F_PathEdit<ChangePoint>, 5},
    {"path_delete_point", F_PathEdit<DeletePoint>, 2},
    {"path_clear_points", F_PathEdit<ClearPoints>, 1},
    {"path_reverse", F_PathEdit<Reverse>, 1},
    {"path_mirror", F_PathEdit<Mirror>, 1},
    {"path_flip", F_PathEdit<Flip>, 1},
    {"path_rotate", F_PathEdit<Rotate>, 2},
    {"path_rescale", F_PathEdit<Rescale>, 3},
    {"path_shift", F_PathEdit<Shift>, 3},
};
// A const at namespace scope is local to its file by default; the extern declaration in the
// included header is what lets other files link to this one.
const BuiltinTable Path_Builtins = kPathBuiltins;
