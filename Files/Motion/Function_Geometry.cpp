// Geometry test built-ins: every argument a 32-bit float, every result a real.

#include "Files/Code/ArgumentFetch.h"
#include "Files/Code/Code_Function.h"
#include "Files/Code/ScriptValue.h"
#include "Files/Motion/Function_Motion.h"
#include "Files/Motion/Geometry.h"

namespace {

// Adapts the point and rectangle containment tests to the script calling convention. Each wrapper
// reads its arguments by position through A, passes them in the same order to the matching
// Geometry worker and stores the answer as a real. Neither instance nor the argument count is
// looked at, so the tests depend on the arguments alone, and the table at the end ties each script
// name to its wrapper.
float A(ScriptValue* args, int i) { return VLGetFloat(args, i); }

// C++ does not fix the order in which the A calls in one argument list run, so nothing may depend
// on which argument is fetched first.
void F_PointInRectangle(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    result = ScriptValue::Real(
        Geometry_PointInRectangle(A(args, 0), A(args, 1), A(args, 2), A(args, 3), A(args, 4), A(args, 5)));
}

void F_PointInTriangle(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    result = ScriptValue::Real(Geometry_PointInTriangle(A(args, 0), A(args, 1), A(args, 2), A(args, 3), A(args, 4),
                                                        A(args, 5), A(args, 6), A(args, 7)));
}

void F_PointInCircle(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    result = ScriptValue::Real(Geometry_PointInCircle(A(args, 0), A(args, 1), A(args, 2), A(args, 3), A(args, 4)));
}

void F_RectangleInRectangle(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    result = ScriptValue::Real(Geometry_RectangleInRectangle(A(args, 0), A(args, 1), A(args, 2), A(args, 3), A(args, 4),
                                                             A(args, 5), A(args, 6), A(args, 7)));
}

void F_RectangleInTriangle(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    result =
        ScriptValue::Real(Geometry_RectangleInTriangle(A(args, 0), A(args, 1), A(args, 2), A(args, 3), A(args, 4),
                                                       A(args, 5), A(args, 6), A(args, 7), A(args, 8), A(args, 9)));
}

void F_RectangleInCircle(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    result = ScriptValue::Real(
        Geometry_RectangleInCircle(A(args, 0), A(args, 1), A(args, 2), A(args, 3), A(args, 4), A(args, 5), A(args, 6)));
}

}  // namespace

// The number in each row must cover the highest index its wrapper reads, since the wrappers don't
// check the count: F_RectangleInTriangle reads 0 to 9 and so needs 10.
constexpr BuiltinRow kGeometryBuiltins[] = {
    {"point_in_rectangle", F_PointInRectangle, 6},
    {"point_in_triangle", F_PointInTriangle, 8},
    {"point_in_circle", F_PointInCircle, 5},
    {"rectangle_in_rectangle", F_RectangleInRectangle, 8},
    {"rectangle_in_triangle", F_RectangleInTriangle, 10},
    {"rectangle_in_circle", F_RectangleInCircle, 7},
};
const BuiltinTable Geometry_Builtins = kGeometryBuiltins;
