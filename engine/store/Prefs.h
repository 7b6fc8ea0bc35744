#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

class KeyValueStore;

// The game's saved values, reached from anywhere. The app installs the store it opened; until it
// does (in tests, tools), a store in memory stands in, so calls never fail for want of one.
class Prefs {
public:
    // True when `key` has a value.
    static bool HasKey(std::string_view key);
    // The value under `key`, or `defaultValue` when there is none.
    static std::string GetString(std::string_view key, std::string_view defaultValue = "");
    // Sets the value under `key` until the next Flush writes it down.
    static void SetString(std::string_view key, std::string_view value);
    // The same, taking over `value` instead of copying it.
    static void SetMovedString(std::string_view key, std::string&& value);
    // Removes `key`.
    static void DeleteKey(std::string_view key);
    // Removes every key.
    static void DeleteAll();
    // Writes every change since the last flush in one transaction; false when that failed.
    static bool Flush();
    // Changes whenever the value under `key` changes; 0 without a value (KeyValueStore::ValueStamp).
    static std::uint64_t ValueStamp(std::string_view key);

    // Installs the store calls go to (not owned; the app keeps it alive while installed and
    // installs null before destroying it). Null goes back to the stand-in store in memory.
    static void SetStore(KeyValueStore* store);
    // The store calls go to now: the installed one, or the stand-in.
    static KeyValueStore& Store();
};

}  // namespace engine
