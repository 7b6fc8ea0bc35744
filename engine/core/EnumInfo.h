#pragma once

#include <concepts>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace engine {

// Names of an enumeration's values, for saved records (map keys are enumerator names), scene
// files and diagnostics.
class EnumInfo {
public:
    struct Entry {
        std::string name;
        std::int32_t value;
    };

    // Builds the table from the text of an enumerator list, "A, B, C" (values 0, 1, 2...).
    static EnumInfo FromList(std::string_view typeName, std::string_view list);

    std::string_view TypeName() const { return _typeName; }
    const std::vector<Entry>& Entries() const { return _entries; }
    // Name of a value, or none for a value that has no enumerator.
    const std::string* NameOf(std::int32_t value) const;
    std::optional<std::int32_t> ValueOf(std::string_view name) const;

private:
    std::string _typeName;
    std::vector<Entry> _entries;
};

// Declares a 32-bit enumeration whose values run 0, 1, 2... in the order given, together with
// its name table (found by DescribeEnum through argument-dependent lookup).
#define ENGINE_ENUM(Name, ...)                                                          \
    enum class Name : std::int32_t { __VA_ARGS__ };                                     \
    inline const ::engine::EnumInfo& DescribeEnum(Name) {                               \
        static const ::engine::EnumInfo info = ::engine::EnumInfo::FromList(#Name, #__VA_ARGS__); \
        return info;                                                                    \
    }

template <class E>
concept DescribedEnum = std::is_enum_v<E> && requires(E e) {
    { DescribeEnum(e) } -> std::same_as<const EnumInfo&>;
};

// Enumerator name of a value ("MenLang"), or the number when it has none.
template <DescribedEnum E>
std::string EnumName(E value) {
    const auto* name = DescribeEnum(E{}).NameOf(static_cast<std::int32_t>(value));
    return name ? *name : std::to_string(static_cast<std::int32_t>(value));
}

template <DescribedEnum E>
std::optional<E> ParseEnum(std::string_view name) {
    auto v = DescribeEnum(E{}).ValueOf(name);
    if (!v) return std::nullopt;
    return static_cast<E>(*v);
}

// All values of an enumeration in declaration order.
template <DescribedEnum E>
std::vector<E> EnumValues() {
    std::vector<E> out;
    for (const auto& entry : DescribeEnum(E{}).Entries()) out.push_back(static_cast<E>(entry.value));
    return out;
}

}  // namespace engine
