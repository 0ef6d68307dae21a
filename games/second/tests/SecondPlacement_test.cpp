// Which objects the data files reach: every object with code stands in a room of the shipped data
// file or of the test one (itself, or through a child that runs its events), or the code creates
// it, or the manifest names it as placed nowhere with its reason. Read from the files' dumps, so
// the test costs no game run.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "games/second/tests/SecondGameTesting.h"
#include "tools/gamedata/GameData.h"

namespace {

struct Unplaced {
    const char* object;
    const char* reason;
};
const std::vector<Unplaced> kUnplaced = {
#define SECOND_UNPLACED(object, reason) {#object, reason},
#include "games/second/SecondGame.def"
};
struct Created {
    const char* object;
    const char* source;
};
const std::vector<Created> kCreated = {
#define SECOND_CREATED(object, source) {#object, source},
#include "games/second/SecondGame.def"
};

std::string Dump(const char* file) {
    const std::string bytes = ReadText(std::filesystem::path(RUNNER_BUILD_DIR) / "second" / file);
    EXPECT_FALSE(bytes.empty()) << file;
    std::string dump;
    EXPECT_TRUE(GameData_Dump(GameFileBlock::View(bytes.data(), bytes.size()), dump)) << dump;
    return dump;
}

struct DumpedObject {
    std::string name;
    int parent = -1;
    bool hasCode = false;
};

// The objects of a dump in index order, with their parents and whether any event carries code.
std::vector<DumpedObject> Objects(const std::string& dump) {
    const size_t from = dump.find("\nOBJT "), to = dump.find("\nROOM ");
    std::vector<DumpedObject> objects;
    std::stringstream lines(dump.substr(from, to - from));
    static const std::regex object("^  (\\d+) \"(\\w+)\" sprite -?\\d+ mask -?\\d+ parent (-?\\d+)");
    static const std::regex event("^    event \\d+ \\d+ code_index (\\d+)");
    std::smatch match;
    for (std::string line; std::getline(lines, line);) {
        if (std::regex_search(line, match, object)) {
            objects.push_back({match[2].str(), std::stoi(match[3].str())});
        } else if (std::regex_search(line, match, event) && !objects.empty()) {
            objects.back().hasCode = objects.back().hasCode || std::stoi(match[1].str()) >= 0;
        }
    }
    return objects;
}

// Objects placed in some room, and the ancestors whose events those instances run.
std::set<std::string> Reached(const std::string& dump, const std::vector<DumpedObject>& objects) {
    std::set<std::string> reached;
    static const std::regex instance("instance \\d+ object (\\d+) at");
    const size_t rooms = dump.find("\nROOM ");
    for (std::sregex_iterator it(dump.begin() + static_cast<long>(rooms), dump.end(), instance), end; it != end; ++it) {
        for (int o = std::stoi((*it)[1].str()), depth = 0; o >= 0 && depth < 64; ++depth) {
            reached.insert(objects.at(static_cast<size_t>(o)).name);
            o = objects.at(static_cast<size_t>(o)).parent;
        }
    }
    return reached;
}

TEST(SecondPlacement, EveryObjectWithCodeIsPlacedCreatedOrListedWithItsReason) {
    const std::string shipped = Dump("second.win"), debug = Dump("second_debug.win");
    const std::vector<DumpedObject> objects = Objects(shipped);
    ASSERT_EQ(objects.size(), 161u);
    std::set<std::string> reached = Reached(shipped, objects);
    const std::set<std::string> debugReached = Reached(debug, objects);
    reached.insert(debugReached.begin(), debugReached.end());

    std::set<std::string> explained;
    for (const Created& created : kCreated) {
        // The named source creates the object by its index constant.
        const std::string source =
            ReadText(std::filesystem::path(RUNNER_SOURCE_DIR) / "games" / "second" / created.source);
        EXPECT_NE(source.find(std::string("obj::") + created.object), std::string::npos)
            << created.source << " does not name " << created.object;
        explained.insert(created.object);
    }
    for (const Unplaced& unplaced : kUnplaced) {
        EXPECT_GT(std::string(unplaced.reason).size(), 20u) << unplaced.object << " needs its reason";
        EXPECT_EQ(reached.count(unplaced.object), 0u)
            << unplaced.object << " is listed as unplaced but stands in a room";
        explained.insert(unplaced.object);
    }
    EXPECT_LE(kUnplaced.size(), 5u) << "a handful at most";

    std::vector<std::string> unreached;
    for (const DumpedObject& object : objects) {
        if (object.hasCode && !reached.count(object.name) && !explained.count(object.name))
            unreached.push_back(object.name);
    }
    std::string list;
    for (const std::string& name : unreached) list += " " + name;
    EXPECT_TRUE(unreached.empty()) << unreached.size() << " objects with code that nothing reaches:" << list;
}

}  // namespace
