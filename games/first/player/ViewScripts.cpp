// The view compatibility scripts: old view properties, addressed by a property code, read and
// written through the view's camera. Every statement reports line 2.
#include "games/first/GameCode.h"

using namespace firstgame;

namespace {

// Maps property codes 0 to 16 onto engine calls: 0 to 9 go through the camera assigned to the
// view, 10 to 16 to the view itself. Reading and writing share one code matcher, and the getter
// and setter tables are indexed by code, so their order is part of the contract. The combined
// setter writes through the internal one and then reads the property back for its result. A
// missing argument is passed on as undefined.
ScriptValue Argument(int argc, ScriptValue** args, int i) { return argc > i ? *args[i] : ScriptValue::Undefined(); }

// The camera getter of codes 0 to 9, and the view getter of codes 10 to 16.
constexpr Builtin kCameraGetters[] = {
    FN_camera_get_view_x,       FN_camera_get_view_y,        FN_camera_get_view_width,    FN_camera_get_view_height,
    FN_camera_get_view_angle,   FN_camera_get_view_border_x, FN_camera_get_view_border_y, FN_camera_get_view_speed_x,
    FN_camera_get_view_speed_y, FN_camera_get_view_target};
// Indexed by code minus 10, so code 13 picks entry 3, the port width.
constexpr Builtin kViewGetters[] = {FN_view_get_visible, FN_view_get_xport,  FN_view_get_yport,     FN_view_get_wport,
                                    FN_view_get_hport,   FN_view_get_camera, FN_view_get_surface_id};
// Must keep the same order as kViewGetters, since both are indexed with the same code.
constexpr Builtin kViewSetters[] = {FN_view_set_visible, FN_view_set_xport,  FN_view_set_yport,     FN_view_set_wport,
                                    FN_view_set_hport,   FN_view_set_camera, FN_view_set_surface_id};

// The first code 0 .. 16 equal to the value, or -1.
int MatchCode(const ScriptValue& code) {
    // Comparing, rather than casting to an integer, keeps a value such as 2.5 from being taken for
    // code 2.
    for (int i = 0; i <= 16; ++i) {
        if (Equal(code, Real(i))) return i;
    }
    return -1;
}

}  // namespace

// The property's value, or -1 for an unknown code.
ScriptValue* zsl_Script___view_get(CInstance* self, CInstance* other, ScriptValue* result, int argc,
                                   ScriptValue** args) {
    DebugFrameGuard frame("zsl_Script___view_get");
    *result = Real(0);
    frame.SetLine(2);
    // value starts at -1, which is what an unknown code returns, as neither branch then changes
    // it.
    Local code = Argument(argc, args, 0), view = Argument(argc, args, 1), value = Real(-1);
    const int match = MatchCode(code);
    if (match >= 0 && match <= 9) {
        Local camera;
        // Codes below 10 belong to the camera, so the view is first turned into its camera.
        Call(self, other, FN_view_get_camera, &camera, {&view});
        Call(self, other, kCameraGetters[match], &value, {&camera});
    } else if (match >= 10) {
        Call(self, other, kViewGetters[match - 10], &value, {&view});
    }
    *result = value;
    return result;
}

// Writes one property; codes that set one value of a camera pair pass the other one through.
ScriptValue* zsl_Script___view_set_internal(CInstance* self, CInstance* other, ScriptValue* result, int argc,
                                            ScriptValue** args) {
    DebugFrameGuard frame("zsl_Script___view_set_internal");
    *result = Real(0);
    frame.SetLine(2);
    Local code = Argument(argc, args, 0), view = Argument(argc, args, 1), value = Argument(argc, args, 2);
    const int match = MatchCode(code);
    // An unknown code writes nothing and returns 0.
    if (match < 0) return result;
    Local ignored;
    if (match >= 10) {
        Call(self, other, kViewSetters[match - 10], &ignored, {&view, &value});
        return result;
    }
    Local camera;
    Call(self, other, FN_view_get_camera, &camera, {&view});
    // Pairs: (setter, getter of the first value, getter of the second value).
    struct Pair {
        Builtin setter, first, second;
    };
    // In code order: 0 and 1 are the position, 2 and 3 the size, 5 and 6 the border, 7 and 8 the
    // speed.
    const Pair pairs[] = {{FN_camera_set_view_pos, FN_camera_get_view_x, FN_camera_get_view_y},
                          {FN_camera_set_view_size, FN_camera_get_view_width, FN_camera_get_view_height},
                          {FN_camera_set_view_border, FN_camera_get_view_border_x, FN_camera_get_view_border_y},
                          {FN_camera_set_view_speed, FN_camera_get_view_speed_x, FN_camera_get_view_speed_y}};
    // Codes 4 and 9 hold single values and have to be taken out before the pair arithmetic: 4
    // would land on the border pair, and 9 would index entry 4, past the end of the table.
    if (match == 4) {
        Call(self, other, FN_camera_set_view_angle, &ignored, {&camera, &value});
    } else if (match == 9) {
        Call(self, other, FN_camera_set_view_target, &ignored, {&camera, &value});
    } else {
        // Codes from 5 on are shifted down to skip the angle. Code 3 gives 3 / 2 = 1, the size
        // pair; code 6 gives (6 - 5) / 2 + 2 = 2, the border pair.
        const int pairIndex = match < 4 ? match / 2 : (match - 5) / 2 + 2;
        const Pair& pair = pairs[pairIndex];
        // An even offset means the first value of the pair: code 2 sets the width, code 3 the
        // height.
        const bool setsFirst = (match < 4 ? match % 2 : (match - 5) % 2) == 0;
        Local kept;
        // The engine sets both values at once, so the other one is read first. Setting the width
        // to 640 on a camera 480 high calls the setter with 640 and 480.
        Call(self, other, setsFirst ? pair.second : pair.first, &kept, {&camera});
        if (setsFirst) {
            Call(self, other, pair.setter, &ignored, {&camera, &value, &kept});
        } else {
            Call(self, other, pair.setter, &ignored, {&camera, &kept, &value});
        }
    }
    return result;
}

// __view_set_internal(code, view, value); return __view_get(code, view);
ScriptValue* zsl_Script___view_set(CInstance* self, CInstance* other, ScriptValue* result, int argc,
                                   ScriptValue** args) {
    DebugFrameGuard frame("zsl_Script___view_set");
    *result = Real(0);
    frame.SetLine(2);
    Local code = Argument(argc, args, 0), view = Argument(argc, args, 1), value = Argument(argc, args, 2), ignored;
    ScriptValue* setArgs[] = {&code, &view, &value};
    // The internal setter's result is dropped; the value returned comes from the read below.
    zsl_Script___view_set_internal(self, other, &ignored, 3, setArgs);
    frame.SetLine(2);
    Local read;
    // The same array serves again with a count of 2, so the getter sees only code and view.
    // Reading back returns what the engine now holds, which may differ from the value passed in;
    // an unknown code gives -1.
    zsl_Script___view_get(self, other, &read, 2, setArgs);
    *result = read;
    return result;
}

// An empty initialiser.
ScriptValue* zsl_Script___init_view(CInstance*, CInstance*, ScriptValue* result, int, ScriptValue**) {
    *result = Real(0);
    return result;
}
