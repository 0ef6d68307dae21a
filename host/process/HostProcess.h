#pragma once
// Starting other programs on the host. Never through a shell: the program gets an argument array,
// is looked up on the search path when its name has no slash, runs in the current folder with
// the current environment, and inherits no descriptor but the standard three.

#include <cstdint>
#include <string>
#include <vector>

// The started process, or -1 when it could not be started.
int64_t HostProcess_Start(const std::string& program, const std::vector<std::string>& arguments);
// True once the process has ended (it is then reaped; asking again is an error and also true).
bool HostProcess_HasEnded(int64_t process);
// True when the path names a regular file that the process may execute.
bool HostProcess_IsExecutableFile(const std::string& path);
// Runs the program to its end and collects what it writes on standard output (at most maxOutput
// bytes are kept). The exit code, or -1 when it could not be started or did not end normally.
int HostProcess_RunCapture(const std::string& program, const std::vector<std::string>& arguments, std::string& output,
                           size_t maxOutput = 1 << 20);
