#pragma once
// The command-line parameter list that parameter_count and parameter_string read: every token of
// the command line in order, the program's path first. The shell fills it while it splits the
// command line at start.

#include <string>
#include <vector>

std::vector<std::string>& CommandLine_Parameters();
