#include "Files/Code/Code_Constant.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "Files/Code/RuntimeHooks.h"
#include "Files/Code/ScriptValue.h"
#include "Files/Support/Support_Various.h"
#include "Platform/MemoryManager.h"

namespace {

char** g_names = nullptr;
ScriptValue* g_values = nullptr;
int32_t g_count = 0;

struct Named {
    const char* name;
    double value;
};

void AddAll(std::initializer_list<Named> constants) {
    for (const Named& c : constants) Constant_AddReal(c.name, c.value);
}

// name0 .. name(count-1) numbered from first.
void AddNumbered(const char* const* names, int count, double first) {
    for (int i = 0; i < count; ++i) Constant_AddReal(names[i], first + i);
}

void AddRange(const char* format, int from, int to, double firstValue) {
    char name[64];
    for (int i = from; i <= to; ++i) {
        std::snprintf(name, sizeof name, format, i);
        Constant_AddReal(name, firstValue + (i - from));
    }
}

void AddAudioFamily() {
    AddAll({{"audio_falloff_none", 0},
            {"audio_falloff_inverse_distance", 1},
            {"audio_falloff_inverse_distance_clamped", 2},
            {"audio_falloff_linear_distance", 3},
            {"audio_falloff_linear_distance_clamped", 4},
            {"audio_falloff_exponent_distance", 5},
            {"audio_falloff_exponent_distance_clamped", 6},
            {"audio_old_system", 0},
            {"audio_new_system", 1},
            {"audio_mono", 0},
            {"audio_stereo", 1},
            {"audio_3d", 2}});
}

void AddOperatingSystems(bool newerModel) {
    AddAll({{"os_unknown", -1}, {"os_win32", 0}, {"os_windows", 0}, {"os_macosx", 1}});
    if (!newerModel) Constant_AddReal("os_psp", 2);
    AddAll({{"os_ios", 3},
            {"os_android", 4},
            {"os_symbian", 5},
            {"os_linux", 6},
            {"os_winphone", 7},
            {"os_tizen", 8},
            {"os_win8native", 9},
            {"os_wiiu", 10},
            {"os_3ds", 11},
            {"os_psvita", 12},
            {"os_bb10", 13},
            {"os_ps4", 14},
            {"os_xboxone", 15},
            {"os_ps3", 16},
            {"os_xbox360", 17},
            {"os_uwp", 18}});
}

}  // namespace

void Constant_Add(const char* name, const ScriptValue& value) {
    g_names = static_cast<char**>(Mem_ReAlloc(g_names, sizeof(char*) * static_cast<size_t>(g_count + 1)));
    g_values = static_cast<ScriptValue*>(Mem_ReAlloc(g_values, sizeof(ScriptValue) * static_cast<size_t>(g_count + 1)));
    g_names[g_count] = String_Duplicate(name);
    ScriptValue* slot = &g_values[g_count];
    slot->kind = VALUE_UNDEFINED;
    slot->flags = 0;
    slot->v64 = 0;
    *slot = value;
    ++g_count;
}

void Constant_AddReal(const char* name, double value) { Constant_Add(name, ScriptValue::Real(value)); }

const ScriptValue* Constant_Find(const char* name) {
    if (!name) return nullptr;
    for (int32_t i = g_count - 1; i >= 0; --i) {
        if (Text_CompareAsciiNoCase(g_names[i], name) == 0) return &g_values[i];
    }
    return nullptr;
}

const ScriptValue* Constant_FindExact(const char* name) {
    if (!name) return nullptr;
    for (int32_t i = g_count - 1; i >= 0; --i) {
        if (std::strcmp(g_names[i], name) == 0) return &g_values[i];
    }
    return nullptr;
}

int32_t Constant_Count() { return g_count; }

const char* Constant_Name(int32_t index) { return index >= 0 && index < g_count ? g_names[index] : nullptr; }

const ScriptValue* Constant_Value(int32_t index) { return index >= 0 && index < g_count ? &g_values[index] : nullptr; }

bool Constant_IsValidName(const char* name) {
    if (!name || !*name) return false;
    auto letter = [](unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; };
    if (!letter(static_cast<unsigned char>(name[0]))) return false;
    for (const char* p = name + 1; *p; ++p) {
        unsigned char c = static_cast<unsigned char>(*p);
        if (!letter(c) && !(c >= '0' && c <= '9')) return false;
    }
    return true;
}

void String_TrimCopy(char** out, const char* source) {
    Mem_Free(*out);
    *out = nullptr;
    if (!source) return;
    auto blank = [](char c) { return static_cast<signed char>(c) <= 32; };
    const char* begin = source;
    while (*begin && blank(*begin)) ++begin;
    const char* end = begin + std::strlen(begin);
    while (end > begin && blank(end[-1])) --end;
    size_t length = static_cast<size_t>(end - begin);
    char* copy = static_cast<char*>(Mem_Alloc(length + 1));
    std::memcpy(copy, begin, length);
    copy[length] = '\0';
    *out = copy;
}

bool Constant_Define(const char* name, const char*) {
    char* trimmed = nullptr;
    String_TrimCopy(&trimmed, name);
    bool valid = Constant_IsValidName(trimmed);
    if (valid) {
        Constant_AddReal(trimmed, 0.0);
    } else {
        char message[1024];
        std::snprintf(message, sizeof message, "Constant name %s  is not valid.", trimmed ? trimmed : "");
        g_RuntimeHooks.messageBox(message);
    }
    Mem_Free(trimmed);
    return valid;
}

bool Code_Constant_Prepare(const char* const* names, const char* const* values, int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        if (!Constant_Define(names[i], values ? values[i] : nullptr)) return false;
    }
    return true;
}

void Constant_FreeAll() {
    for (int32_t i = 0; i < g_count; ++i) {
        Mem_Free(g_names[i]);
        ScriptValue_Free(&g_values[i]);
    }
    Mem_Free(g_names);
    Mem_Free(g_values);
    g_names = nullptr;
    g_values = nullptr;
    g_count = 0;
}

void Constant_Remove(const char* name) {
    int32_t kept = 0;
    for (int32_t i = 0; i < g_count; ++i) {
        if (std::strcmp(g_names[i], name) == 0) {
            Mem_Free(g_names[i]);
            ScriptValue_Free(&g_values[i]);
            continue;
        }
        g_names[kept] = g_names[i];
        std::memcpy(static_cast<void*>(&g_values[kept]), &g_values[i], sizeof(ScriptValue));
        ++kept;
    }
    g_count = kept;
}

void Constant_RegisterAll(bool newerModel, bool steam) {
    AddAll({{"self", -1},
            {"other", -2},
            {"all", -3},
            {"noone", -4},
            {"global", -5},
            {"local", -7},
            {"true", 1},
            {"false", 0},
            {"pi", static_cast<double>(3.14159265358979323846f)}});
    AddAll({{"pr_pointlist", 1},
            {"pr_linelist", 2},
            {"pr_linestrip", 3},
            {"pr_trianglelist", 4},
            {"pr_trianglestrip", 5},
            {"pr_trianglefan", 6}});
    AddAll({{"c_aqua", 16776960},
            {"c_black", 0},
            {"c_blue", 16711680},
            {"c_dkgray", 4210752},
            {"c_fuchsia", 16711935},
            {"c_gray", 8421504},
            {"c_green", 32768},
            {"c_lime", 65280},
            {"c_ltgray", 12632256},
            {"c_maroon", 128},
            {"c_navy", 8388608},
            {"c_olive", 32896},
            {"c_purple", 8388736},
            {"c_red", 255},
            {"c_silver", 12632256},
            {"c_teal", 8421376},
            {"c_white", 16777215},
            {"c_yellow", 65535},
            {"c_orange", 4235519}});
    AddAll({{"bm_normal", 0},
            {"bm_add", 1},
            {"bm_max", 2},
            {"bm_subtract", 3},
            {"bm_zero", 1},
            {"bm_one", 2},
            {"bm_src_color", 3},
            {"bm_src_colour", 3},
            {"bm_inv_src_color", 4},
            {"bm_inv_src_colour", 4},
            {"bm_src_alpha", 5},
            {"bm_inv_src_alpha", 6},
            {"bm_dest_alpha", 7},
            {"bm_inv_dest_alpha", 8},
            {"bm_dest_color", 9},
            {"bm_dest_colour", 9},
            {"bm_inv_dest_colour", 10},
            {"bm_src_alpha_sat", 11}});
    if (newerModel) {
        AddAll({{"tf_point", 0},
                {"tf_linear", 1},
                {"tf_anisotropic", 2},
                {"mip_off", 0},
                {"mip_on", 1},
                {"mip_markedonly", 2}});
    }
    AddAudioFamily();
    AddAll({{"fa_left", 0}, {"fa_center", 1}, {"fa_right", 2}, {"fa_top", 0}, {"fa_middle", 1}, {"fa_bottom", 2}});
    AddAll({{"mb_any", -1}, {"mb_none", 0}, {"mb_left", 1}, {"mb_right", 2}, {"mb_middle", 3}});
    AddAll({{"vk_nokey", 0},    {"vk_anykey", 1},  {"vk_enter", 13},       {"vk_return", 13}, {"vk_shift", 16},
            {"vk_control", 17}, {"vk_alt", 18},    {"vk_escape", 27},      {"vk_space", 32},  {"vk_backspace", 8},
            {"vk_tab", 9},      {"vk_pause", 19},  {"vk_printscreen", 44}, {"vk_left", 37},   {"vk_right", 39},
            {"vk_up", 38},      {"vk_down", 40},   {"vk_home", 36},        {"vk_end", 35},    {"vk_delete", 46},
            {"vk_insert", 45},  {"vk_pageup", 33}, {"vk_pagedown", 34}});
    AddRange("vk_f%d", 1, 12, 112);
    AddRange("vk_numpad%d", 0, 9, 96);
    AddAll({{"vk_divide", 111},
            {"vk_multiply", 106},
            {"vk_subtract", 109},
            {"vk_add", 107},
            {"vk_decimal", 110},
            {"vk_lshift", 160},
            {"vk_lcontrol", 162},
            {"vk_lalt", 164},
            {"vk_rshift", 161},
            {"vk_rcontrol", 163},
            {"vk_ralt", 165}});
    static const char* const kGamepad[] = {
        "gp_face1",      "gp_face2",  "gp_face3",  "gp_face4",  "gp_shoulderl", "gp_shoulderr", "gp_shoulderlb",
        "gp_shoulderrb", "gp_select", "gp_start",  "gp_stickl", "gp_stickr",    "gp_padu",      "gp_padd",
        "gp_padl",       "gp_padr",   "gp_axislh", "gp_axislv", "gp_axisrh",    "gp_axisrv"};
    AddNumbered(kGamepad, 20, 32769);
    AddAll({{"ev_create", 0},
            {"ev_destroy", 1},
            {"ev_clean_up", 12},
            {"ev_step", 3},
            {"ev_alarm", 2},
            {"ev_keyboard", 5},
            {"ev_mouse", 6},
            {"ev_collision", 4},
            {"ev_other", 7},
            {"ev_draw", 8},
            {"ev_keypress", 9},
            {"ev_keyrelease", 10},
            {"ev_trigger", 11}});
    if (newerModel) AddAll({{"ev_cleanup", 12}, {"ev_gesture", 13}, {"ev_pre_create", 14}});
    AddAll({{"ev_left_button", 0},
            {"ev_right_button", 1},
            {"ev_middle_button", 2},
            {"ev_no_button", 3},
            {"ev_left_press", 4},
            {"ev_right_press", 5},
            {"ev_middle_press", 6},
            {"ev_left_release", 7},
            {"ev_right_release", 8},
            {"ev_middle_release", 9},
            {"ev_mouse_enter", 10},
            {"ev_mouse_leave", 11},
            {"ev_global_press", 12},
            {"ev_global_release", 13},
            {"ev_joystick1_left", 16},
            {"ev_joystick1_right", 17},
            {"ev_joystick1_up", 18},
            {"ev_joystick1_down", 19}});
    AddRange("ev_joystick1_button%d", 1, 8, 21);
    AddAll({{"ev_joystick2_left", 31}, {"ev_joystick2_right", 32}, {"ev_joystick2_up", 33}, {"ev_joystick2_down", 34}});
    AddRange("ev_joystick2_button%d", 1, 8, 36);
    AddAll({{"ev_global_left_button", 50},
            {"ev_global_right_button", 51},
            {"ev_global_middle_button", 52},
            {"ev_global_left_press", 53},
            {"ev_global_right_press", 54},
            {"ev_global_middle_press", 55},
            {"ev_global_left_release", 56},
            {"ev_global_right_release", 57},
            {"ev_global_middle_release", 58},
            {"ev_mouse_wheel_up", 60},
            {"ev_mouse_wheel_down", 61}});
    AddAll({{"ev_outside", 0},
            {"ev_boundary", 1},
            {"ev_game_start", 2},
            {"ev_game_end", 3},
            {"ev_room_start", 4},
            {"ev_room_end", 5},
            {"ev_no_more_lives", 6},
            {"ev_animation_end", 7},
            {"ev_end_of_path", 8},
            {"ev_no_more_health", 9}});
    AddRange("ev_user%d", 0, 15, 10);
    Constant_AddReal("ev_close_button", 30);
    AddAll({{"ev_step_normal", 0}, {"ev_step_begin", 1}, {"ev_step_end", 2}});
    if (newerModel) {
        static const char* const kGestures[] = {"tap",          "double_tap",  "drag_start", "dragging",  "drag_end",
                                                "flick",        "pinch_start", "pinch_in",   "pinch_out", "pinch_end",
                                                "rotate_start", "rotating",    "rotate_end"};
        char name[64];
        for (int i = 0; i < 13; ++i) {
            std::snprintf(name, sizeof name, "ev_gesture_%s", kGestures[i]);
            Constant_AddReal(name, i);
        }
        for (int i = 0; i < 13; ++i) {
            std::snprintf(name, sizeof name, "ev_global_gesture_%s", kGestures[i]);
            Constant_AddReal(name, 64 + i);
        }
    }
    AddAll({{"ev_async", 62},
            {"ev_dialog", 63},
            {"ev_gui", 64},
            {"ev_cloud", 67},
            {"ev_networking", 68},
            {"ev_steam", 69},
            {"ev_social", 70},
            {"ev_push_notification", 71},
            {"ev_save_load", 72},
            {"ev_audio_recording", 73},
            {"ev_audio_playback", 74},
            {"ev_system_event", 75}});
    AddAll({{"ty_real", 0}, {"ty_string", 1}});
    if (!steam) AddAll({{"dll_cdecl", 0}, {"dll_stdcall", 1}});
    AddAll({{"fa_readonly", 1},
            {"fa_hidden", 2},
            {"fa_sysfile", 4},
            {"fa_volumeid", 8},
            {"fa_directory", 16},
            {"fa_archive", 32}});
    AddAll({{"cr_default", 0},     {"cr_none", -1},     {"cr_arrow", -2},     {"cr_cross", -3},     {"cr_beam", -4},
            {"cr_size_nesw", -6},  {"cr_size_ns", -7},  {"cr_size_nwse", -8}, {"cr_size_we", -9},   {"cr_uparrow", -10},
            {"cr_hourglass", -11}, {"cr_drag", -12},    {"cr_nodrop", -13},   {"cr_hsplit", -14},   {"cr_vsplit", -15},
            {"cr_multidrag", -16}, {"cr_sqlwait", -17}, {"cr_no", -18},       {"cr_appstart", -19}, {"cr_help", -20},
            {"cr_handpoint", -21}, {"cr_size_all", -22}});
    static const char* const kParticleShapes[] = {
        "pt_shape_pixel",     "pt_shape_disk",  "pt_shape_square", "pt_shape_line",  "pt_shape_star",
        "pt_shape_circle",    "pt_shape_ring",  "pt_shape_sphere", "pt_shape_flare", "pt_shape_spark",
        "pt_shape_explosion", "pt_shape_cloud", "pt_shape_smoke",  "pt_shape_snow"};
    AddNumbered(kParticleShapes, 14, 0);
    AddAll({{"ps_distr_linear", 0},
            {"ps_distr_gaussian", 1},
            {"ps_distr_invgaussian", 2},
            {"ps_shape_rectangle", 0},
            {"ps_shape_ellipse", 1},
            {"ps_shape_diamond", 2},
            {"ps_shape_line", 3},
            {"ps_force_constant", 0},
            {"ps_force_linear", 1},
            {"ps_force_quadratic", 2},
            {"ps_deflect_vertical", 0},
            {"ps_deflect_horizontal", 1},
            {"ps_change_all", 0},
            {"ps_change_shape", 1},
            {"ps_change_motion", 2}});
    static const char* const kEffects[] = {"ef_explosion", "ef_ring",    "ef_ellipse", "ef_firework",
                                           "ef_smoke",     "ef_smokeup", "ef_star",    "ef_spark",
                                           "ef_flare",     "ef_cloud",   "ef_rain",    "ef_snow"};
    AddNumbered(kEffects, 12, 0);
    AddAll({{"display_landscape", 0},
            {"display_portrait", 1},
            {"display_landscape_flipped", 2},
            {"display_portrait_flipped", 3}});
    AddOperatingSystems(newerModel);
    Constant_AddReal("os_tvos", 20);
    AddAll({{"phy_joint_anchor_1_x", 0},
            {"phy_joint_anchor_1_y", 1},
            {"phy_joint_anchor_2_x", 2},
            {"phy_joint_anchor_2_y", 3},
            {"phy_joint_reaction_force_x", 4},
            {"phy_joint_reaction_force_y", 5},
            {"phy_joint_reaction_torque", 6},
            {"phy_joint_angle", 8},
            {"phy_joint_motor_speed", 7},
            {"phy_joint_motor_torque", 9},
            {"phy_joint_max_motor_torque", 10},
            {"phy_joint_translation", 11},
            {"phy_joint_speed", 12},
            {"phy_joint_motor_force", 13},
            {"phy_joint_max_motor_force", 14},
            {"phy_joint_length_1", 15},
            {"phy_joint_length_2", 16},
            {"phy_joint_damping_ratio", 17},
            {"phy_joint_frequency", 18}});
    AddAll({{"phy_debug_render_shapes", 1},
            {"phy_debug_render_joints", 2},
            {"phy_debug_render_coms", 4},
            {"phy_debug_render_aabb", 8},
            {"phy_debug_render_obb", 16},
            {"phy_debug_render_core_shapes", 32},
            {"phy_debug_render_collision_pairs", 64}});
    AddAudioFamily();
    AddAll({{"matrix_view", 0}, {"matrix_projection", 1}, {"matrix_world", 2}});
    AddAll({{"ov_friends", 0},
            {"ov_community", 1},
            {"ov_players", 2},
            {"ov_settings", 3},
            {"ov_gamegroup", 4},
            {"ov_achievements", 5}});
    AddAll({{"lb_sort_none", 0},
            {"lb_sort_ascending", 1},
            {"lb_sort_descending", 2},
            {"lb_disp_none", 0},
            {"lb_disp_numeric", 1},
            {"lb_disp_time_sec", 2},
            {"lb_disp_time_ms", 3}});
    AddAll({{"ugc_result_success", 1},
            {"ugc_filetype_community", 0},
            {"ugc_filetype_microtrans", 1},
            {"ugc_visibility_public", 0},
            {"ugc_visibility_friends_only", 1},
            {"ugc_visibility_private", 2}});
    static const char* const kQueries[] = {"ugc_query_RankedByVote",
                                           "ugc_query_RankedByPublicationDate",
                                           "ugc_query_AcceptedForGameRankedByAcceptanceDate",
                                           "ugc_query_RankedByTrend",
                                           "ugc_query_FavoritedByFriendsRankedByPublicationDate",
                                           "ugc_query_CreatedByFriendsRankedByPublicationDate",
                                           "ugc_query_RankedByNumTimesReported",
                                           "ugc_query_CreatedByFollowedUsersRankedByPublicationDate",
                                           "ugc_query_NotYetRated",
                                           "ugc_query_RankedByTotalVotesAsc",
                                           "ugc_query_RankedByVotesUp",
                                           "ugc_query_RankedByTextSearch"};
    AddNumbered(kQueries, 12, 0);
    static const char* const kSortOrders[] = {
        "ugc_sortorder_CreationOrderDesc", "ugc_sortorder_CreationOrderAsc",     "ugc_sortorder_TitleAsc",
        "ugc_sortorder_LastUpdatedDesc",   "ugc_sortorder_SubscriptionDateDesc", "ugc_sortorder_VoteScoreDesc",
        "ugc_sortorder_ForModeration"};
    AddNumbered(kSortOrders, 7, 0);
    static const char* const kLists[] = {"ugc_list_Published",  "ugc_list_VotedOn",       "ugc_list_VotedUp",
                                         "ugc_list_VotedDown",  "ugc_list_WillVoteLater", "ugc_list_Favorited",
                                         "ugc_list_Subscribed", "ugc_list_UsedOrPlayed",  "ugc_list_Followed"};
    AddNumbered(kLists, 9, 0);
    static const char* const kMatches[] = {"ugc_match_Items",
                                           "ugc_match_Items_Mtx",
                                           "ugc_match_Items_ReadyToUse",
                                           "ugc_match_Collections",
                                           "ugc_match_Artwork",
                                           "ugc_match_Videos",
                                           "ugc_match_Screenshots",
                                           "ugc_match_AllGuides",
                                           "ugc_match_WebGuides",
                                           "ugc_match_IntegratedGuides",
                                           "ugc_match_UsableInGame",
                                           "ugc_match_ControllerBindings"};
    AddNumbered(kMatches, 12, 0);
    AddAll({{"timezone_local", 0}, {"timezone_utc", 1}});
    AddAll({{"buffer_fixed", 0},    {"buffer_grow", 1},        {"buffer_wrap", 2},       {"buffer_fast", 3},
            {"buffer_vbuffer", 4},  {"buffer_u8", 1},          {"buffer_s8", 2},         {"buffer_u16", 3},
            {"buffer_s16", 4},      {"buffer_u32", 5},         {"buffer_s32", 6},        {"buffer_f16", 7},
            {"buffer_f32", 8},      {"buffer_f64", 9},         {"buffer_bool", 10},      {"buffer_string", 11},
            {"buffer_u64", 12},     {"buffer_text", 13},       {"buffer_seek_start", 0}, {"buffer_seek_relative", 1},
            {"buffer_seek_end", 2}, {"buffer_surface_copy", 0}});
    Platform_RegisterConstants(newerModel);
}

void Platform_RegisterConstants(bool newerModel) {
    AddOperatingSystems(newerModel);
    AddAll({{"os_amazon", 19},
            {"os_llvm_win32", 65536},
            {"os_llvm_macosx", 65537},
            {"os_llvm_psp", 65538},
            {"os_llvm_ios", 65539},
            {"os_llvm_android", 65540},
            {"os_llvm_symbian", 65541},
            {"os_llvm_linux", 65542},
            {"os_llvm_winphone", 65543}});
    AddAll({{"device_ios_unknown", -1},
            {"device_ios_iphone", 0},
            {"device_ios_iphone_retina", 1},
            {"device_ios_ipad", 2},
            {"device_ios_ipad_retina", 3},
            {"device_ios_iphone5", 4},
            {"device_emulator", 256},
            {"device_tablet", 2}});
    AddAll({{"browser_not_a_browser", -1},
            {"browser_unknown", 0},
            {"browser_ie", 1},
            {"browser_firefox", 2},
            {"browser_chrome", 3},
            {"browser_safari", 4},
            {"browser_safari_mobile", 5},
            {"browser_opera", 6},
            {"browser_android_default", 7},
            {"browser_windows_store", 8},
            {"browser_tizen", 9},
            {"browser_ie_mobile", 10}});
    AddAll({{"of_challenge_win", 0},
            {"of_challenge_lose", 1},
            {"of_challenge_tie", 2},
            {"leaderboard_type_number", 0},
            {"leaderboard_type_time_mins_secs", 1}});
    AddAll({{"achievement_our_info", 1002},
            {"achievement_friends_info", 1003},
            {"achievement_leaderboard_info", 1004},
            {"achievement_achievement_info", 1005},
            {"achievement_pic_loaded", 1006},
            {"achievement_challenge_completed", 1007},
            {"achievement_challenge_completed_by_remote", 1008},
            {"achievement_challenge_received", 1009},
            {"achievement_challenge_list_received", 1010},
            {"achievement_challenge_launched", 1011},
            {"achievement_stat_event", 1015},
            {"achievement_filter_all_players", 0},
            {"achievement_filter_friends_only", 1},
            {"achievement_filter_favorites_only", 2},
            {"achievement_filter_friends_alt", 3},
            {"achievement_type_achievement_challenge", 0},
            {"achievement_type_achievement_score", 1}});
    AddAll({{"asset_unknown", -1},
            {"asset_object", 0},
            {"asset_sprite", 1},
            {"asset_sound", 2},
            {"asset_room", 3},
            {"asset_background", 4},
            {"asset_path", 5},
            {"asset_script", 6},
            {"asset_font", 7},
            {"asset_timeline", 8}});
    AddAll({{"ds_type_map", 1},
            {"ds_type_list", 2},
            {"ds_type_stack", 3},
            {"ds_type_queue", 4},
            {"ds_type_grid", 5},
            {"ds_type_priority", 6}});
    if (newerModel) {
        AddAll({{"kbv_type_default", 0},
                {"kbv_type_ascii", 1},
                {"kbv_type_url", 2},
                {"kbv_type_email", 3},
                {"kbv_type_numbers", 4},
                {"kbv_type_phone", 5},
                {"kbv_type_phone_name", 6},
                {"kbv_returnkey_default", 0},
                {"kbv_returnkey_go", 1},
                {"kbv_returnkey_google", 2},
                {"kbv_returnkey_join", 3},
                {"kbv_returnkey_next", 4},
                {"kbv_returnkey_route", 5},
                {"kbv_returnkey_search", 6},
                {"kbv_returnkey_send", 7},
                {"kbv_returnkey_yahoo", 8},
                {"kbv_returnkey_done", 9},
                {"kbv_returnkey_continue", 10},
                {"kbv_returnkey_emergency", 11},
                {"kbv_autocapitalize_none", 0},
                {"kbv_autocapitalize_words", 1},
                {"kbv_autocapitalize_sentences", 2},
                {"kbv_autocapitalize_characters", 3}});
    }
}
