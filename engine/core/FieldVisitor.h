#pragma once

// Components, configuration assets and saved records describe their fields once, in a
// VisitFields(FieldVisitor&) method; that one description loads scenes and assets, writes
// them (the authoring tools), copies components when a template is instanced, reads and
// writes saved records and feeds debug dumps.
//
//     void VisitFields(FieldVisitor& v) override {
//         Visit(v, "poolSize", poolSize);
//         Visit(v, "audioEffectPrefab", audioEffectPrefab);
//     }
//
// Readers pull each named field from their source and leave a field that is absent there
// untouched, so constructor values stay as defaults and members may come in any order.

#include "engine/core/Asset.h"
#include "engine/core/EnumInfo.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/OrderedMap.h"

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace engine {

class GameObject;
class Component;
class Transform;

// What the visitor needs to know about the target type of a safe reference.
struct RefTypeInfo {
    enum class Kind { GameObject, Transform, Component };
    Kind kind;
    std::string_view typeName;
    // For component references: the first component of the type on an object, or none.
    Component* (*findOn)(GameObject&);
    // True when the object is of the referenced type.
    bool (*accepts)(const Object*);
};

// Thrown by readers for a value of the wrong kind, an unknown enumerator name and the like.
struct FieldError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class FieldVisitor {
public:
    virtual ~FieldVisitor() = default;

    // True for visitors that change the fields they visit (readers, the template copier).
    virtual bool IsReading() const = 0;

    virtual void Value(std::string_view name, bool& v) = 0;
    virtual void Value(std::string_view name, std::int32_t& v) = 0;
    virtual void Value(std::string_view name, std::int64_t& v) = 0;
    virtual void Value(std::string_view name, float& v) = 0;
    virtual void Value(std::string_view name, double& v) = 0;
    virtual void Value(std::string_view name, std::string& v) = 0;
    virtual void Value(std::string_view name, Vector2& v) = 0;
    virtual void Value(std::string_view name, Vector3& v) = 0;
    virtual void Value(std::string_view name, Vector4& v) = 0;
    virtual void Value(std::string_view name, Quaternion& v) = 0;
    virtual void Value(std::string_view name, Color& v) = 0;
    virtual void Enum(std::string_view name, std::int32_t& v, const EnumInfo& info) = 0;
    virtual void Reference(std::string_view name, RefBase& v, const RefTypeInfo& type) = 0;
    virtual void AssetReference(std::string_view name, AssetRefBase& v, const AssetTypeInfo& type) = 0;

    // A nested record. Returns false when the reader has nothing under this name (the record
    // is then left as it is and EndStruct is not called).
    virtual bool BeginStruct(std::string_view name) = 0;
    virtual void EndStruct() = 0;

    // A list. `size` comes in as the current element count; a reader sets it to the count it
    // holds. The caller resizes, visits each element with an empty name, then calls EndList.
    // Returns false when there is nothing under this name (EndList is then not called).
    virtual bool BeginList(std::string_view name, std::size_t& size) = 0;
    virtual void EndList() = 0;

    // A map with enumerator or string keys, in entry order. Like a list, except that before
    // each element's value the key is visited with MapKey.
    virtual bool BeginMap(std::string_view name, std::size_t& size) = 0;
    virtual void MapKey(std::int32_t& key, const EnumInfo& info) = 0;
    virtual void MapKey(std::string& key) = 0;
    virtual void EndMap() = 0;

    // A value that may be absent (null in JSON). `present` comes in as whether the field holds
    // a value; a reader sets it from its source, or leaves the field untouched and returns
    // false when there is nothing under the name. When the result is true and `present` is
    // true the caller visits the value under the same name (readers do not advance past it
    // here); when `present` is false the value is cleared.
    virtual bool BeginNullable(std::string_view name, bool& present) = 0;

    // Told of each empty (null) entry that VisitSkippingEmpty left out of list `name`, with its
    // place in the list as stored. Readers of files report it; others ignore it.
    virtual void EmptyEntrySkipped(std::string_view name, std::size_t index) {
        static_cast<void>(name);
        static_cast<void>(index);
    }
};

// ---- Visit: the one call fields are described with --------------------------------------

template <class T>
concept VisitableRecord = requires(T& t, FieldVisitor& v) { t.VisitFields(v); };

template <class T>
struct IsRef : std::false_type {};
template <class T>
struct IsRef<Ref<T>> : std::true_type {};

template <class T>
const RefTypeInfo& RefTypeOf();  // defined in GameObject.h, where the object model is complete

inline void Visit(FieldVisitor& v, std::string_view name, bool& x) { v.Value(name, x); }
inline void Visit(FieldVisitor& v, std::string_view name, std::int32_t& x) { v.Value(name, x); }
inline void Visit(FieldVisitor& v, std::string_view name, std::int64_t& x) { v.Value(name, x); }
inline void Visit(FieldVisitor& v, std::string_view name, float& x) { v.Value(name, x); }
inline void Visit(FieldVisitor& v, std::string_view name, double& x) { v.Value(name, x); }
inline void Visit(FieldVisitor& v, std::string_view name, std::string& x) { v.Value(name, x); }
inline void Visit(FieldVisitor& v, std::string_view name, Vector2& x) { v.Value(name, x); }
inline void Visit(FieldVisitor& v, std::string_view name, Vector3& x) { v.Value(name, x); }
inline void Visit(FieldVisitor& v, std::string_view name, Vector4& x) { v.Value(name, x); }
inline void Visit(FieldVisitor& v, std::string_view name, Quaternion& x) { v.Value(name, x); }
inline void Visit(FieldVisitor& v, std::string_view name, Color& x) { v.Value(name, x); }

template <DescribedEnum E>
void Visit(FieldVisitor& v, std::string_view name, E& x) {
    auto raw = static_cast<std::int32_t>(x);
    v.Enum(name, raw, DescribeEnum(E{}));
    x = static_cast<E>(raw);
}

template <class T>
void Visit(FieldVisitor& v, std::string_view name, Ref<T>& x) {
    v.Reference(name, x, RefTypeOf<T>());
}

template <class T>
void Visit(FieldVisitor& v, std::string_view name, AssetRef<T>& x) {
    v.AssetReference(name, x, AssetTypeOf<T>());
}

template <VisitableRecord T>
void Visit(FieldVisitor& v, std::string_view name, T& x) {
    if (v.BeginStruct(name)) {
        x.VisitFields(v);
        v.EndStruct();
    }
}

template <class T>
void Visit(FieldVisitor& v, std::string_view name, std::vector<T>& list) {
    static_assert(!std::is_same_v<T, bool>, "std::vector<bool> cannot be visited; use std::vector<char>");
    std::size_t size = list.size();
    if (!v.BeginList(name, size)) return;
    if (v.IsReading()) list.resize(size);
    for (auto& element : list) Visit(v, std::string_view{}, element);
    v.EndList();
}

template <class T>
void Visit(FieldVisitor& v, std::string_view name, std::optional<T>& x) {
    bool present = x.has_value();
    if (!v.BeginNullable(name, present)) return;
    if (!present) {
        if (v.IsReading()) x.reset();
        return;
    }
    if (v.IsReading() && !x) x.emplace();
    Visit(v, name, *x);
}

// A list of records whose stored form may hold empty entries (null): they are left out, and the
// visitor is told of each, instead of turning into default records that stand for a real one
// (an empty row of a table read as the row of the first enumerator, found before the real one).
template <class T>
void VisitSkippingEmpty(FieldVisitor& v, std::string_view name, std::vector<T>& list) {
    std::vector<std::optional<T>> entries(list.begin(), list.end());
    Visit(v, name, entries);
    if (!v.IsReading()) return;
    list.clear();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (entries[i]) list.push_back(std::move(*entries[i]));
        else v.EmptyEntrySkipped(name, i);
    }
}

namespace detail {
template <class K>
void VisitKey(FieldVisitor& v, K& key) {
    if constexpr (DescribedEnum<K>) {
        auto raw = static_cast<std::int32_t>(key);
        v.MapKey(raw, DescribeEnum(K{}));
        key = static_cast<K>(raw);
    } else {
        static_assert(std::is_same_v<K, std::string>, "map keys are described enums or strings");
        v.MapKey(key);
    }
}
}  // namespace detail

template <class K, class V>
void Visit(FieldVisitor& v, std::string_view name, OrderedMap<K, V>& map) {
    std::size_t size = map.Size();
    if (!v.BeginMap(name, size)) return;
    auto& entries = map.Entries();
    if (v.IsReading()) entries.resize(size);
    for (auto& entry : entries) {
        detail::VisitKey(v, entry.first);
        Visit(v, std::string_view{}, entry.second);
    }
    v.EndMap();
    if (v.IsReading()) {
        // A repeated key keeps its first place and its last value, like a dictionary filled
        // entry by entry would.
        std::vector<std::pair<K, V>> unique;
        for (auto& entry : entries) {
            auto it = std::find_if(unique.begin(), unique.end(), [&](const auto& u) { return u.first == entry.first; });
            if (it == unique.end()) unique.push_back(std::move(entry));
            else it->second = std::move(entry.second);
        }
        entries = std::move(unique);
    }
}

}  // namespace engine
