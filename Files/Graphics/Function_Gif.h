#pragma once
// Animated GIF recording: gif_add_surface, gif_save, gif_save_buffer, gif_open (newer model only,
// in the misc group). Frames are encoded by giflib into a script buffer, which gif_save writes into
// the save area and gif_save_buffer hands to the script.

#include "Files/Code/Code_Function.h"

extern const BuiltinTable Gif_Builtins;

// Closes every open recording and frees its buffer (the built-ins' reset).
void Gif_FreeAll();
