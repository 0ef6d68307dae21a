#pragma once
// Finding an asset by name: asset_get_index searches the asset kinds, then the named constants;
// asset_get_type names the kind of the first asset that has the name. The two search the kinds in
// different orders.

#include <cstdint>

struct ScriptValue;

// Asset kinds of asset_get_type (10 is a shader, which has no constant).
constexpr int32_t kAssetUnknown = -1;
constexpr int32_t kAssetObject = 0;
constexpr int32_t kAssetSprite = 1;
constexpr int32_t kAssetSound = 2;
constexpr int32_t kAssetRoom = 3;
constexpr int32_t kAssetBackground = 4;
constexpr int32_t kAssetPath = 5;
constexpr int32_t kAssetScript = 6;
constexpr int32_t kAssetFont = 7;
constexpr int32_t kAssetTimeline = 8;
constexpr int32_t kAssetShader = 10;

// The index of the asset, else a copy of the constant of exactly that name (any kind), else -1.
void Asset_FindIndex(const char* name, ScriptValue* result);
int32_t Asset_GetType(const char* name);
