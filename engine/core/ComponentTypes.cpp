/*
 * Keeps one program-wide table from type name to factory and frame steps, which Add fills and the
 * lookups read.
 */
#include "engine/core/ComponentTypes.h"

#include "engine/core/Log.h"

#include <algorithm>
#include <map>

namespace engine {

namespace {
std::map<std::string, ComponentTypes::TypeEntry, std::less<>>& Table() {
    // Built on the first call, so registration works even during static initialisation;
    // std::less<> lets Find search by string_view without building a string.
    static std::map<std::string, ComponentTypes::TypeEntry, std::less<>> table;
    return table;
}
}  // namespace

void ComponentTypes::Add(TypeEntry entry) {
    auto& table = Table();
    if (auto it = table.find(entry.name); it != table.end()) {
        // Registering the same class again is harmless; two classes under one name are not.
        if (it->second.create != entry.create) {
            Log::Warning("Two component classes are registered as " + entry.name + "; the later one wins");
        }
    }
    // The key needs its own copy, because entry is moved into the table, name included.
    std::string name = entry.name;
    table.insert_or_assign(std::move(name), std::move(entry));
}

const ComponentTypes::TypeEntry* ComponentTypes::Find(std::string_view name) {
    auto& table = Table();
    auto it = table.find(name);
    return it == table.end() ? nullptr : &it->second;
}

std::vector<std::string> ComponentTypes::Names() {
    std::vector<std::string> names;
    // Map order, so the names come out sorted.
    for (const auto& [name, entry] : Table()) names.push_back(name);
    return names;
}

}  // namespace engine
