// The shared calls of the characters, hazards and their rooms.
#include "games/first/characters/CharacterCode.h"

#include <vector>

#include "Files/Support/Support_Math.h"
#include "Files/Function/Function_MathValues.h"

namespace firstgame {

// if (y < velmari.y) depth = velmari.depth + 1;
// if (y > velmari.y) depth = velmari.depth - 1;
void DepthRule(CInstance* self) {
    // Lower depths are drawn on top. With the player at depth 50, an instance higher on the screen
    // gets 51 and one lower down gets 49. Neither test changes y, so at most one of the two
    // assignments runs per call.
    if (Less(GetBuiltin(self, BV_y), GetBuiltinOf(obj::velmari, BV_y))) {
        Set(self, BV_depth, PlayerGet(BV_depth) + 1);
    }
    if (Less(GetBuiltinOf(obj::velmari, BV_y), GetBuiltin(self, BV_y))) {
        Set(self, BV_depth, PlayerGet(BV_depth) - 1);
    }
}

// The vector gets its full size before the loop because the pointers refer to its elements;
// growing it along the way could move them and leave earlier pointers dangling.
double CallReal(CInstance* self, CInstance* other, Builtin function, std::initializer_list<double> args) {
    std::vector<Local> values(args.size());
    std::vector<ScriptValue*> pointers;
    size_t i = 0;
    for (double arg : args) {
        values[i] = Real(arg);
        pointers.push_back(&values[i++]);
    }
    Local result;
    Function_CallByIndex(self, other, &result, static_cast<int>(pointers.size()), BuiltinIndex(function),
                         pointers.data());
    // The undefined test comes before the conversion, so a call made only for its effect ends as a
    // plain 0.
    return result.IsUndefined() ? 0 : ScriptValue_ToReal(result);
}

double ChooseReal(std::initializer_list<double> values) {
    std::vector<Local> held(values.size());
    std::vector<ScriptValue*> pointers;
    size_t i = 0;
    for (double value : values) {
        held[i] = Real(value);
        pointers.push_back(&held[i++]);
    }
    Local chosen;
    Math_Choose(&chosen, static_cast<int>(pointers.size()), pointers.data());
    return ScriptValue_ToReal(chosen);
}

// The built-in answers with a real, so 0.5 splits 0 from 1; a call that gives no result counts as
// not meeting.
bool Meeting(CInstance* self, CInstance* other, double x, double y, double object) {
    return CallReal(self, other, FN_place_meeting, {x, y, object}) > 0.5;
}

void AlarmSet(CInstance* self, CInstance* other, int alarm, double steps) {
    // The cast is required: an int variable inside a braced list of doubles is a narrowing
    // conversion and would not compile.
    CallReal(self, other, FN_alarm_set, {double(alarm), steps});
}

void PathStart(CInstance* self, CInstance* other, double path, double speed, double endAction, bool absolute) {
    CallReal(self, other, FN_path_start, {path, speed, endAction, absolute ? 1.0 : 0.0});
}

// Takes script values instead of reals, so ids and other types pass through unconverted. The
// list's elements are const while the call wants mutable pointers, hence the copies in held.
void CallScript(CInstance* self, CInstance* other, int32_t script, std::initializer_list<ScriptValue> args) {
    std::vector<Local> held(args.size());
    std::vector<ScriptValue*> pointers;
    size_t i = 0;
    for (const ScriptValue& arg : args) {
        held[i] = arg;
        pointers.push_back(&held[i++]);
    }
    Local result;
    Script_CallByIndex(self, other, &result, static_cast<int>(pointers.size()), script, pointers.data());
}

void ScaleLayer(CInstance* self, CInstance* other, const char* layer, double factor) {
    Local name = Text(layer), background;
    // The scale calls work on the background element's id, so the name is resolved first.
    Call(self, other, FN_layer_background_get_id, &background, {&name});
    Local scale = Real(factor), ignored;
    Call(self, other, FN_layer_background_xscale, &ignored, {&background, &scale});
    Call(self, other, FN_layer_background_yscale, &ignored, {&background, &scale});
}

}  // namespace firstgame
