#pragma once
// The sprite table's own state, shared by the table functions (Sprite_Main.cpp) and the run-time
// sprite operations (Sprite_Runtime.cpp). Everyone else goes through Sprite_Main.h.

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class CSprite;

struct SpriteTable {
    std::vector<CSprite*> sprites;                 // null: empty slot
    std::vector<std::unique_ptr<char[]>> names;    // the table owns the names; null for an empty slot
    std::unordered_map<std::string, int> nameMap;  // name -> slot

    // Appends a slot with a new empty sprite named "__newsprite<slot>"; the name is not yet in
    // the name map. Returns the slot.
    int Append();
    // Gives the last slot back after a failed load (its name leaves the map too).
    void GiveBackLast();
    void InsertName(int index);
    void RemoveName(int index);
    void SetName(int index, const char* name);
    // Sets the sprite's own index and name pointer from its slot.
    void Bind(int index);
};

extern SpriteTable g_SpriteTable;
