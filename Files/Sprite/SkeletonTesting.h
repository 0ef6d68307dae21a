#pragma once
// The project's test skeleton ("hero": two bones, three regions, a bounding box, two animations,
// one with keyed events, one skin) served to the sprite code as files of the game's bundle: its
// description and atlas from tests/fixtures/skeleton and a 32 x 32 page drawn here (body red, head
// green, hand blue).

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "Files/File/LoadSave.h"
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

// The bundle the hero files are written to, a folder of this test program's own. Assigning a
// file's text writes the file.
class BundleFiles {
public:
    class File {
    public:
        explicit File(std::filesystem::path path) : m_path(std::move(path)) {}
        File& operator=(const std::string& text) {
            std::filesystem::create_directories(m_path.parent_path());
            std::ofstream(m_path, std::ios::binary) << text;
            return *this;
        }

    private:
        std::filesystem::path m_path;
    };
    File operator[](const std::string& name) { return File(Root() / name); }
    void clear() {
        std::filesystem::remove_all(Root());
        std::filesystem::create_directories(Root());
    }
    static std::filesystem::path Root() {
        static const std::filesystem::path root =
            std::filesystem::temp_directory_path() / ("skeleton_bundle_" + std::to_string(std::random_device{}()));
        return root;
    }
};

inline BundleFiles& Files() {
    static BundleFiles files;
    return files;
}

// Writes the hero files (and any added to Files() after) to the bundle and makes it the game's
// folder, as the loader does with the folder of the game data file.
inline void InstallHeroFiles() {
    Files().clear();
    Files()["hero.json"] = Fixture("hero.json");
    Files()["hero.atlas"] = Fixture("hero.atlas");
    Files()["hero.png"] = HeroPage();
    LoadSave_SetGameDirectory(BundleFiles::Root().c_str());
}

// The game's folder is the current one again, and the bundle is gone.
inline void RemoveHeroFiles() {
    LoadSave_SetGameDirectory(nullptr);
    std::filesystem::remove_all(BundleFiles::Root());
}

// Installs the hero files for its lifetime.
struct HeroFilesInstalled {
    HeroFilesInstalled() { InstallHeroFiles(); }
    ~HeroFilesInstalled() { RemoveHeroFiles(); }
};

// A new sprite slot loaded from "<base>.json"; -1 when it did not become a skeleton sprite.
inline int AddSkeleton(const char* jsonName = "hero.json") {
    const int index = Sprite_Add(jsonName, 1, true, true, false, false, 0, 0);
    if (index < 0 || Sprite_Data(index)->kind != kSpriteSkeleton) return -1;
    return index;
}

}  // namespace skeleton_test
