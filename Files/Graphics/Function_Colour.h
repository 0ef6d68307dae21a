/*
 * Declares the table of colour built-ins and the functions behind it, so that they can be
 * registered together or called one by one.
 */
#pragma once
// The colour built-ins: RGB and HSV construction, channels, HSV analysis and merging.

#include "Files/Code/Code_Function.h"

// make_color … merge_colour.
extern const BuiltinTable Colour_Builtins;

// The functions don't look at argc, so a direct caller must supply the number of values in the
// table row: three for making or merging a colour, one for reading a channel or an HSV part.
void F_MakeColour(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_MakeColourHSV(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_MergeColour(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_ColourGetRed(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_ColourGetGreen(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_ColourGetBlue(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_ColourGetHue(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_ColourGetSaturation(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_ColourGetValue(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
