#include "engine/store/DataDirectory.h"

#include <cstdlib>
#include <pwd.h>
#include <string_view>
#include <unistd.h>

// The XDG base directory rules: a relative XDG_DATA_HOME is invalid and must be ignored. HOME
// can be missing under some service managers; the password database answers then, and the
// current folder is the last resort.

namespace engine {

namespace {
constexpr std::string_view AppFolder = "leafyard";
constexpr std::string_view PrefsFileName = "leafyard.sqlite3";

// "/a/b/" and "/a/b" name the same folder; keeps "/" itself.
std::string WithoutTrailingSlashes(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

std::string JoinPath(const std::string& folder, std::string_view name) {
    if (folder.empty()) return std::string(name);
    std::string path = WithoutTrailingSlashes(folder);
    if (path.back() != '/') path += '/';
    path += name;
    return path;
}

std::string HomeDirectory() {
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    if (const passwd* user = ::getpwuid(::getuid()); user && user->pw_dir && *user->pw_dir) return user->pw_dir;
    return ".";
}
}  // namespace

std::string DefaultDataDirectory() {
    if (const char* dataHome = std::getenv("XDG_DATA_HOME"); dataHome && dataHome[0] == '/') {
        return JoinPath(dataHome, AppFolder);
    }
    return JoinPath(JoinPath(HomeDirectory(), ".local/share"), AppFolder);
}

std::string PrefsFilePath(const std::string& dataDir) { return JoinPath(dataDir, PrefsFileName); }

}  // namespace engine
