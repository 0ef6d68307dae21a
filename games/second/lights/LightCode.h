#pragma once
// What the light library's compiled scripts share: the light record's indices and bits, the shadow
// casters' bits, and a small caller that passes plain numbers, texts and values to built-ins and
// to the game's own scripts.

#include <cstdint>
#include <utility>

#include "games/second/GameCode.h"

namespace secondgame::lights {

// A light is a runner list of twenty values at these indices.
enum LightField : int32_t {
    LIGHT_X,
    LIGHT_Y,
    LIGHT_COLOR,
    LIGHT_INTENSITY,
    LIGHT_RANGE,
    LIGHT_TYPE,
    LIGHT_FLAGS,
    LIGHT_SHADOW_LENGTH,
    LIGHT_LUT_TEXTURE,
    LIGHT_ANGLE,
    LIGHT_DIRECTION,
    LIGHT_WIDTH,
    LIGHT_EXTENSIONS,
    LIGHT_IGNORED_CASTERS,
    LIGHT_VERTEX_BUFFER,
    LIGHT_SHADOW_MAP,
    LIGHT_STATIC_SHADOWS,
    LIGHT_RANGE_CULLED,
    LIGHT_VIEW_CULLED,
    LIGHT_VIEW_CULLED_CAMERA,
    kLightFieldCount
};

using LightType = int64_t;
constexpr LightType LIGHT_TYPE_POINT = 0, LIGHT_TYPE_SPOT = 1, LIGHT_TYPE_AREA = 2, LIGHT_TYPE_DIRECTIONAL = 3,
                    LIGHT_TYPE_LINE = 4;

constexpr int64_t LIGHT_FLAG_DIRTY = 1, LIGHT_FLAG_SHADOWS = 2, LIGHT_FLAG_UNIQUE_MAP = 4;
constexpr int64_t CASTER_FLAG_STATIC = 1, CASTER_FLAG_CHANGED = 2, CASTER_FLAG_QUEUED = 4;
// Opaque black, the colour word of every shadow vertex.
constexpr double kShadowColour = 4278190080.0;
constexpr double kDsTypeList = 2;
constexpr double bm_normal = 0, bm_add = 1, bm_subtract = 3, pr_trianglelist = 4;
// The light and shadow shaders of the data file.
constexpr double kLightShader = 4, kShadowShader = 5;

inline ScriptValue ToValue(const ScriptValue& value) { return value; }
inline ScriptValue ToValue(double value) { return ScriptValue::Real(value); }
inline ScriptValue ToValue(int value) { return ScriptValue::Real(value); }
inline ScriptValue ToValue(const char* text) { return Text(text); }

inline double Num(const ScriptValue& value) { return ScriptValue_ToReal(value); }
inline int64_t Bits(const ScriptValue& value) { return ScriptValue_ToInt64(value); }
// A global the game never set reads as unset: neither counts as a value here.
inline bool Defined(const ScriptValue& value) { return !value.IsUndefined() && value.Kind() != VALUE_UNSET; }

// Built-ins and scripts called from one self and other.
class Code {
public:
    Code(CInstance* self, CInstance* other) : m_self(self), m_other(other) {}

    template <typename... A>
    ScriptValue operator()(Builtin function, A&&... args) {
        Local values[] = {Local(ToValue(std::forward<A>(args)))..., Local()};
        ScriptValue* pointers[sizeof...(A) + 1];
        for (size_t i = 0; i <= sizeof...(A); ++i) pointers[i] = &values[i];
        ScriptValue result;
        Function_CallByIndex(m_self, m_other, &result, static_cast<int>(sizeof...(A)), BuiltinIndex(function),
                             pointers);
        return result;
    }
    double N(Builtin function, auto&&... args) {
        Local value = (*this)(function, std::forward<decltype(args)>(args)...);
        return Num(value);
    }

    using Script = ScriptValue* (*)(CInstance*, CInstance*, ScriptValue*, int, ScriptValue**);
    template <typename... A>
    ScriptValue Run(Script script, A&&... args) {
        Local values[] = {Local(ToValue(std::forward<A>(args)))..., Local()};
        ScriptValue* pointers[sizeof...(A) + 1];
        for (size_t i = 0; i <= sizeof...(A); ++i) pointers[i] = &values[i];
        ScriptValue result = Real(0);
        script(m_self, m_other, &result, static_cast<int>(sizeof...(A)), pointers);
        return result;
    }

    // ds_list_find_value(light, field) and ds_list_set(light, field, value).
    ScriptValue Get(const ScriptValue& light, int32_t field) { return (*this)(FN_ds_list_find_value, light, field); }
    double GetN(const ScriptValue& light, int32_t field) {
        Local value = Get(light, field);
        return Num(value);
    }
    void Set(const ScriptValue& light, int32_t field, const ScriptValue& value) {
        Local ignored = (*this)(FN_ds_list_set, light, field, value);
    }
    void Set(const ScriptValue& light, int32_t field, double value) { Set(light, field, Real(value)); }

    CInstance* self() const { return m_self; }
    CInstance* other() const { return m_other; }

private:
    CInstance* m_self;
    CInstance* m_other;
};

// The argument, or undefined past the end.
inline const ScriptValue& Arg(int argc, ScriptValue** args, int i) {
    static const ScriptValue none;
    return i < argc ? *args[i] : none;
}
// Releases a result nobody reads.
inline void Drop(ScriptValue value) { ScriptValue_Free(&value); }

// A new one-row array of the given values.
ScriptValue MakeArray(std::initializer_list<double> values);
// Element i of a one-row array (undefined when missing).
ScriptValue Element(ScriptValue& array, int32_t i);
double ElementN(ScriptValue& array, int32_t i);

}  // namespace secondgame::lights
