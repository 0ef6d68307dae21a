#include "Files/Runner/Functions.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "Files/Code/Code_Function.h"

namespace {

// Each group adds its names once; the only names entered twice are the background built-ins that are
// registered with two argument counts. A group that also registers a neighbour's names (as the File group
// once did with the JSON and CSV built-ins) would show up here.
TEST(BuiltinGroups, EveryNameIsRegisteredOnceExceptTheTwoCountBackgroundBuiltins) {
    Function_FreeAll();
    Function_RegisterAll();
    std::map<std::string, int> counts;
    for (int32_t i = 0; i < Function_Count(); ++i) counts[Function_Record(i)->name]++;

    const std::set<std::string> twice = {"background_add",
                                         "background_create_color",
                                         "background_create_colour",
                                         "background_create_from_screen",
                                         "background_create_from_surface",
                                         "background_create_gradient",
                                         "background_replace"};
    for (const auto& [name, count] : counts) {
        EXPECT_EQ(count, twice.count(name) ? 2 : 1) << name;
    }
    EXPECT_GT(counts.size(), 1000u);
    Function_FreeAll();
}

}  // namespace
