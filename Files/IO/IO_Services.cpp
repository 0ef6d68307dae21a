/*
 * Gives the input layer its clock, display density, window-to-GUI matrix, named constants and
 * message pump. The matrix and the pump use the function set in g_InputServices when there is one,
 * and a built-in answer otherwise. Constant lookup has two stages, the runner's table and then the
 * list below, so virtual keys can resolve key names before that table answers.
 */
#include "Files/IO/IO_Services.h"

#include <cctype>
#include <cstring>

#include "Files/Code/ArgumentFetch.h"
#include "Files/Code/Code_Constant.h"
#include "Files/Graphics/Window/Window.h"
#include "Platform/Timing.h"
#include "host/window/Window.h"

namespace {

struct NamedConstant {
    const char* name;
    int value;
};

// The vk_ and mb_ constants, used until the runner's constant table answers the lookups.
constexpr NamedConstant kInputConstants[] = {
    {"vk_nokey", 0},     {"vk_anykey", 1},     {"vk_enter", 13},       {"vk_return", 13},   {"vk_shift", 16},
    {"vk_control", 17},  {"vk_alt", 18},       {"vk_escape", 27},      {"vk_space", 32},    {"vk_backspace", 8},
    {"vk_tab", 9},       {"vk_pause", 19},     {"vk_printscreen", 44}, {"vk_left", 37},     {"vk_right", 39},
    {"vk_up", 38},       {"vk_down", 40},      {"vk_home", 36},        {"vk_end", 35},      {"vk_delete", 46},
    {"vk_insert", 45},   {"vk_pageup", 33},    {"vk_pagedown", 34},    {"vk_f1", 112},      {"vk_f2", 113},
    {"vk_f3", 114},      {"vk_f4", 115},       {"vk_f5", 116},         {"vk_f6", 117},      {"vk_f7", 118},
    {"vk_f8", 119},      {"vk_f9", 120},       {"vk_f10", 121},        {"vk_f11", 122},     {"vk_f12", 123},
    {"vk_numpad0", 96},  {"vk_numpad1", 97},   {"vk_numpad2", 98},     {"vk_numpad3", 99},  {"vk_numpad4", 100},
    {"vk_numpad5", 101}, {"vk_numpad6", 102},  {"vk_numpad7", 103},    {"vk_numpad8", 104}, {"vk_numpad9", 105},
    {"vk_divide", 111},  {"vk_multiply", 106}, {"vk_subtract", 109},   {"vk_add", 107},     {"vk_decimal", 110},
    {"vk_lshift", 160},  {"vk_lcontrol", 162}, {"vk_lalt", 164},       {"vk_rshift", 161},  {"vk_rcontrol", 163},
    {"vk_ralt", 165},    {"mb_any", -1},       {"mb_none", 0},         {"mb_left", 1},      {"mb_right", 2},
    {"mb_middle", 3},
};

// The loop ends at the first differing pair or when either string ends. The last comparison then
// holds only if both ended together, so "vk_f1" does not match "vk_f10". The unsigned char casts
// matter because tolower is undefined for negative values other than EOF.
bool EqualsIgnoringCase(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b)
        if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b))) return false;
    return *a == *b;
}

}  // namespace

int64_t InputServices_Now() { return Timing_Time(); }

void InputServices_Dpi(float* x, float* y) {
    HostWindow_DisplayDpi(x, y);
    // Written as "not greater than" so that a NaN falls back to 96 as well as zero and negative
    // values. Each axis is tested separately.
    if (!(*x > 0)) *x = 96.0f;
    if (!(*y > 0)) *y = 96.0f;
}

void InputServices_WindowToGui(float matrix[16]) {
    if (g_InputServices.windowToGui) {
        g_InputServices.windowToGui(matrix);
        return;
    }
    // Without a mapping the result is the identity, so window coordinates serve as GUI coordinates
    // unchanged.
    std::memset(matrix, 0, 16 * sizeof(float));
    matrix[0] = matrix[5] = matrix[10] = matrix[15] = 1.0f;
}

bool InputServices_LookupConstant(const char* name, int* value) {
    // The runner's table is asked first, so its value wins over an entry of the same name in
    // kInputConstants.
    if (const ScriptValue* constant = Constant_Find(name)) {
        *value = static_cast<int>(VLGetReal(constant, 0));
        return true;
    }
    for (const NamedConstant& c : kInputConstants) {
        if (EqualsIgnoringCase(c.name, name)) {
            *value = c.value;
            return true;
        }
    }
    // On a miss *value is left as it was, so callers must test the result or preset the value.
    return false;
}

bool InputServices_PumpMessages() {
    if (g_InputServices.pumpMessages) return g_InputServices.pumpMessages();
    return Window_PumpMessages();
}
