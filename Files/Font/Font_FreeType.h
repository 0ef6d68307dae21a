#pragma once
// Dynamic fonts' module state: the FreeType library and the settings that font_add reads when it
// creates a font.

struct FT_LibraryRec_;

// (Re)creates the FreeType library; on failure prints "Error while initialising FreeType %d\n"
// and leaves no library (dynamic fonts then have no glyphs).
void Font_InitFreeType();
FT_LibraryRec_* Font_FreeTypeLibrary();

// font_add_enable_aa: whether fonts created from now on are anti-aliased (default true).
void Font_SetAntialiasing(bool enable);
bool Font_GetAntialiasing();
// font_set_dynamic_texture_size / font_texture_page_size: the starting edge of a new font's cache
// texture (default 1024).
void Font_SetDynamicTextureSize(int size);
int Font_GetDynamicTextureSize();

// The 26.6 character height FT_Set_Char_Size is asked for at a point size (96 dpi).
long Font_CharSize26_6(float points);
