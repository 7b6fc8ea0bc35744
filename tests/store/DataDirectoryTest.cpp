/*
 * Checks how the data directory is chosen from XDG_DATA_HOME and HOME, and how the prefs file name
 * is joined to a directory. ScopedEnvironment sets both variables around each lookup and puts the
 * old values back, so the cases don't affect each other or later tests.
 */
#include "engine/store/DataDirectory.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

namespace {

// Sets (or unsets, for nullopt) an environment variable for one scope.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, std::optional<std::string> value) : _name(name) {
        // Copied before the change, since setenv may invalidate the pointer getenv returned.
        if (const char* old = std::getenv(name)) _old = old;
        if (value) {
            ::setenv(name, value->c_str(), 1);
        } else {
            ::unsetenv(name);
        }
    }
    ~ScopedEnvironment() {
        if (_old) {
            ::setenv(_name, _old->c_str(), 1);
        } else {
            ::unsetenv(_name);
        }
    }
    // A copy would restore the variable a second time, at the wrong moment.
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    // Not copied, so the name must outlive the object; the tests pass literals.
    const char* _name;
    std::optional<std::string> _old;
};

// nullopt leaves a variable unset, while "" sets it to an empty value.
struct DataDirectoryCase {
    std::optional<std::string> xdgDataHome;
    std::optional<std::string> home;
    std::string expected;
};

TEST(DataDirectoryTest, FollowsXdgDataHomeWhenAbsoluteElseHome) {
    const DataDirectoryCase cases[] = {
        {"/xdg/data", "/home/pip", "/xdg/data/leafyard"},
        {"/xdg/data/", "/home/pip", "/xdg/data/leafyard"},
        {std::nullopt, "/home/pip", "/home/pip/.local/share/leafyard"},
        {"", "/home/pip", "/home/pip/.local/share/leafyard"},
        // A relative XDG_DATA_HOME is invalid by the XDG rules and ignored.
        {"relative/data", "/home/pip", "/home/pip/.local/share/leafyard"},
        {std::nullopt, "/home/pip/", "/home/pip/.local/share/leafyard"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("XDG_DATA_HOME=" + c.xdgDataHome.value_or("(unset)") + " HOME=" + c.home.value_or("(unset)"));
        ScopedEnvironment xdg("XDG_DATA_HOME", c.xdgDataHome);
        ScopedEnvironment home("HOME", c.home);
        EXPECT_EQ(engine::DefaultDataDirectory(), c.expected);
    }
}

TEST(DataDirectoryTest, WithoutHomeFallsBackToTheUserDatabase) {
    ScopedEnvironment xdg("XDG_DATA_HOME", std::nullopt);
    ScopedEnvironment home("HOME", std::nullopt);
    const std::string dir = engine::DefaultDataDirectory();
    // The home found here depends on the machine, so only the end of the path is checked.
    EXPECT_TRUE(dir.ends_with("/.local/share/leafyard")) << dir;
}

TEST(DataDirectoryTest, PrefsFileSitsInTheDataDirectory) {
    EXPECT_EQ(engine::PrefsFilePath("/home/pip/.local/share/leafyard"), "/home/pip/.local/share/leafyard/leafyard.sqlite3");
    // A trailing slash must not be doubled, and the relative "saves" below stays relative.
    EXPECT_EQ(engine::PrefsFilePath("/data/"), "/data/leafyard.sqlite3");
    EXPECT_EQ(engine::PrefsFilePath("saves"), "saves/leafyard.sqlite3");
}

}  // namespace
