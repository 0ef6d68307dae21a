#pragma once
// The sprite and background drawing built-ins: plain, transformed, stretched, part, general, tiled
// and four-corner forms. They check their arguments and hand the work to the sprite drawing
// (CSprite::Draw and its companions). Backgrounds are sprites under the newer model.

#include "Files/Code/Code_Function.h"

class CInstance;

// The graphics group's run of sprite and background drawing: draw_self, draw_sprite …
// draw_background_tiled_ext.
extern const BuiltinTable Sprite_DrawBuiltins;

// Reads the sprite (argument 0) and subimage (argument 1; below 0: the floor of self's image
// index). A missing sprite is reported (not fatal) and gives false.
bool Draw_GetSpriteArgs(CInstance* self, const ScriptValue* args, int* sprite, int* subimage);

#define SPRITE_DRAW_BUILTIN(name) \
    void name(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args)

SPRITE_DRAW_BUILTIN(F_DrawSelf);
SPRITE_DRAW_BUILTIN(F_DrawSprite);
SPRITE_DRAW_BUILTIN(F_DrawSpriteExt);
SPRITE_DRAW_BUILTIN(F_DrawSpriteStretched);
SPRITE_DRAW_BUILTIN(F_DrawSpriteStretchedExt);
SPRITE_DRAW_BUILTIN(F_DrawSpritePart);
SPRITE_DRAW_BUILTIN(F_DrawSpritePartExt);
SPRITE_DRAW_BUILTIN(F_DrawSpriteGeneral);
SPRITE_DRAW_BUILTIN(F_DrawSpriteTiled);
SPRITE_DRAW_BUILTIN(F_DrawSpriteTiledExt);
SPRITE_DRAW_BUILTIN(F_DrawSpritePos);
SPRITE_DRAW_BUILTIN(F_DrawShape);
SPRITE_DRAW_BUILTIN(F_DrawShapeString);

SPRITE_DRAW_BUILTIN(F_DrawBackground);
SPRITE_DRAW_BUILTIN(F_DrawBackgroundExt);
SPRITE_DRAW_BUILTIN(F_DrawBackgroundStretched);
SPRITE_DRAW_BUILTIN(F_DrawBackgroundStretchedExt);
SPRITE_DRAW_BUILTIN(F_DrawBackgroundPart);
SPRITE_DRAW_BUILTIN(F_DrawBackgroundPartExt);
SPRITE_DRAW_BUILTIN(F_DrawBackgroundGeneral);
SPRITE_DRAW_BUILTIN(F_DrawBackgroundTiled);
SPRITE_DRAW_BUILTIN(F_DrawBackgroundTiledExt);

#undef SPRITE_DRAW_BUILTIN
