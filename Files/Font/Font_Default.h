#pragma once
// The two default fonts, drawn when no valid font is selected: the built-in font of the newer
// asset model (characters 32 to 127 from the page rendered at build time) and the legacy "debug"
// font (characters 32 to 136 from the runner's built-in image table).

#include <memory>

#include "Files/Font/Font_Class.h"

std::unique_ptr<CFontZD> Font_MakeBuiltinDefault();
std::unique_ptr<CFontZD> Font_MakeLegacyDefault();
