#pragma once
// What the inventory, the examine probe and the saves share: the grid's cells and size as compiled
// code reaches them, and the item rows the game gives.

#include "games/first/GameCode.h"

namespace firstgame {

// Script-table slots of the inventory scripts and of the items' scripts.
constexpr int32_t kScriptNormalVelmari = 5;

// One cell of a grid, a copy the caller frees (Local).
ScriptValue GridCell(int32_t grid, int32_t x, int32_t y);
void SetGridCell(int32_t grid, int32_t x, int32_t y, const ScriptValue& value);
double GridHeight(CInstance* self, CInstance* other, const ScriptValue& grid);
double GridWidth(CInstance* self, CInstance* other, const ScriptValue& grid);
inline int32_t GridIndex(const ScriptValue& grid) { return static_cast<int32_t>(ScriptValue_ToReal(grid)); }

// addItem(playerInventory, name, amount, description, sprite, script) from compiled code.
void AddItem(CInstance* self, CInstance* other, const ScriptValue& name, const ScriptValue& amount,
             const char* description, double sprite, double script);

// audio_play_sound(sound, 100, loop), its voice dropped.
void PlaySound(CInstance* self, CInstance* other, double sound, bool loop);

}  // namespace firstgame
