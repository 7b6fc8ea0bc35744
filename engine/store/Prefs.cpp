/*
 * Forwards each static call to whichever store is current at that moment, looked up anew through
 * Store(), so a swap by SetStore takes effect on the next call and carries no values from one
 * store to the other.
 */
#include "engine/store/Prefs.h"

#include "engine/store/KeyValueStore.h"

#include <memory>
#include <utility>

namespace engine {

namespace {
KeyValueStore* installedStore = nullptr;

KeyValueStore& StandInStore() {
    // Built on the first call that finds no store installed and kept until the process exits, so
    // its values are there again once an installed store is removed.
    static const std::unique_ptr<KeyValueStore> store = KeyValueStore::InMemory();
    return *store;
}
}  // namespace

bool Prefs::HasKey(std::string_view key) { return Store().HasKey(key); }

std::string Prefs::GetString(std::string_view key, std::string_view defaultValue) {
    return Store().GetString(key, defaultValue);
}

void Prefs::SetString(std::string_view key, std::string_view value) { Store().SetString(key, value); }

void Prefs::SetMovedString(std::string_view key, std::string&& value) { Store().SetMovedString(key, std::move(value)); }

void Prefs::DeleteKey(std::string_view key) { Store().DeleteKey(key); }

void Prefs::DeleteAll() { Store().DeleteAll(); }

bool Prefs::Flush() { return Store().Flush(); }

std::uint64_t Prefs::ValueStamp(std::string_view key) { return Store().ValueStamp(key); }

void Prefs::SetStore(KeyValueStore* store) { installedStore = store; }

KeyValueStore& Prefs::Store() { return installedStore ? *installedStore : StandInStore(); }

}  // namespace engine
