/*
 * Runs other programs through posix_spawnp in two ways: started and left to the caller, who polls
 * the returned id, or run to the end while their standard output is read through a pipe. The
 * second way blocks the calling thread until the pipe closes and the child is reaped, and
 * registers the child with the stop-signal code meanwhile. A process started the first way stays a
 * zombie after its end until a poll reaps it.
 */
#include "host/process/HostProcess.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>

#include "host/process/StopSignals.h"

#include <cerrno>
#include <cstring>

extern char** environ;

int64_t HostProcess_Start(const std::string& program, const std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    pid_t pid = 0;
    const int error = posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return error == 0 ? static_cast<int64_t>(pid) : -1;
}

bool HostProcess_HasEnded(int64_t process) {
    while (true) {
        const pid_t done = waitpid(static_cast<pid_t>(process), nullptr, WNOHANG);
        if (done < 0 && errno == EINTR) continue;
        // With WNOHANG, 0 means still running; the process id means reaped just now, and -1 (no
        // such child) counts as ended too, so a polling loop cannot hang on it.
        return done != 0;
    }
}

bool HostProcess_IsExecutableFile(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(path.c_str(), X_OK) == 0;
}

int HostProcess_RunCapture(const std::string& program, const std::vector<std::string>& arguments, std::string& output,
                           size_t maxOutput) {
    output.clear();
    int pipeEnds[2];
    if (pipe2(pipeEnds, O_CLOEXEC) != 0) return -1;
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 1);
    // The actions run in the order they were added: closing from 3 upwards before the dup2 would
    // normally take the pipe's write end away first.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    // A stop signal that ends this program while it waits ends the child too.
    HostStop_EndOnSignals(0);
    pid_t pid = 0;
    const int error = posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // While this process holds a write end of its own, the read loop below would never see the end
    // of the output.
    close(pipeEnds[1]);
    if (error == 0) HostStop_WatchChild(pid, false);
    if (error != 0) {
        close(pipeEnds[0]);
        return -1;
    }
    char buffer[4096];
    while (true) {
        const ssize_t n = read(pipeEnds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        // Reading goes on after the limit so that the child does not block on a full pipe. With
        // maxOutput 10, 8 bytes kept and 5 read, room is 2; from then on it is 0 and the rest is
        // dropped.
        const size_t room = maxOutput - std::min(maxOutput, output.size());
        output.append(buffer, std::min(room, static_cast<size_t>(n)));
    }
    close(pipeEnds[0]);
    int status = 0;
    pid_t waited;
    while ((waited = waitpid(pid, &status, 0)) < 0 && errno == EINTR) {}
    HostStop_ForgetChild(pid);
    if (waited < 0) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
