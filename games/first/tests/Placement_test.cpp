// Every object of the first game whose events hold code is reached: placed in a room of the
// generated data file, made by the code of something that is itself reached (the manifest's
// FIRST_CREATED list, checked against the compiled code's sources), or named in the manifest's
// FIRST_UNPLACED list with the reason no room holds it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "games/first/tests/FirstGameTesting.h"
#include "tools/gamedata/GameData.h"

namespace {

struct Created {
    std::string object, creator;
};
struct Unplaced {
    std::string object, reason;
};

const std::vector<Created> kCreated = {
#define FIRST_CREATED(object, creator) {#object, #creator},
#include "games/first/FirstGame.def"
};
const std::vector<Unplaced> kUnplaced = {
#define FIRST_UNPLACED(object, reason) {#object, reason},
#include "games/first/FirstGame.def"
};
const std::set<std::string> kScripts = {
#define FIRST_SCRIPT(name, slot) #name,
#include "games/first/FirstGame.def"
};
const std::set<std::string> kRoomNames = {
#define FIRST_ROOM(name, width, height) #name,
#include "games/first/FirstGame.def"
};

// Objects with code that no room reaches yet: the world's stand-in data owes them a place. The
// list only shrinks; an object leaves it when a room holds it.
const std::set<std::string> kNotYetPlaced = {};

// What the data file says: each object's name, parent and whether an event other than the
// parent-calling PreCreate holds code, and which objects the rooms place.
struct World {
    std::vector<std::string> names;
    std::vector<int> parents;
    std::vector<bool> hasCode;
    std::set<int> placed;
    std::map<std::string, int> index;

    explicit World(const std::string& dump) {
        static const std::regex object(R"re(^  (\d+) "(\w+)" sprite -?\d+ mask -?\d+ parent (-?\d+))re");
        static const std::regex event(R"(^    event (\d+) \d+ code_index (-?\d+))");
        static const std::regex instance(R"(^    instance \d+ object (\d+) )");
        std::istringstream lines(dump);
        std::string line;
        bool inObjects = false;
        std::smatch m;
        while (std::getline(lines, line)) {
            if (line.rfind("OBJT ", 0) == 0) inObjects = true;
            if (line.rfind("ROOM ", 0) == 0) inObjects = false;
            if (inObjects && std::regex_search(line, m, object)) {
                index[m[2]] = static_cast<int>(names.size());
                names.push_back(m[2]);
                parents.push_back(std::stoi(m[3]));
                hasCode.push_back(false);
            } else if (inObjects && std::regex_search(line, m, event) && !names.empty()) {
                if (std::stoi(m[1]) != 14 && std::stoi(m[2]) >= 0) hasCode.back() = true;
            } else if (std::regex_search(line, m, instance)) {
                placed.insert(std::stoi(m[1]));
            }
        }
    }
    bool IsOrInherits(int object, int ancestor) const {
        for (int o = object; o >= 0; o = parents[o]) {
            if (o == ancestor) return true;
        }
        return false;
    }
    // An object's events run when an instance of it or of an object inheriting from it exists.
    bool Reached(int object, const std::set<int>& made) const {
        for (int o : made) {
            if (IsOrInherits(o, object)) return true;
        }
        return false;
    }
};

World LoadWorld() {
    const std::string bytes = ReadText(std::filesystem::path(RUNNER_BUILD_DIR) / "first" / "first.win");
    EXPECT_FALSE(bytes.empty());
    GameFileBlock block = GameFileBlock::View(bytes.data(), bytes.size());
    std::string dump;
    EXPECT_TRUE(GameData_Dump(block, dump)) << dump;
    return World(dump);
}

// The compiled code's sources (tests left out), one text per file.
std::vector<std::string> CodeSources() {
    std::vector<std::string> sources;
    const std::filesystem::path root = std::filesystem::path(RUNNER_SOURCE_DIR) / "games" / "first";
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        const std::string name = entry.path().filename().string();
        if (entry.path().extension() != ".cpp" || name.find("_test.cpp") != std::string::npos) continue;
        sources.push_back(ReadText(entry.path()));
    }
    return sources;
}

// Objects placed in rooms, then those made by a reached creator, until nothing more is added.
std::set<int> ReachedObjects(const World& world) {
    std::set<int> made = world.placed;
    for (bool grew = true; grew;) {
        grew = false;
        for (const Created& c : kCreated) {
            const int object = world.index.at(c.object);
            if (made.count(object)) continue;
            const auto creator = world.index.find(c.creator);
            const bool creatorRuns = creator == world.index.end() || world.Reached(creator->second, made);
            if (creatorRuns) grew = made.insert(object).second || grew;
        }
    }
    return made;
}

TEST(FirstGamePlacement, EveryObjectWithCodeIsPlacedMadeByCodeOrListedWithAReason) {
    const World world = LoadWorld();
    ASSERT_EQ(world.names.size(), 421u);
    const std::set<int> made = ReachedObjects(world);

    std::set<std::string> allowed;
    for (const Unplaced& u : kUnplaced) {
        allowed.insert(u.object);
        EXPECT_FALSE(u.reason.empty()) << u.object;
        ASSERT_TRUE(world.index.count(u.object)) << u.object;
        EXPECT_FALSE(world.Reached(world.index.at(u.object), made))
            << u.object << " is reached: drop it from FIRST_UNPLACED";
    }
    std::set<std::string> unreached;
    for (size_t i = 0; i < world.names.size(); ++i) {
        if (!world.hasCode[i] || world.Reached(static_cast<int>(i), made) || allowed.count(world.names[i])) continue;
        unreached.insert(world.names[i]);
    }
    for (const std::string& name : unreached) {
        EXPECT_TRUE(kNotYetPlaced.count(name)) << name << " has code, and no room places it nor reached code makes it";
    }
    for (const std::string& name : kNotYetPlaced) {
        EXPECT_TRUE(unreached.count(name)) << name << " is reached now: take it off the list of objects not yet placed";
    }
}

// A FIRST_CREATED line names an object the creator's own code creates: its creator exists, and a
// source file that holds the creator's functions names the object (by constant or index).
TEST(FirstGamePlacement, EachCreatorListedNamesTheObjectInItsCode) {
    const World world = LoadWorld();
    const std::vector<std::string> sources = CodeSources();
    for (const Created& c : kCreated) {
        ASSERT_TRUE(world.index.count(c.object)) << c.object;
        const bool isObject = world.index.count(c.creator) > 0;
        ASSERT_TRUE(isObject || kScripts.count(c.creator) || kRoomNames.count(c.creator)) << c.creator;
        const std::string function = isObject                    ? "zsl_Object_" + c.creator + "_"
                                     : kScripts.count(c.creator) ? "zsl_Script_" + c.creator + "("
                                                                 : "zsl_Room_" + c.creator + "_";
        bool found = false;
        for (const std::string& source : sources) {
            if (source.find(function) == std::string::npos) continue;
            // Compiled code names an object by its constant or by its index in the data file.
            const std::string index = std::to_string(world.index.at(c.object));
            if (std::regex_search(source, std::regex("obj::" + c.object + "\\b|[^\\w.]" + index + "\\b"))) found = true;
        }
        EXPECT_TRUE(found) << c.creator << " is listed as making " << c.object << ", but its code never names it";
    }
}

}  // namespace
