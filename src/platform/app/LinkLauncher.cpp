/*
 * Starts `xdg-open` as a child process for each link and collects the children once they end.
 * launch() adds the id of a started process to one mutex-guarded list; reap() polls that list
 * without blocking and drops the ids that are done. Without calls to reap(), ended children would
 * stay behind as zombies.
 */
#include "platform/app/LinkLauncher.h"

#include "platform/core/Log.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace engine {

namespace {

struct Children {
    std::mutex mutex;
    std::vector<pid_t> running;
};

Children& children() {
    static Children c;
    return c;
}

} // namespace

bool LinkLauncher::launch(const std::string& url, const std::string& shownUrl) {
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
    // The opener gets no input and none of the game's open files (the settings database, the log).
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
    sigset_t none;
    sigset_t defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    // Ignored signals and the signal mask pass through exec, so whatever the game set would
    // otherwise reach the opener. Both attributes take effect only through the flags set below.
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGCHLD);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    std::string program = "xdg-open";
    std::string argument = url;
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t pid = 0;
    // posix_spawnp returns the error number rather than setting errno, so `result` is what is
    // tested and printed.
    const int result = posix_spawnp(&pid, program.c_str(), &actions, &attributes, argv, environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);

    if (result == ENOENT) {
        Log::warning("cannot open link " + shownUrl + ": xdg-open is not installed");
        return false;
    }
    if (result != 0) {
        Log::warning("cannot open link " + shownUrl + ": xdg-open could not be started (" +
                     std::strerror(result) + ")");
        return false;
    }
    Children& c = children();
    std::lock_guard lock(c.mutex);
    c.running.push_back(pid);
    return true;
}

size_t LinkLauncher::reap() {
    Children& c = children();
    std::lock_guard lock(c.mutex);
    // Waiting on the listed ids one by one, not on any child, leaves the program's other children
    // alone.
    std::erase_if(c.running, [](pid_t pid) {
        int status = 0;
        // 0: still running. -1 (ECHILD): already collected elsewhere, nothing left to wait for.
        return waitpid(pid, &status, WNOHANG) != 0;
    });
    return c.running.size();
}

} // namespace engine
