// Shadow geometry: the quads behind a caster's polygon as seen from a light, the test that skips a
// light whose area misses the view, and the rebuild of a light's vertex buffer from the casters
// that can throw a shadow into the picture (with its caches of static casters and culled ones).
#include <cmath>

#include "Files/Compiled/CompiledKit.h"
#include "Files/Graphics/VertexBuffer.h"
#include "games/second/lights/LightCode.h"

namespace secondgame {

using namespace lights;

namespace {

// Points are two-element arrays, x at 0 and y at 1, the layout in which the polygon's own points
// are read too.
ScriptValue Point(double x, double y) { return MakeArray({x, y}); }

// Writes the value into element i of the array in place, whoever else holds it: the trace arrays
// are shared on purpose.
void WriteShared(ScriptValue& array, int32_t i, const ScriptValue& value) { array.arr->rows[0].items[i] = value; }

}  // namespace

// Turns each polygon edge into a quad of two triangles, six points an edge, by pushing its ends
// away from the light. The result is a scratch array shared by all polygons of the same point
// count, so a caller must use or copy it before the next trace. Fewer than three points gives
// undefined.
ScriptValue* zsl_Script_light_trace_polygon(CInstance* self, CInstance* other, ScriptValue* result, int argc,
                                            ScriptValue** args) {
    DebugFrameGuard frame("zsl_Script_light_trace_polygon");
    Code code(self, other);
    const int32_t caster = ScriptValue_ToInt32(Arg(argc, args, 0));
    const ScriptValue& light = Arg(argc, args, 1);
    frame.SetLine(1);
    Local polygon = GetSlotOf(caster, VAR_polygon);
    Local casterLength = GetSlotOf(caster, VAR_shadow_length);
    const double lx = code.GetN(light, LIGHT_X), ly = code.GetN(light, LIGHT_Y);
    const double kind = code.GetN(light, LIGHT_TYPE), angle = code.GetN(light, LIGHT_DIRECTION);
    frame.SetLine(2);
    Local lightLength = code.Get(light, LIGHT_SHADOW_LENGTH);
    // The shorter of the light's and the caster's shadow lengths wins, so either one can limit the
    // shadow.
    const double length = Less(lightLength, casterLength) ? Num(lightLength) : Num(casterLength);
    frame.SetLine(3);
    const bool span = kind == LIGHT_TYPE_AREA || kind == LIGHT_TYPE_LINE;
    frame.SetLine(4);
    // Element 0 of a polygon holds its point count and the points follow from element 1, hence the
    // 1 + i below.
    const int32_t n = static_cast<int32_t>(ElementN(polygon, 0));
    if (n < 3) {
        *result = ScriptValue();
        return result;
    }
    frame.SetLine(5);
    // Arrays are kept by length: a polygon of 4 points takes the one of 24 entries. It is made on
    // first use and overwritten in full by later traces of that size.
    Local array = code(FN_ds_map_find_value, Global(VAR_lightVertexArrayMap), 6 * n);
    if (!Defined(array)) {
        array = code(FN_array_create, 6 * n);
        Drop(code(FN_ds_map_set, Global(VAR_lightVertexArrayMap), 6 * n, array));
    }
    frame.SetLine(6);
    double ax = 0, ay = 0, abx = 0, aby = 0, ab2 = 0;
    if (span) {
        // Half the emitter's width, laid across its direction; y is negated because screen y grows
        // downwards. With direction 0 and width 100, dx is about 0 and dy is -50, so the span runs
        // from (lx, ly + 50) to (lx, ly - 50).
        const double r = (angle + 90) * 3.14159265358979 / 180, h = code.GetN(light, LIGHT_WIDTH) * 0.5;
        const double dx = code.N(FN_cos, r) * h, dy = -code.N(FN_sin, r) * h;
        ax = lx - dx;
        ay = ly - dy;
        abx = (lx + dx) - ax;
        aby = (ly + dy) - ay;
        ab2 = code.N(FN_dot_product, abx, aby, abx, aby);
    }
    frame.SetLine(7);
    int32_t w = 0;
    Local prev, prevPushed;
    for (int32_t i = 0; i < n; ++i) {
        Local p = Element(polygon, 1 + i);
        const double px = ElementN(p, 0), py = ElementN(p, 1);
        double dir;
        if (span) {
            // Position along the span of the spot nearest the point: 0 is the first end, 1 the
            // second. Below 0 or above 1 the nearer end serves as the source, otherwise the spot
            // itself. For a span from (0, 50) to (0, -50) and the point (30, 0), t is 5000 / 10000
            // = 0.5, so the ray starts at (0, 0).
            const double t = code.N(FN_dot_product, px - ax, py - ay, abx, aby) / ab2;
            if (Less(Real(t), Real(0)))
                dir = code.N(FN_point_direction, ax, ay, px, py);
            else if (!std::isnan(t) && !Greater(Real(t), Real(1)))  // a span of no width has no middle
                dir = code.N(FN_point_direction, ax + abx * t, ay + aby * t, px, py);
            else
                dir = code.N(FN_point_direction, ax + abx, ay + aby, px, py);
        } else if (kind == LIGHT_TYPE_DIRECTIONAL) {
            // Rays of a directional light are parallel, so its position plays no part.
            dir = angle;
        } else {
            dir = code.N(FN_point_direction, lx, ly, px, py);
        }
        Local pushed = Point(px + code.N(FN_lengthdir_x, length, dir), py + code.N(FN_lengthdir_y, length, dir));
        // The first point has no predecessor and only fills prev and prevPushed. The loop
        // therefore writes n - 1 quads, and the closing one below brings the total to 6 * n
        // entries.
        if (i > 0) {
            const ScriptValue* quad[] = {&prev, &prevPushed, &p, &p, &pushed, &prevPushed};
            for (const ScriptValue* value : quad) WriteShared(array, w++, *value);
        }
        prev = static_cast<const ScriptValue&>(p);
        prevPushed = static_cast<const ScriptValue&>(pushed);
    }
    frame.SetLine(8);
    // The first quad began with point 0 and its pushed copy, so entries 0 and 1 still hold them
    // and can close the outline from the last point back to the first.
    Local first = Element(array, 0), firstPushed = Element(array, 1);
    const ScriptValue* closing[] = {&prev, &prevPushed, &first, &first, &firstPushed, &prevPushed};
    for (const ScriptValue* value : closing) WriteShared(array, w++, *value);
    frame.SetLine(9);
    *result = array;
    return result;
}

// Writes the shadow quad of a single edge straight into the buffer, which must be between
// vertex_begin and vertex_end. Unlike the polygon trace it uses a fixed reach and leaves
// coordinates relative to the room.
ScriptValue* zsl_Script_ProjectShadow(CInstance* self, CInstance* other, ScriptValue* result, int argc,
                                      ScriptValue** args) {
    DebugFrameGuard frame("zsl_Script_ProjectShadow");
    Code code(self, other);
    const ScriptValue& buffer = Arg(argc, args, 0);
    const double x1 = Num(Arg(argc, args, 1)), y1 = Num(Arg(argc, args, 2)), x2 = Num(Arg(argc, args, 3)),
                 y2 = Num(Arg(argc, args, 4)), lx = Num(Arg(argc, args, 5)), ly = Num(Arg(argc, args, 6));
    frame.SetLine(1);
    // Scales the ray from the light so that the push is 20000 long. An offset of (30, 40) has
    // length 50, so s is 400 and the push is (12000, 16000).
    double dx = x1 - lx, dy = y1 - ly, s = 20000 / std::sqrt(dx * dx + dy * dy);
    const double far1x = x1 + dx * s, far1y = y1 + dy * s;
    frame.SetLine(2);
    dx = x2 - lx;
    dy = y2 - ly;
    s = 20000 / std::sqrt(dx * dx + dy * dy);
    const double far2x = x2 + dx * s, far2y = y2 + dy * s;
    frame.SetLine(3);
    // Two triangles that share the diagonal from the second end to the first far point.
    const double points[6][2] = {{x1, y1}, {x2, y2}, {far1x, far1y}, {x2, y2}, {far1x, far1y}, {far2x, far2y}};
    for (const auto& point : points) {
        Drop(code(FN_vertex_position, buffer, point[0], point[1]));
        Drop(code(FN_vertex_argb, buffer, kShadowColour));
    }
    *result = Real(0);
    return result;
}

// Returns 1 when the light can be skipped and 0 when it must be drawn. A directional light has no
// area to miss the view with, so it is kept.
ScriptValue* zsl_Script_light_cull(CInstance* self, CInstance* other, ScriptValue* result, int argc,
                                   ScriptValue** args) {
    DebugFrameGuard frame("zsl_Script_light_cull");
    Code code(self, other);
    const ScriptValue& light = Arg(argc, args, 0);
    // This copy is freed by hand on both return paths, so a new early return must free it too.
    ScriptValue view = Arg(argc, args, 1);
    frame.SetLine(1);
    if (code.GetN(light, LIGHT_TYPE) == LIGHT_TYPE_DIRECTIONAL) {
        ScriptValue_Free(&view);
        *result = Real(0);
        return result;
    }
    frame.SetLine(2);
    const double x = code.GetN(light, LIGHT_X), y = code.GetN(light, LIGHT_Y), r = code.GetN(light, LIGHT_RANGE);
    frame.SetLine(3);
    const double vx = ElementN(view, 0), vy = ElementN(view, 1);
    // The view is stored as x, y, width and height, while the call wants corners. It gives 0 for
    // no contact and 1 or 2 for inside or overlapping, so anything above 0.5 keeps the light.
    const double overlap = code.N(FN_rectangle_in_rectangle, x - r, y - r, x + r, y + r, vx, vy, vx + ElementN(view, 2),
                                  vy + ElementN(view, 3));
    ScriptValue_Free(&view);
    frame.SetLine(4);
    *result = Real(overlap > 0.5 ? 0 : 1);
    return result;
}

// Refills the light's vertex buffer and returns it, or undefined for a light without shadows.
// Culling verdicts and traces of static casters are reused while neither the light nor the caster
// has changed; view verdicts also need the same camera.
ScriptValue* zsl_Script_light_update(CInstance* self, CInstance* other, ScriptValue* result, int argc,
                                     ScriptValue** args) {
    DebugFrameGuard frame("zsl_Script_light_update");
    Code code(self, other);
    const ScriptValue& light = Arg(argc, args, 0);
    frame.SetLine(1);
    Global(VAR_worldRebuiltLights) = Real(Num(Global(VAR_worldRebuiltLights)) + 1);
    frame.SetLine(2);
    const double x = code.GetN(light, LIGHT_X), y = code.GetN(light, LIGHT_Y), range = code.GetN(light, LIGHT_RANGE);
    Local flagsValue = code.Get(light, LIGHT_FLAGS);
    const int64_t flags = Bits(flagsValue);
    const double kind = code.GetN(light, LIGHT_TYPE);
    Local rangeCulled = code.Get(light, LIGHT_RANGE_CULLED), viewCulled = code.Get(light, LIGHT_VIEW_CULLED);
    Local ignored = code.Get(light, LIGHT_IGNORED_CASTERS), viewCamera = code.Get(light, LIGHT_VIEW_CULLED_CAMERA);
    // Taken from the flags as they were on entry, because the dirty bit is cleared in the light
    // just below while the cache decisions further down still depend on it.
    const bool wasDirty = (flags & LIGHT_FLAG_DIRTY) != 0, directional = kind == LIGHT_TYPE_DIRECTIONAL;
    const double area[4] = {x - range, y - range, x + range, y + range};
    frame.SetLine(3);
    code.Set(light, LIGHT_FLAGS, ScriptValue::Int64(flags & ~LIGHT_FLAG_DIRTY));
    frame.SetLine(4);
    if (!(flags & LIGHT_FLAG_SHADOWS)) {
        *result = ScriptValue();
        return result;
    }
    frame.SetLine(5);
    // The buffer is made once and stays with the light; vertex_begin starts its contents afresh on
    // each rebuild.
    Local buffer = code.Get(light, LIGHT_VERTEX_BUFFER);
    if (!Defined(buffer)) {
        buffer = code(FN_vertex_create_buffer);
        code.Set(light, LIGHT_VERTEX_BUFFER, buffer);
    }
    Drop(code(FN_vertex_begin, buffer, Global(VAR_lightVertexFormat)));
    const int64_t bufferIndex = ScriptValue_ToInt64(buffer);
    frame.SetLine(6);
    Local camera = code.Run(zsl_Script_lighting_get_active_camera);
    frame.SetLine(7);
    // Direction from the light to the centre of the view, against which casters outside the view
    // are tested. It stays 0 for directional lights, which skip that test.
    double cameraDirection = 0;
    if (!directional)
        cameraDirection = code.N(FN_point_direction, x, y, ElementN(camera, 0) + ElementN(camera, 2) * 0.5,
                                 ElementN(camera, 1) + ElementN(camera, 3) * 0.5);
    frame.SetLine(8);
    double ox, oy;
    // Room position of the map's top left corner, subtracted from each vertex. An own map is
    // centred on the light: at x 300 with a map 256 wide, ox is 172 and the light lands at 128.
    // The shared map starts at the camera's corner.
    if (flags & LIGHT_FLAG_UNIQUE_MAP) {
        Local map = code.Get(light, LIGHT_SHADOW_MAP);
        const double w = code.N(FN_surface_get_width, map);
        ox = x - w * 0.5;
        oy = y - w * 0.5;
    } else {
        ox = ElementN(camera, 0);
        oy = ElementN(camera, 1);
    }
    frame.SetLine(9);
    // Range verdicts hold until the light changes. The field is cleared along with the map so that
    // nothing looks up a destroyed id.
    if (wasDirty && Defined(rangeCulled)) {
        Drop(code(FN_ds_map_destroy, rangeCulled));
        rangeCulled = ScriptValue();
        code.Set(light, LIGHT_RANGE_CULLED, ScriptValue());
    }
    // View verdicts depend on the camera as well, so they are dropped when it differs from the one
    // stored at the end of the last rebuild, or when none was stored.
    if (Defined(viewCulled) &&
        (wasDirty || !Defined(viewCamera) || code.N(FN_array_equals, viewCamera, camera) < 0.5)) {
        Drop(code(FN_ds_map_destroy, viewCulled));
        viewCulled = ScriptValue();
        code.Set(light, LIGHT_VIEW_CULLED, ScriptValue());
    }
    frame.SetLine(10);
    // These describe the maps that survived from earlier rebuilds. A map created during this pass
    // is reached through the light's field and first consulted on the next one.
    const bool hasIgnored = Defined(ignored), hasRangeCulled = Defined(rangeCulled),
               hasViewCulled = Defined(viewCulled);

    // The caster steps, with the caster as self.
    auto casterSteps = [&](CInstance* caster, bool rangeTest) {
        Code at(caster, self);
        const double id = caster->id;
        if (hasIgnored && code.N(FN_ds_map_exists, ignored, id) > 0.5) return;
        if (!Slot(caster, VAR_polygon).IsArray()) return;  // no polygon yet: nothing to cast
        const int64_t casterFlags = Bits(Slot(caster, VAR_flags));
        const bool isStatic = (casterFlags & CASTER_FLAG_STATIC) != 0,
                   changed = (casterFlags & CASTER_FLAG_CHANGED) != 0;
        // Only a static, unchanged caster may be skipped on an old verdict; any other is tested
        // again.
        if (isStatic && !changed) {
            if (hasRangeCulled && !directional && code.N(FN_ds_map_exists, rangeCulled, id) > 0.5) return;
            if (hasViewCulled && code.N(FN_ds_map_exists, viewCulled, id) > 0.5) return;
        }
        if (rangeTest && !directional) {
            ScriptValue& box = Slot(caster, VAR_cached_polygon_area);
            if (at.N(FN_rectangle_in_rectangle, ElementN(box, 0), ElementN(box, 1), ElementN(box, 2), ElementN(box, 3),
                     area[0], area[1], area[2], area[3]) < 0.5) {
                // Read from the light, not from rangeCulled, since an earlier caster in this same
                // pass may have created the map. It serves as a set: the ids matter, the stored 0
                // does not.
                Local map = code.Get(light, LIGHT_RANGE_CULLED);
                if (!Defined(map)) {
                    map = code(FN_ds_map_create);
                    code.Set(light, LIGHT_RANGE_CULLED, map);
                }
                Drop(code(FN_ds_map_add, map, id, 0));
                return;
            }
            // The caster reaches the light's area now, so an entry from an earlier pass must go.
            if (hasRangeCulled) Drop(code(FN_ds_map_delete, rangeCulled, id));
        }
        // A caster outside the view can still throw a shadow into it. It is dropped only if every
        // point lies more than 90 degrees off the direction to the view's centre. With that
        // direction at 0, points at 100, 170 and 200 differ by 100, 170 and 160 and are culled;
        // one at 80 would keep the caster.
        if (!directional && Truth(Slot(caster, VAR_outside_active_camera))) {
            bool behind = true;
            ScriptValue& polygon = Slot(caster, VAR_polygon);
            const int32_t n = static_cast<int32_t>(ElementN(polygon, 0));
            for (int32_t i = 0; i < n && behind; ++i) {
                Local p = Element(polygon, 1 + i);
                const double direction = at.N(FN_point_direction, x, y, ElementN(p, 0), ElementN(p, 1));
                const double d = std::fabs(at.N(FN_angle_difference, direction, cameraDirection));
                if (!Greater(Real(d), Real(90))) behind = false;
            }
            if (behind) {
                Local map = code.Get(light, LIGHT_VIEW_CULLED);
                if (!Defined(map)) {
                    map = code(FN_ds_map_create);
                    code.Set(light, LIGHT_VIEW_CULLED, map);
                }
                Drop(code(FN_ds_map_add, map, id, 0));
                return;
            }
            if (hasViewCulled) Drop(code(FN_ds_map_delete, viewCulled, id));
        }
        Local trace;
        if (isStatic) {
            // After a change to light or caster the stored trace is out of date, so trace stays
            // undefined and is made anew below.
            if (wasDirty || changed) {
                // The queued bit keeps a caster from entering the list again when several lights
                // meet it. The changed bit is left set here, so those lights retrace it as well.
                if (changed && !(casterFlags & CASTER_FLAG_QUEUED)) {
                    Drop(code(FN_ds_list_add, Global(VAR_worldDirtyShadowCasters), id));
                    Slot(caster, VAR_flags) = ScriptValue::Int64(Bits(Slot(caster, VAR_flags)) | CASTER_FLAG_QUEUED);
                }
            } else {
                trace = at.Run(zsl_Script_light_static_get_array, light, id);
            }
        }
        if (!Defined(trace)) {
            Global(VAR_worldActiveShadowCasters) = Real(Num(Global(VAR_worldActiveShadowCasters)) + 1);
            trace = at.Run(zsl_Script_light_trace_polygon, id, light);
            if (!Defined(trace)) return;
            if (isStatic) {
                // The trace is the scratch array of its point count: the cache keeps a copy.
                ScriptValue copy;
                // Copying from the last index down gives the array its full length with the first
                // write.
                const int32_t length = trace.arr->rows[0].length;
                for (int32_t i = length - 1; i >= 0; --i)
                    ScriptValue_SetElement(&copy, &trace.arr->rows[0].items[i], i);
                Drop(at.Run(zsl_Script_light_static_set_array, light, id, copy));
                ScriptValue_Free(&copy);
            }
        }
        // Thousands of vertices a composite: written as compiled code writes them, position then
        // colour, in the format's order.
        const int32_t length = trace.arr && trace.arr->rowCount > 0 ? trace.arr->rows[0].length : 0;
        for (int32_t i = 0; i < length; ++i) {
            ScriptValue& point = trace.arr->rows[0].items[i];
            VertexBuffer_WriteFloat2(bufferIndex, static_cast<float>(ElementN(point, 0) - ox),
                                     static_cast<float>(ElementN(point, 1) - oy));
            VertexBuffer_WriteUInt32(bufferIndex, static_cast<uint32_t>(kShadowColour));
        }
    };

    frame.SetLine(11);
    // Walking all casters needs the range test for each. The collision query below has already
    // limited them to the light's area, so it passes false. Directional lights have no such area
    // and take the walk, where the test is skipped.
    if (directional || !Truth(Global(VAR_shadowCastersCullByCollisionMask))) {
        CInstance* walker = self;
        CInstance* walkerOther = other;
        WithIterator_Run(walker, walkerOther, obj::obj_shadow_caster, [&] { casterSteps(walker, true); });
    } else {
        frame.SetLine(12);
        // One list serves every light, and the query appends to it, so it must be cleared first.
        const ScriptValue list = Global(VAR_worldCulledShadowCastersRTree);
        Drop(code(FN_ds_list_clear, list));
        Drop(code(FN_collision_rectangle_list, area[0], area[1], area[2], area[3], obj::obj_shadow_caster, 0, 0, list,
                  0));
        const int32_t size = static_cast<int32_t>(code.N(FN_ds_list_size, list));
        for (int32_t i = 0; i < size; ++i) {
            Local entry = code(FN_ds_list_find_value, list, i);
            // An id that no longer resolves to an instance is passed over.
            if (CInstance* caster = Instance_FindById(ScriptValue_ToInt32(entry))) casterSteps(caster, false);
        }
    }
    frame.SetLine(21);
    // Stored for the comparison that decides on the next rebuild whether the view verdicts still
    // hold.
    code.Set(light, LIGHT_VIEW_CULLED_CAMERA, camera);
    Drop(code(FN_vertex_end, buffer));
    *result = buffer;
    return result;
}

}  // namespace secondgame
