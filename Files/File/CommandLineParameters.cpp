/*
 * Keeps one list for the whole process, built on the first call.
 */
#include "Files/File/CommandLineParameters.h"

std::vector<std::string>& CommandLine_Parameters() {
    static std::vector<std::string> parameters;
    return parameters;
}
