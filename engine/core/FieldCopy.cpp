#include "engine/core/FieldCopy.h"

#include <variant>
#include <vector>

// Copying runs the source's field description once, recording where each value lives, then
// runs the target's description and takes the recorded values in the same order. Both sides
// are the same class, so the two walks line up; list and map sizes travel with the record so
// the target resizes before its elements are visited.

namespace engine {

namespace {

enum class Kind {
    Bool, Int32, Int64, Float, Double, String, Vec2, Vec3, Vec4, Quat, Color, Enum, Ref, Asset,
    StructBegin, StructEnd, ListBegin, ListEnd, MapBegin, MapEnd, KeyEnum, KeyString, Nullable
};

struct Entry {
    Kind kind;
    const void* source = nullptr;
    std::size_t size = 0;         // list/map sizes, nullable presence
    std::int32_t enumValue = 0;   // enum fields and keys, held by value (see Recorder::Enum)
};

class Recorder final : public FieldVisitor {
public:
    std::vector<Entry> entries;
    bool IsReading() const override { return false; }
    void Value(std::string_view, bool& v) override { Add(Kind::Bool, &v); }
    void Value(std::string_view, std::int32_t& v) override { Add(Kind::Int32, &v); }
    void Value(std::string_view, std::int64_t& v) override { Add(Kind::Int64, &v); }
    void Value(std::string_view, float& v) override { Add(Kind::Float, &v); }
    void Value(std::string_view, double& v) override { Add(Kind::Double, &v); }
    void Value(std::string_view, std::string& v) override { Add(Kind::String, &v); }
    void Value(std::string_view, Vector2& v) override { Add(Kind::Vec2, &v); }
    void Value(std::string_view, Vector3& v) override { Add(Kind::Vec3, &v); }
    void Value(std::string_view, Vector4& v) override { Add(Kind::Vec4, &v); }
    void Value(std::string_view, Quaternion& v) override { Add(Kind::Quat, &v); }
    void Value(std::string_view, Color& v) override { Add(Kind::Color, &v); }
    // Visit() hands enums over as a local integer that is gone once the field is described,
    // so their values are kept here rather than their address.
    void Enum(std::string_view, std::int32_t& v, const EnumInfo&) override { AddEnum(Kind::Enum, v); }
    void Reference(std::string_view, RefBase& v, const RefTypeInfo&) override { Add(Kind::Ref, &v); }
    void AssetReference(std::string_view, AssetRefBase& v, const AssetTypeInfo&) override { Add(Kind::Asset, &v); }
    bool BeginStruct(std::string_view) override {
        Add(Kind::StructBegin, nullptr);
        return true;
    }
    void EndStruct() override { Add(Kind::StructEnd, nullptr); }
    bool BeginList(std::string_view, std::size_t& size) override {
        entries.push_back({Kind::ListBegin, nullptr, size, 0});
        return true;
    }
    void EndList() override { Add(Kind::ListEnd, nullptr); }
    bool BeginMap(std::string_view, std::size_t& size) override {
        entries.push_back({Kind::MapBegin, nullptr, size, 0});
        return true;
    }
    void MapKey(std::int32_t& key, const EnumInfo&) override { AddEnum(Kind::KeyEnum, key); }
    void MapKey(std::string& key) override { Add(Kind::KeyString, &key); }
    void EndMap() override { Add(Kind::MapEnd, nullptr); }
    bool BeginNullable(std::string_view, bool& present) override {
        entries.push_back({Kind::Nullable, nullptr, present ? 1u : 0u, 0});
        return true;
    }

private:
    void Add(Kind kind, const void* p) { entries.push_back({kind, p, 0, 0}); }
    void AddEnum(Kind kind, std::int32_t value) { entries.push_back({kind, nullptr, 0, value}); }
};

class Applier final : public FieldVisitor {
public:
    Applier(const std::vector<Entry>& entries, const RefRemap& remap) : _entries(entries), _remap(remap) {}
    bool IsReading() const override { return true; }
    void Value(std::string_view, bool& v) override { Take(v, Kind::Bool); }
    void Value(std::string_view, std::int32_t& v) override { Take(v, Kind::Int32); }
    void Value(std::string_view, std::int64_t& v) override { Take(v, Kind::Int64); }
    void Value(std::string_view, float& v) override { Take(v, Kind::Float); }
    void Value(std::string_view, double& v) override { Take(v, Kind::Double); }
    void Value(std::string_view, std::string& v) override { Take(v, Kind::String); }
    void Value(std::string_view, Vector2& v) override { Take(v, Kind::Vec2); }
    void Value(std::string_view, Vector3& v) override { Take(v, Kind::Vec3); }
    void Value(std::string_view, Vector4& v) override { Take(v, Kind::Vec4); }
    void Value(std::string_view, Quaternion& v) override { Take(v, Kind::Quat); }
    void Value(std::string_view, Color& v) override { Take(v, Kind::Color); }
    void Enum(std::string_view, std::int32_t& v, const EnumInfo&) override { v = Next(Kind::Enum).enumValue; }
    void Reference(std::string_view, RefBase& v, const RefTypeInfo&) override {
        const Entry& e = Next(Kind::Ref);
        const Object* target = static_cast<const RefBase*>(e.source)->GetObject();
        v.Set(_remap && target ? _remap(target) : target);
    }
    void AssetReference(std::string_view, AssetRefBase& v, const AssetTypeInfo&) override {
        const Entry& e = Next(Kind::Asset);
        v.SetAsset(static_cast<const AssetRefBase*>(e.source)->GetAsset());
    }
    bool BeginStruct(std::string_view) override {
        Next(Kind::StructBegin);
        return true;
    }
    void EndStruct() override { Next(Kind::StructEnd); }
    bool BeginList(std::string_view, std::size_t& size) override {
        size = Next(Kind::ListBegin).size;
        return true;
    }
    void EndList() override { Next(Kind::ListEnd); }
    bool BeginMap(std::string_view, std::size_t& size) override {
        size = Next(Kind::MapBegin).size;
        return true;
    }
    void MapKey(std::int32_t& key, const EnumInfo&) override { key = Next(Kind::KeyEnum).enumValue; }
    void MapKey(std::string& key) override { Take(key, Kind::KeyString); }
    void EndMap() override { Next(Kind::MapEnd); }
    bool BeginNullable(std::string_view, bool& present) override {
        present = Next(Kind::Nullable).size != 0;
        return true;
    }

private:
    const Entry& Next(Kind kind) {
        if (_index >= _entries.size() || _entries[_index].kind != kind) {
            throw FieldError("field copy: the two field descriptions do not line up");
        }
        return _entries[_index++];
    }
    template <class T>
    void Take(T& v, Kind kind) {
        v = *static_cast<const T*>(Next(kind).source);
    }

    const std::vector<Entry>& _entries;
    const RefRemap& _remap;
    std::size_t _index = 0;
};

}  // namespace

void CopyDescribedFields(const std::function<void(FieldVisitor&)>& visitSource,
                         const std::function<void(FieldVisitor&)>& visitTarget, const RefRemap& remap) {
    Recorder recorder;
    visitSource(recorder);
    Applier applier(recorder.entries, remap);
    visitTarget(applier);
}

}  // namespace engine
