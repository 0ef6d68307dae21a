#pragma once
// The project's test skeleton ("hero": two bones, three regions, a bounding box, two animations,
// one with keyed events, one skin) served to the sprite code as bundle files: its description and
// atlas from tests/fixtures/skeleton and a 32 x 32 page drawn here (body red, head green, hand blue).

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "Files/Graphics/BuiltinImages.h"
#include "Files/Sprite/SkeletonSprite.h"
#include "Files/Sprite/SpriteServices.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/Sprite_Main.h"

namespace skeleton_test {

inline std::string Fixture(const char* name) {
    const char* root = std::getenv("RUNNER_TEST_DATA");
    std::ifstream in(std::filesystem::path(root ? root : "tests/fixtures") / "skeleton" / name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

constexpr uint32_t kBodyColour = 0xFF0000FFu, kHeadColour = 0xFF00FF00u, kHandColour = 0xFFFF0000u;

inline std::string HeroPage() {
    std::vector<uint32_t> pixels(32 * 32, 0);
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            uint32_t& p = pixels[y * 32 + x];
            if (y < 16) p = x < 16 ? kBodyColour : kHeadColour;
            if (y >= 16 && y < 24 && x < 8) p = kHandColour;
        }
    }
    std::vector<uint8_t> png = BuiltinImages_EncodePNG(reinterpret_cast<const uint8_t*>(pixels.data()), 32, 32);
    return std::string(png.begin(), png.end());
}

// Bundle files by name.
inline std::map<std::string, std::string>& Files() {
    static std::map<std::string, std::string> files;
    return files;
}

// Serves the hero files (and any added to Files()) as the bundle; the save area is empty.
inline void InstallHeroFiles() {
    Files().clear();
    Files()["hero.json"] = Fixture("hero.json");
    Files()["hero.atlas"] = Fixture("hero.atlas");
    Files()["hero.png"] = HeroPage();
    g_SpriteFiles.saveFileExists = [](const char*) { return false; };
    g_SpriteFiles.bundleFileExists = [](const char* name) { return Files().count(name) > 0; };
    g_SpriteFiles.resolveSavePath = [](const char*) { return std::string(); };
    g_SpriteFiles.resolveBundlePath = [](const char* name) { return std::string(Files().count(name) ? name : ""); };
    g_SpriteFiles.loadSaveFile = [](const char*, std::string&) { return false; };
    g_SpriteFiles.loadBundleFile = [](const char* name, std::string& out) {
        auto found = Files().find(name);
        if (found == Files().end()) return false;
        out = found->second;
        return true;
    };
}

// A new sprite slot loaded from "<base>.json"; -1 when it did not become a skeleton sprite.
inline int AddSkeleton(const char* jsonName = "hero.json") {
    const int index = Sprite_Add(jsonName, 1, true, true, false, false, 0, 0);
    if (index < 0 || Sprite_Data(index)->kind != kSpriteSkeleton) return -1;
    return index;
}

}  // namespace skeleton_test
