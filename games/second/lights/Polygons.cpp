// Polygons and the geometry helpers of the light library: a polygon is the array [n, [x1, y1], ...,
// [xn, yn]], closed implicitly; a box is [left, top, right, bottom]. Builders from a list of points,
// an instance's box and a path; the boxes of a polygon and of a path; the orientation tests; the
// same-side point test for convex polygons; the power-of-two rounding of shadow-map sizes; and the
// debug drawing of every caster's outline.
#include <cmath>
#include <cstdint>

#include "Files/Graphics/DrawState.h"
#include "Files/Support/Support_Math.h"
#include "games/second/GameCode.h"

namespace secondgame {

namespace {

double Num(const ScriptValue& value) { return ScriptValue_ToReal(value); }

// value[index], with the runner's indexing error when there is no such element.
ScriptValue At(const ScriptValue& value, int32_t index) {
    ScriptValue* element = const_cast<ScriptValue&>(value)[index];
    return element ? *element : ScriptValue();
}

void SetAt(ScriptValue& array, int32_t index, const ScriptValue& value) {
    ScriptValue_SetElement(&array, &value, index);
}

// [x, y]
ScriptValue Point(const ScriptValue& x, const ScriptValue& y) {
    ScriptValue point;
    SetAt(point, 1, y);
    SetAt(point, 0, x);
    return point;
}

// array_create(n)
ScriptValue ArrayCreate(CInstance* self, CInstance* other, double n) {
    Local size = Real(n), array;
    Call(self, other, FN_array_create, &array, {&size});
    return array;
}

// [1000000000, 1000000000, -1000000000, -1000000000]: any point widens it.
ScriptValue EmptyBox() {
    ScriptValue box;
    SetAt(box, 3, Real(-1000000000));
    SetAt(box, 2, Real(-1000000000));
    SetAt(box, 1, Real(1000000000));
    SetAt(box, 0, Real(1000000000));
    return box;
}

// if (px < box[0]) box[0] = px; if (px > box[2]) box[2] = px; and the same for py with 1 and 3.
void Widen(ScriptValue& box, const ScriptValue& px, const ScriptValue& py) {
    if (Less(px, At(box, 0))) SetAt(box, 0, px);
    if (Greater(px, At(box, 2))) SetAt(box, 2, px);
    if (Less(py, At(box, 1))) SetAt(box, 1, py);
    if (Greater(py, At(box, 3))) SetAt(box, 3, py);
}

ScriptValue PathPoint(CInstance* self, CInstance* other, Builtin which, const ScriptValue& path, int32_t i) {
    Local p = path, index = Real(i), value;
    Call(self, other, which, &value, {&p, &index});
    return value;
}

double PathCount(CInstance* self, CInstance* other, const ScriptValue& path) {
    Local p = path, count;
    Call(self, other, FN_path_get_number, &count, {&p});
    return Num(count);
}

ScriptValue* Return(ScriptValue* result, ScriptValue&& value) {
    *result = static_cast<ScriptValue&&>(value);
    return result;
}

}  // namespace

// var n = array_length_1d(points); var polygon = array_create(n + 1); polygon[0] = n;
// array_copy(polygon, 1, points, 0, n); return polygon;
ScriptValue* zsl_Script_polygon_create(CInstance* self, CInstance* other, ScriptValue* result, int argc,
                                       ScriptValue** args) {
    DebugFrameGuard frame("zsl_Script_polygon_create");
    *result = Real(0);
    frame.SetLine(1);
    Local points = Argument(argc, args, 0), n;
    Call(self, other, FN_array_length_1d, &n, {&points});
    frame.SetLine(2);
    Local polygon = ArrayCreate(self, other, Num(n) + 1);
    frame.SetLine(3);
    SetAt(polygon, 0, n);
    frame.SetLine(4);
    Local one = Real(1), zero = Real(0), ignored;
    Call(self, other, FN_array_copy, &ignored, {&polygon, &one, &points, &zero, &n});
    frame.SetLine(5);
    return Return(result, static_cast<ScriptValue&&>(polygon));
}

// The four corners of each instance of the target: its bounding box when the angle is 0, else its
// sprite box turned about its origin by the angle (the second argument, or the caller's
// image_angle). The last instance visited gives the result.
ScriptValue* zsl_Script_polygon_from_instance(CInstance* self, CInstance* other, ScriptValue* result, int argc,
                                              ScriptValue** args) {
    DebugFrameGuard frame("zsl_Script_polygon_from_instance");
    *result = Real(0);
    frame.SetLine(1);
    Local angle = argc > 1 ? Argument(argc, args, 1) : GetBuiltin(self, BV_image_angle);
    frame.SetLine(2);
    Local corners = ArrayCreate(self, other, 4);
    frame.SetLine(3);
    const int32_t target = ScriptValue_ToInt32(Argument(argc, args, 0));
    WithIterator_Run(self, other, target, [&] {
        frame.SetLine(4);
        if (Equal(angle, Real(0))) {
            frame.SetLine(5);
            Local left = GetBuiltin(self, BV_bbox_left), top = GetBuiltin(self, BV_bbox_top),
                  right = GetBuiltin(self, BV_bbox_right), bottom = GetBuiltin(self, BV_bbox_bottom);
            SetAt(corners, 0, Point(left, top));
            SetAt(corners, 1, Point(right, top));
            SetAt(corners, 2, Point(right, bottom));
            SetAt(corners, 3, Point(left, bottom));
            return;
        }
        frame.SetLine(10);
        Local x = GetBuiltin(self, BV_x), y = GetBuiltin(self, BV_y);
        Local width = GetBuiltin(self, BV_sprite_width), height = GetBuiltin(self, BV_sprite_height);
        Local xoffset = GetBuiltin(self, BV_sprite_xoffset), yoffset = GetBuiltin(self, BV_sprite_yoffset);
        Local right = ScriptValue_Add(x, width), bottom = ScriptValue_Add(y, height);
        SetAt(corners, 0, Point(x, y));
        SetAt(corners, 1, Point(right, y));
        SetAt(corners, 2, Point(right, bottom));
        SetAt(corners, 3, Point(x, bottom));
        frame.SetLine(14);
        const double cx = Num(x) + Num(xoffset), cy = Num(y) + Num(yoffset);
        frame.SetLine(15);
        const double a = Math_DegToRad(Num(angle));
        for (int32_t i = 0; i < 4; ++i) {
            frame.SetLine(17);
            Local corner = At(corners, i);
            const double dx = Num(At(corner, 0)) - cx, dy = Num(At(corner, 1)) - cy;
            Local radians = Real(a), sine;
            Call(self, other, FN_sin, &sine, {&radians});
            const double s = Num(sine), c = Math_SnapTiny(std::cos(static_cast<float>(a)));
            frame.SetLine(18);
            SetAt(corner, 0, Real(((dx * c + dy * s) + cx) - Num(xoffset)));
            frame.SetLine(19);
            SetAt(corner, 1, Real(((dy * c - dx * s) + cy) - Num(yoffset)));
            SetAt(corners, i, corner);
        }
    });
    frame.SetLine(22);
    Local list = static_cast<ScriptValue&&>(corners);
    ScriptValue* arguments[] = {&list};
    return zsl_Script_polygon_create(self, other, result, 1, arguments);
}

// The path's points, centred on its box's centre and moved by (-x, -y).
ScriptValue* zsl_Script_polygon_from_path(CInstance* self, CInstance* other, ScriptValue* result, int argc,
                                          ScriptValue** args) {
    DebugFrameGuard frame("zsl_Script_polygon_from_path");
    *result = Real(0);
    frame.SetLine(1);
    Local path = Argument(argc, args, 0);
    Local box;
    {
        ScriptValue* arguments[] = {&path};
        zsl_Script_path_get_area(self, other, &box, 1, arguments);
    }
    frame.SetLine(2);
    const double cx = Num(At(box, 0)) + (Num(At(box, 2)) - Num(At(box, 0))) * 0.5;
    frame.SetLine(3);
    const double cy = Num(At(box, 1)) + (Num(At(box, 3)) - Num(At(box, 1))) * 0.5;
    frame.SetLine(4);
    const double n = PathCount(self, other, path);
    frame.SetLine(5);
    Local points = ArrayCreate(self, other, n);
    const double x = Num(Argument(argc, args, 1)), y = Num(Argument(argc, args, 2));
    for (int32_t i = 0; i < n; ++i) {
        frame.SetLine(7);
        const double px = Num(PathPoint(self, other, FN_path_get_point_x, path, i));
        const double py = Num(PathPoint(self, other, FN_path_get_point_y, path, i));
        SetAt(points, i, Point(Real((px - cx) - x), Real((py - cy) - y)));
    }
    frame.SetLine(9);
    ScriptValue* arguments[] = {&points};
    return zsl_Script_polygon_create(self, other, result, 1, arguments);
}

// The box of a path's points.
ScriptValue* zsl_Script_path_get_area(CInstance* self, CInstance* other, ScriptValue* result, int argc,
                                      ScriptValue** args) {
    DebugFrameGuard frame("zsl_Script_path_get_area");
    *result = Real(0);
    frame.SetLine(1);
    Local box = EmptyBox();
    frame.SetLine(2);
    Local path = Argument(argc, args, 0);
    const double n = PathCount(self, other, path);
    for (int32_t i = 0; i < n; ++i) {
        frame.SetLine(4);
        Local px = PathPoint(self, other, FN_path_get_point_x, path, i);
        Local py = PathPoint(self, other, FN_path_get_point_y, path, i);
        Widen(box, px, py);
    }
    frame.SetLine(10);
    return Return(result, static_cast<ScriptValue&&>(box));
}

// The box of a polygon's points.
ScriptValue* zsl_Script_polygon_get_area(CInstance* self, CInstance* other, ScriptValue* result, int argc,
                                         ScriptValue** args) {
    DebugFrameGuard frame("zsl_Script_polygon_get_area");
    *result = Real(0);
    frame.SetLine(1);
    Local polygon = Argument(argc, args, 0);
    const double n = Num(At(polygon, 0));
    frame.SetLine(2);
    Local box = EmptyBox();
    for (int32_t i = 1; i <= n; ++i) {
        frame.SetLine(4);
        Local point = At(polygon, i);
        Local px = At(point, 0), py = At(point, 1);
        Widen(box, px, py);
    }
    frame.SetLine(10);
    return Return(result, static_cast<ScriptValue&&>(box));
}

// return a[0] * b[1] - a[1] * b[0];
ScriptValue* zsl_Script_cross_product(CInstance* self, CInstance* other, ScriptValue* result, int argc,
                                      ScriptValue** args) {
    DebugFrameGuard frame("zsl_Script_cross_product");
    *result = Real(0);
    frame.SetLine(1);
    const ScriptValue& a = Argument(argc, args, 0);
    const ScriptValue& b = Argument(argc, args, 1);
    Local first = ScriptValue_Mul(At(a, 0), At(b, 1)), second = ScriptValue_Mul(At(a, 1), At(b, 0));
    return Return(result, ScriptValue_Sub(first, second));
}

// 1 when p2 lies on the non-negative side of p0 seen from p1: cross_product(p0 - p1, p2 - p1) >= 0.
ScriptValue* zsl_Script_tri_direction(CInstance* self, CInstance* other, ScriptValue* result, int argc,
                                      ScriptValue** args) {
    DebugFrameGuard frame("zsl_Script_tri_direction");
    *result = Real(0);
    frame.SetLine(1);
    const ScriptValue& p0 = Argument(argc, args, 0);
    const ScriptValue& p1 = Argument(argc, args, 1);
    const ScriptValue& p2 = Argument(argc, args, 2);
    Local u = Point(ScriptValue_Sub(At(p0, 0), At(p1, 0)), ScriptValue_Sub(At(p0, 1), At(p1, 1)));
    frame.SetLine(2);
    Local v = Point(ScriptValue_Sub(At(p2, 0), At(p1, 0)), ScriptValue_Sub(At(p2, 1), At(p1, 1)));
    frame.SetLine(3);
    Local c;
    {
        ScriptValue* arguments[] = {&u, &v};
        zsl_Script_cross_product(self, other, &c, 2, arguments);
    }
    frame.SetLine(4);
    *result = Real(Less(c, Real(0)) ? 0 : 1);
    return result;
}

// Same-side test against every edge, exact for convex polygons of three points or more.
ScriptValue* zsl_Script_point_in_polygon(CInstance* self, CInstance* other, ScriptValue* result, int argc,
                                         ScriptValue** args) {
    DebugFrameGuard frame("zsl_Script_point_in_polygon");
    *result = Real(0);
    frame.SetLine(1);
    Local polygon = Argument(argc, args, 0), point = Argument(argc, args, 1);
    const int32_t n = ScriptValue_ToInt32(At(polygon, 0));
    frame.SetLine(2);
    Local reference;
    {
        Local a = At(polygon, 1), b = At(polygon, 2), c = At(polygon, 3);
        ScriptValue* arguments[] = {&a, &b, &c};
        zsl_Script_tri_direction(self, other, &reference, 3, arguments);
    }
    for (int32_t i = 0; i < n; ++i) {
        frame.SetLine(4);
        Local a = At(polygon, 1 + i), b = At(polygon, 1 + (i + 1) % n), side;
        ScriptValue* arguments[] = {&a, &b, &point};
        zsl_Script_tri_direction(self, other, &side, 3, arguments);
        frame.SetLine(5);
        if (!Equal(side, reference)) {
            *result = Real(0);
            return result;
        }
    }
    frame.SetLine(7);
    *result = Real(1);
    return result;
}

// return (x2 - x1) * (y3 - y1) - (y2 - y1) * (x3 - x1);
ScriptValue* zsl_Script_SignTest(CInstance* self, CInstance* other, ScriptValue* result, int argc, ScriptValue** args) {
    DebugFrameGuard frame("zsl_Script_SignTest");
    *result = Real(0);
    frame.SetLine(1);
    double v[6];
    for (int i = 0; i < 6; ++i) v[i] = Num(Argument(argc, args, i));
    *result = Real((v[2] - v[0]) * (v[5] - v[1]) - (v[3] - v[1]) * (v[4] - v[0]));
    return result;
}

// v = value - 1; v |= v >> 1; v |= v >> 2; v |= v >> 4; v |= v >> 8; v |= v >> 16; return v + 1;
// Each shift works on the value truncated toward zero to a 64-bit integer, keeping its sign.
ScriptValue* zsl_Script_get_next_pot(CInstance* self, CInstance* other, ScriptValue* result, int argc,
                                     ScriptValue** args) {
    DebugFrameGuard frame("zsl_Script_get_next_pot");
    *result = Real(0);
    frame.SetLine(1);
    const double start = Num(Argument(argc, args, 0)) - 1;
    int64_t v = std::isfinite(start) && std::fabs(start) < 9.2e18 ? static_cast<int64_t>(start) : 0;
    int32_t line = 2;
    for (int shift : {1, 2, 4, 8, 16}) {
        frame.SetLine(line++);
        v |= v >> shift;
    }
    frame.SetLine(line);
    *result = Real(static_cast<double>(v + 1));
    return result;
}

// Draws every caster's outline in the colour, at full alpha, and puts back the colour and alpha.
ScriptValue* zsl_Script_lighting_debug_shadow_casters(CInstance* self, CInstance* other, ScriptValue* result, int argc,
                                                      ScriptValue** args) {
    DebugFrameGuard frame("zsl_Script_lighting_debug_shadow_casters");
    *result = Real(0);
    frame.SetLine(1);
    Local colour, alpha, ignored;
    Call(self, other, FN_draw_get_color, &colour);
    Call(self, other, FN_draw_get_alpha, &alpha);
    frame.SetLine(2);
    Local wanted = Argument(argc, args, 0);
    Call(self, other, FN_draw_set_colour, &ignored, {&wanted});
    Draw_SetAlpha(1);
    frame.SetLine(3);
    WithIterator_Run(self, other, obj::obj_shadow_caster, [&] {
        frame.SetLine(4);
        Local polygon = Slot(self, VAR_polygon);
        const int32_t n = ScriptValue_ToInt32(At(polygon, 0));
        for (int32_t i = 1; i <= n; ++i) {
            frame.SetLine(6);
            Local p = At(polygon, i), q = At(polygon, i % n + 1);
            Local x1 = At(p, 0), y1 = At(p, 1), x2 = At(q, 0), y2 = At(q, 1);
            Call(self, other, FN_draw_line, &ignored, {&x1, &y1, &x2, &y2});
        }
    });
    frame.SetLine(9);
    Draw_SetAlpha(Num(alpha));
    frame.SetLine(10);
    Call(self, other, FN_draw_set_colour, &ignored, {&colour});
    return result;
}

}  // namespace secondgame
