#pragma once
// The instance counts a benchmark of the object bookkeeping runs at.

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace bench {

// Its arguments, each a count of 2 to 1,000,000; with none, 1,000, 10,000 and 50,000. Empty, after
// the usage line, when an argument is no such count.
inline std::vector<int> InstanceCounts(int argc, char** argv) {
    std::vector<int> counts;
    for (int i = 1; i < argc; ++i) {
        const long count = std::strtol(argv[i], nullptr, 10);
        if (count < 2 || count > 1000000) {
            std::fprintf(stderr, "usage: %s [INSTANCES...] (each 2 to 1000000)\n", argv[0]);
            return {};
        }
        counts.push_back(int(count));
    }
    if (counts.empty()) counts = {1000, 10000, 50000};
    return counts;
}

}  // namespace bench
