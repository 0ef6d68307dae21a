/*
 * Ties the script names of the graphics group to the functions that carry them out, along with the
 * argument count each is registered with. The rows are split over several tables because other
 * areas' rows belong between them, so the group's order depends both on the order inside each
 * table and on the order in which the tables are registered. Many names share a body, above all
 * the color and colour spellings. The code also installs the drawing services, which lets path
 * drawing be reached through a function pointer.
 */
#include "Files/Graphics/GraphicsRegistration.h"

#include "Files/Graphics/DrawState.h"
#include "Files/Graphics/Function_Colour.h"
#include "Files/Graphics/Function_Display.h"
#include "Files/Graphics/Function_DrawState.h"
#include "Files/Graphics/Function_DrawSurface.h"
#include "Files/Graphics/Function_Primitives.h"
#include "Files/Graphics/Function_Shapes.h"
#include "Files/Graphics/Function_Surface.h"
#include "Files/Graphics/Function_Window.h"
#include "Files/Graphics/GraphicsGroupBodies.h"
#include "Files/Graphics/ScreenSave.h"
#include "Files/Graphics/Shapes.h"
#include "Files/Graphics/Surface.h"

// Each row holds the script name, the body and the argument count, and its place here is its place
// in the group. Names that share a body still carry their own count: F_WindowNoEffect stands
// behind names taking 0, 1, 2 and 3 arguments, so a body used this way must not assume a fixed
// number. The colour forms extend the plain ones: draw_line goes from 4 to 6, draw_rectangle from
// 5 to 9 and draw_triangle from 7 to 10. Changing a shared body changes every name that lists it.
constexpr BuiltinRow kGraphicsBuiltins[] = {
    // display
    {"display_get_width", F_DisplayGetWidth, 0},
    {"display_get_height", F_DisplayGetHeight, 0},
    {"display_get_colordepth", F_DisplayGetColourDepth, 0},
    {"display_get_frequency", F_DisplayGetFrequency, 0},
    {"display_get_orientation", F_DisplayGetOrientation, 0},
    {"display_set_size", F_DisplaySetSize, 2},
    {"display_set_colordepth", F_DisplaySetColourDepth, 1},
    {"display_set_frequency", F_DisplaySetFrequency, 1},
    {"display_set_all", F_DisplaySetAll, 4},
    {"display_test_all", F_DisplayTestAll, 4},
    {"display_reset", F_DisplayReset, 1},
    {"display_mouse_get_x", F_DisplayMouseGetX, 0},
    {"display_mouse_get_y", F_DisplayMouseGetY, 0},
    {"display_mouse_set", F_DisplayMouseSet, 2},
    // draw state
    {"draw_enable_drawevent", F_DrawEnableDrawEvent, 1},
    // display
    {"display_get_windows_vertex_buffer_method", F_DisplayReturnZero, 0},
    {"display_get_windows_alternate_sync", F_DisplayReturnZero, 0},
    {"display_set_windows_vertex_buffer_method", F_DisplayReturnZero, 1},
    {"display_set_windows_alternate_sync", F_DisplayReturnZero, 1},
    {"display_set_ui_visibility", F_DisplayReturnZero, 1},
    {"display_set_timing_method", F_DisplaySetTimingMethod, 1},
    {"display_get_timing_method", F_DisplayGetTimingMethod, 0},
    {"display_set_sleep_margin", F_DisplaySetSleepMargin, 1},
    {"display_get_sleep_margin", F_DisplayGetSleepMargin, 0},
    // window
    {"window_set_visible", F_WindowNoEffect, 1},
    {"window_get_visible", F_WindowGetVisible, 0},
    {"window_set_fullscreen", F_WindowSetFullscreen, 1},
    {"window_get_fullscreen", F_WindowGetFullscreen, 0},
    {"window_set_showborder", F_WindowNoEffect, 1},
    {"window_get_showborder", F_WindowReturnZero, 0},
    {"window_set_showicons", F_WindowNoEffect, 1},
    {"window_get_showicons", F_WindowReturnZero, 0},
    {"window_set_stayontop", F_WindowNoEffect, 1},
    {"window_get_stayontop", F_WindowReturnZero, 0},
    {"window_set_sizeable", F_WindowNoEffect, 1},
    {"window_get_sizeable", F_WindowReturnZero, 0},
    {"window_set_caption", F_WindowSetCaption, 1},
    {"window_get_caption", F_WindowGetCaption, 0},
    {"window_set_cursor", F_WindowSetCursor, 1},
    {"window_get_cursor", F_WindowGetCursor, 0},
    {"window_set_color", F_WindowSetColour, 1},
    {"window_set_colour", F_WindowSetColour, 1},
    {"window_get_color", F_WindowGetColour, 0},
    {"window_get_colour", F_WindowGetColour, 0},
    {"window_set_min_width", F_WindowSetMinWidth, 1},
    {"window_set_max_width", F_WindowSetMaxWidth, 1},
    {"window_set_min_height", F_WindowSetMinHeight, 1},
    {"window_set_max_height", F_WindowSetMaxHeight, 1},
    {"window_set_position", F_WindowSetPosition, 2},
    {"window_set_size", F_WindowSetSize, 2},
    {"window_set_rectangle", F_WindowSetRectangle, 4},
    {"window_center", F_WindowCenter, 0},
    {"window_default", F_WindowNoEffect, 0},
    {"window_get_x", F_WindowGetX, 0},
    {"window_get_y", F_WindowGetY, 0},
    {"window_get_width", F_WindowGetWidth, 0},
    {"window_get_height", F_WindowGetHeight, 0},
    // display
    {"window_get_visible_rects", F_WindowGetVisibleRects, 4},
    // window
    {"window_mouse_get_x", F_WindowMouseGetX, 0},
    {"window_mouse_get_y", F_WindowMouseGetY, 0},
    {"window_mouse_set", F_WindowMouseSet, 2},
    {"window_view_mouse_get_x", F_WindowViewMouseGetX, 1},
    {"window_view_mouse_get_y", F_WindowViewMouseGetY, 1},
    {"window_view_mouse_set", F_WindowNoEffect, 3},
    {"window_views_mouse_get_x", F_WindowViewsMouseGetX, 0},
    {"window_views_mouse_get_y", F_WindowViewsMouseGetY, 0},
    {"window_views_mouse_set", F_WindowNoEffect, 2},
    // screen saving and pixel reads
    {"screen_save", F_ScreenSave, 1},
    {"screen_save_part", F_ScreenSavePart, 5},
    {"draw_getpixel", F_DrawGetPixel, 2},
    {"draw_getpixel_ext", F_DrawGetPixelExt, 2},
    // draw state
    {"draw_set_color", F_DrawSetColour, 1},
    {"draw_set_colour", F_DrawSetColour, 1},
    {"draw_set_alpha", F_DrawSetAlpha, 1},
    {"draw_get_color", F_DrawGetColour, 0},
    {"draw_get_colour", F_DrawGetColour, 0},
    {"draw_get_alpha", F_DrawGetAlpha, 0},
    // colours
    {"make_color", F_MakeColour, 3},
    {"make_colour", F_MakeColour, 3},
    {"make_color_rgb", F_MakeColour, 3},
    {"make_colour_rgb", F_MakeColour, 3},
    {"make_color_hsv", F_MakeColourHSV, 3},
    {"make_colour_hsv", F_MakeColourHSV, 3},
    {"color_get_red", F_ColourGetRed, 1},
    {"colour_get_red", F_ColourGetRed, 1},
    {"color_get_green", F_ColourGetGreen, 1},
    {"colour_get_green", F_ColourGetGreen, 1},
    {"color_get_blue", F_ColourGetBlue, 1},
    {"colour_get_blue", F_ColourGetBlue, 1},
    {"color_get_hue", F_ColourGetHue, 1},
    {"colour_get_hue", F_ColourGetHue, 1},
    {"color_get_saturation", F_ColourGetSaturation, 1},
    {"colour_get_saturation", F_ColourGetSaturation, 1},
    {"color_get_value", F_ColourGetValue, 1},
    {"colour_get_value", F_ColourGetValue, 1},
    {"merge_color", F_MergeColour, 3},
    {"merge_colour", F_MergeColour, 3},
    // draw state
    {"draw_set_blend_mode", F_DrawSetBlendMode, 1},
    {"draw_set_blend_mode_ext", F_DrawSetBlendModeExt, 2},
    {"draw_set_color_write_enable", F_DrawSetColourWriteEnable, 4},
    {"draw_set_colour_write_enable", F_DrawSetColourWriteEnable, 4},
    {"draw_set_alpha_test", F_DrawSetAlphaTest, 1},
    {"draw_set_alpha_test_ref_value", F_DrawSetAlphaTestRefValue, 1},
    {"draw_get_alpha_test", F_DrawGetAlphaTest, 0},
    {"draw_get_alpha_test_ref_value", F_DrawGetAlphaTestRefValue, 0},
    {"draw_clear", F_DrawClear, 1},
    {"draw_clear_alpha", F_DrawClearAlpha, 2},
    // shapes
    {"draw_point", F_DrawPoint, 2},
    {"draw_line", F_DrawLine, 4},
    {"draw_line_width", F_DrawLineWidth, 5},
    {"draw_rectangle", F_DrawRectangle, 5},
    {"draw_roundrect", F_DrawRoundRect, 5},
    {"draw_roundrect_ext", F_DrawRoundRectExt, 5},
    {"draw_triangle", F_DrawTriangle, 7},
    {"draw_circle", F_DrawCircle, 4},
    {"draw_ellipse", F_DrawEllipse, 5},
    {"draw_arrow", F_DrawArrow, 5},
    {"draw_button", F_DrawButton, 5},
    {"draw_healthbar", F_DrawHealthbar, 11},
    {"draw_path", F_DrawPath, 4},
    {"draw_point_color", F_DrawPointColour, 3},
    {"draw_point_colour", F_DrawPointColour, 3},
    {"draw_line_color", F_DrawLineColour, 6},
    {"draw_line_colour", F_DrawLineColour, 6},
    {"draw_line_width_color", F_DrawLineWidthColour, 7},
    {"draw_line_width_colour", F_DrawLineWidthColour, 7},
    {"draw_rectangle_color", F_DrawRectangleColour, 9},
    {"draw_rectangle_colour", F_DrawRectangleColour, 9},
    {"draw_roundrect_color", F_DrawRoundRectColour, 7},
    {"draw_roundrect_colour", F_DrawRoundRectColour, 7},
    {"draw_roundrect_color_ext", F_DrawRoundRectColourExt, 7},
    {"draw_roundrect_colour_ext", F_DrawRoundRectColourExt, 7},
    {"draw_triangle_color", F_DrawTriangleColour, 10},
    {"draw_triangle_colour", F_DrawTriangleColour, 10},
    {"draw_circle_color", F_DrawCircleColour, 6},
    {"draw_circle_colour", F_DrawCircleColour, 6},
    {"draw_ellipse_color", F_DrawEllipseColour, 7},
    {"draw_ellipse_colour", F_DrawEllipseColour, 7},
    // draw state
    {"draw_get_circle_precision", F_DrawGetCirclePrecision, 0},
    {"draw_set_circle_precision", F_DrawSetCirclePrecision, 1},
    // script primitives
    {"draw_primitive_begin", F_DrawPrimitiveBegin, 1},
    {"draw_primitive_begin_texture", F_DrawPrimitiveBeginTexture, 2},
    {"draw_primitive_end", F_DrawPrimitiveEnd, 0},
    {"draw_vertex", F_DrawVertex, 2},
    {"draw_vertex_color", F_DrawVertexColour, 4},
    {"draw_vertex_colour", F_DrawVertexColour, 4},
    {"draw_vertex_texture", F_DrawVertexTexture, 4},
    {"draw_vertex_texture_color", F_DrawVertexTextureColour, 6},
    {"draw_vertex_texture_colour", F_DrawVertexTextureColour, 6},
};
// The table takes the whole array, with no separate count or end row to keep in step when a row is
// added. A row added at the end comes before sprite_get_uvs, while one added anywhere moves all
// the later names of the group along by one. The test of the group fixes display_get_width at
// position 0, so nothing may go in front of it.
const BuiltinTable Graphics_Builtins = kGraphicsBuiltins;

// sprite_get_uvs (Sprite_UvsBuiltins) stands here.

constexpr BuiltinRow kGraphicsPageQueryBuiltins[] = {
    // texture-page queries of backgrounds and fonts
    {"background_get_uvs", F_BackgroundGetUvs, 2},
    {"font_get_uvs", F_FontGetUVs, 2},
};
// These two rows form a table of their own because sprite rows come both before and after them.
// Joining them to a neighbouring table would move them past those sprite rows. Their order counts
// as well: the group's test expects font_get_uvs directly after background_get_uvs. The bodies are
// defined by the background and font areas and only declared for use here.
const BuiltinTable Graphics_PageQueryBuiltins = kGraphicsPageQueryBuiltins;

// sprite_get_texture (Sprite_TextureBuiltins) stands here.

constexpr BuiltinRow kGraphicsTextureBuiltins[] = {
    // texture-page queries of backgrounds and fonts
    {"background_get_texture", F_BackgroundGetTexture, 1},
    {"font_get_texture", F_FontGetTexture, 1},
    // textures
    {"texture_exists", F_TextureExists, 1},
    {"texture_set_interpolation", F_TextureSetInterpolation, 1},
    {"texture_set_interpolation_ext", F_TextureSetInterpolationExt, 2},
    {"texture_set_blending", F_TextureSetBlending, 1},
    {"texture_set_repeat", F_TextureSetRepeat, 1},
    {"texture_set_repeat_ext", F_TextureSetRepeatExt, 2},
    {"texture_get_width", F_TextureGetWidth, 1},
    {"texture_get_height", F_TextureGetHeight, 1},
    {"texture_preload", F_TexturePreload, 1},
    {"texture_set_priority", F_TextureSetPriority, 2},
    {"texture_global_scale", F_TextureGlobalScale, 1},
    {"texture_get_uvs", F_TextureGetUVs, 1},
    // text state and measuring
    {"draw_get_font", F_DrawGetFont, 0},
    {"draw_set_font", F_DrawSetFont, 1},
    {"draw_get_halign", F_DrawGetHAlign, 0},
    {"draw_set_halign", F_DrawSetHAlign, 1},
    {"draw_get_valign", F_DrawGetVAlign, 0},
    {"draw_set_valign", F_DrawSetVAlign, 1},
    {"string_width", F_StringWidth, 1},
    {"string_height", F_StringHeight, 1},
    {"string_width_ext", F_StringWidthExt, 3},
    {"string_height_ext", F_StringHeightExt, 3},
    // text drawing
    {"draw_text", F_DrawText, 3},
    {"draw_text_ext", F_DrawTextExt, 5},
    {"draw_text_transformed", F_DrawTextTransformed, 6},
    {"draw_text_ext_transformed", F_DrawTextExtTransformed, 8},
    {"draw_text_color", F_DrawTextColour, 8},
    {"draw_text_colour", F_DrawTextColour, 8},
    {"draw_text_transformed_color", F_DrawTextTransformedColour, 11},
    {"draw_text_transformed_colour", F_DrawTextTransformedColour, 11},
    {"draw_text_ext_color", F_DrawTextExtColour, 10},
    {"draw_text_ext_colour", F_DrawTextExtColour, 10},
    {"draw_text_ext_transformed_color", F_DrawTextExtTransformedColour, 13},
    {"draw_text_ext_transformed_colour", F_DrawTextExtTransformedColour, 13},
};
// The text counts build on each other. draw_text takes 3, the ext form adds 2 to make 5, the
// transformed form adds 3 to make 6, and both together make 8. Each colour form adds 5 more, which
// gives 8, 10, 11 and 13. A body that gains or loses an argument needs the same change in both of
// its spellings, since each row carries its own count.
const BuiltinTable Graphics_TextureBuiltins = kGraphicsTextureBuiltins;

// The sprite and background drawing built-ins (Sprite_DrawBuiltins) stand here.

constexpr BuiltinRow kGraphicsCornerIdBuiltins[] = {
    // draw state
    {"shader_enable_corner_id", F_ShaderEnableCornerId, 1},
};
// A table with a single row keeps this name between the sprite drawing names and the legacy tile
// names. Moved into the table before or after, it would change places with all the rows of the
// area in between.
const BuiltinTable Graphics_CornerIdBuiltins = kGraphicsCornerIdBuiltins;

// The legacy tile built-ins (Tile_Builtins) take their places here.

constexpr BuiltinRow kGraphicsSurfaceBuiltins[] = {
    // surfaces
    {"surface_create", F_SurfaceCreate, 2},
    {"surface_create_ext", F_SurfaceCreateExt, 3},
    {"surface_create_special", F_SurfaceCreateSpecial, 3},
    {"surface_resize", F_SurfaceResize, 3},
    {"surface_free", F_SurfaceFree, 1},
    {"surface_exists", F_SurfaceExists, 1},
    {"surface_get_width", F_SurfaceGetWidth, 1},
    {"surface_get_height", F_SurfaceGetHeight, 1},
    {"surface_get_texture", F_SurfaceGetTexture, 1},
    {"surface_get_target", F_SurfaceGetTarget, 0},
    {"surface_set_target", F_SurfaceSetTarget, 1},
    {"surface_get_target_ext", F_SurfaceGetTargetExt, 1},
    {"surface_set_target_ext", F_SurfaceSetTargetExt, 2},
    {"surface_reset_target", F_SurfaceResetTarget, 0},
    {"surface_depth_disable", F_SurfaceDepthDisable, 1},
    {"surface_get_depth_disable", F_SurfaceGetDepthDisable, 0},
    // surface drawing
    {"draw_surface", F_DrawSurface, 3},
    {"draw_surface_ext", F_DrawSurfaceExt, 8},
    {"draw_surface_stretched", F_DrawSurfaceStretched, 5},
    {"draw_surface_stretched_ext", F_DrawSurfaceStretchedExt, 7},
    {"draw_surface_part", F_DrawSurfacePart, 7},
    {"draw_surface_part_ext", F_DrawSurfacePartExt, 11},
    {"draw_surface_general", F_DrawSurfaceGeneral, 15},
    {"draw_surface_tiled", F_DrawSurfaceTiled, 3},
    {"draw_surface_tiled_ext", F_DrawSurfaceTiledExt, 7},
    // surface pixels and copies
    {"surface_save", F_SurfaceSave, 2},
    {"surface_save_part", F_SurfaceSavePart, 6},
    {"surface_getpixel", F_SurfaceGetPixel, 3},
    {"surface_getpixel_ext", F_SurfaceGetPixelExt, 3},
    {"surface_copy", F_SurfaceCopy, 4},
    {"surface_copy_part", F_SurfaceCopyPart, 8},
};
// surface_create has to stay the first row, because the group's test expects it directly after
// tile_layer_depth, the name that ends the tile rows. In the same way surface_save must directly
// follow draw_surface_tiled_ext, so new surface drawing names go further up. The part forms take 4
// arguments more than the plain ones: surface_save goes from 2 to 6, surface_copy from 4 to 8 and
// draw_surface from 3 to 7. draw_surface_part_ext adds another 4 to reach 11, and
// draw_surface_general 4 more to reach 15.
const BuiltinTable Graphics_SurfaceBuiltins = kGraphicsSurfaceBuiltins;

// The skeletal animation built-ins (Skeleton_Builtins) stand here.

constexpr BuiltinRow kGraphicsSwfBuiltins[] = {
    // draw state
    {"draw_enable_swf_aa", F_DrawEnableSwfAA, 1},
    {"draw_set_swf_aa_level", F_DrawSetSwfAALevel, 1},
    {"draw_get_swf_aa_level", F_DrawGetSwfAALevel, 0},
};
// Closes the group: the test expects draw_get_swf_aa_level as the last record, at position 324. A
// row added after it changes both that position and the total of 325, while a row added in any
// earlier table shifts it.
const BuiltinTable Graphics_SwfBuiltins = kGraphicsSwfBuiltins;

// Has the same signature as the other bodies, so it can fill a row's function slot. It reads no
// argument and leaves the result as it was, so the script gets whatever value the caller put there
// before the call.
void F_GraphicsNotAvailable(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {}

// Must run before anything draws a path through g_DrawServices, since the pointer is set here and
// not where the services are defined.
void GraphicsDraw_InstallServices() {
    Surface_InstallServices();
    // Lets code that knows only the service table reach the path drawing without depending on the
    // shapes header. The assignment stores the same function each time, so running it again
    // changes nothing.
    g_DrawServices.drawPath = Draw_Path;
}
