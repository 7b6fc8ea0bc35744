/*
 * Splits enumerator text at commas into a table of names and values, then answers lookups both
 * ways by linear search.
 */
#include "engine/core/EnumInfo.h"

#include <cctype>

namespace engine {

namespace {
// Returns a view into the caller's text, not a copy. The casts matter because isspace is undefined
// for negative char values.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}
}  // namespace

EnumInfo EnumInfo::FromList(std::string_view typeName, std::string_view list) {
    EnumInfo info;
    info._typeName = std::string(typeName);
    std::int32_t next = 0;
    while (!list.empty()) {
        const auto comma = list.find(',');
        // Without a comma, find gives npos and substr takes the whole rest.
        std::string_view item = Trim(list.substr(0, comma));
        list = comma == std::string_view::npos ? std::string_view{} : list.substr(comma + 1);
        // Skipped before next advances, so a trailing comma uses up no value: "A, B," gives A 0
        // and B 1.
        if (item.empty()) continue;
        info._entries.push_back({std::string(item), next++});
    }
    return info;
}

const std::string* EnumInfo::NameOf(std::int32_t value) const {
    for (const auto& e : _entries) {
        if (e.value == value) return &e.name;
    }
    return nullptr;
}

std::optional<std::int32_t> EnumInfo::ValueOf(std::string_view name) const {
    for (const auto& e : _entries) {
        if (e.name == name) return e.value;
    }
    return std::nullopt;
}

}  // namespace engine
