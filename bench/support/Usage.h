#pragma once
// Every benchmark answers -h and --help with its usage before it measures anything.

#include <cstdio>
#include <cstring>

namespace bench {

// True, with the usage and a pointer to the figures' descriptions printed on standard output, when
// an argument asks for help; the benchmark then ends with exit code 0.
inline bool HelpAsked(int argc, char** argv, const char* usage) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-h") == 0 || std::strcmp(argv[i], "--help") == 0) {
            std::printf("usage: %s\nPrints its figures; bench/README.md says what each one measures.\n", usage);
            return true;
        }
    }
    return false;
}

}  // namespace bench
