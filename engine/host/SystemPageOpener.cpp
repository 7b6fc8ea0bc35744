#include "engine/host/SystemPageOpener.h"

#include "engine/app/Application.h"
#include "engine/core/Log.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string_view>

extern char** environ;

// The opener is started and left running: xdg-open may wait for the browser it starts, and
// the game must not stall on that. Finished openers are collected whenever another page is
// opened and when this object goes; one that outlives the game is adopted by init.

namespace engine {

namespace {

std::optional<std::string> FindProgram(const std::string& program) {
    if (program.empty()) return std::nullopt;
    if (program.find('/') != std::string::npos) {
        if (access(program.c_str(), X_OK) == 0) return program;
        return std::nullopt;
    }
    const char* path = std::getenv("PATH");
    std::string_view rest = path ? path : "/usr/local/bin:/usr/bin:/bin";
    while (true) {
        const std::size_t colon = rest.find(':');
        std::string_view dir = rest.substr(0, colon);
        if (dir.empty()) dir = ".";
        std::string candidate(dir);
        candidate += '/';
        candidate += program;
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
        if (colon == std::string_view::npos) return std::nullopt;
        rest.remove_prefix(colon + 1);
    }
}

}  // namespace

SystemPageOpener::SystemPageOpener(std::string program) : _program(std::move(program)) {}

SystemPageOpener::~SystemPageOpener() { Reap(); }

bool SystemPageOpener::Open(const std::string& path) {
    Reap();
    if (Application::IsHeadless()) {
        Log::Info("Running headless; page not opened: " + path);
        return false;
    }
    const std::optional<std::string> program = FindProgram(_program);
    if (!program) {
        Log::Warning("No page opener '" + _program + "' found; page not opened: " + path);
        return false;
    }

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, STDERR_FILENO, STDOUT_FILENO);
    // posix_spawn takes non-const strings for historical reasons; it does not write to them.
    std::string arg0 = _program;
    std::string arg1 = path;
    char* argv[] = {arg0.data(), arg1.data(), nullptr};
    pid_t pid = 0;
    const int error = posix_spawn(&pid, program->c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) {
        Log::Warning("Page opener '" + *program + "' could not be started (error " + std::to_string(error) +
                     "); page not opened: " + path);
        return false;
    }
    _children.push_back(static_cast<int>(pid));
    Log::Info("Opening page " + path);
    return true;
}

std::size_t SystemPageOpener::RunningCount() {
    Reap();
    return _children.size();
}

void SystemPageOpener::Reap() {
    std::erase_if(_children, [](int pid) {
        int status = 0;
        const pid_t done = waitpid(static_cast<pid_t>(pid), &status, WNOHANG);
        return done != 0;  // finished, or not ours to wait for any more
    });
}

}  // namespace engine
