/*
 * Carries described fields from one object to another through a flat list of entries in memory.
 * The first visitor appends entries as the source's description calls it; the second walks the
 * same list with a cursor, checking the kind, and for payloads the stored type, before it writes.
 * Field names are ignored, so only the order of calls links the two sides. The list lives in the
 * first visitor, which must therefore outlast the second.
 */
#include "engine/core/FieldCopy.h"

#include <memory>
#include <variant>
#include <vector>

// Copying runs the source's field description once, recording each value, then runs the
// target's description and hands the recorded values over in the same order. Both sides are
// the same class, so the two walks line up; list and map sizes travel with the record so the
// target resizes before its elements are visited.
//
// Values are recorded by value, not by address: a description may hand over a temporary (an
// enum as a local integer, a list rebuilt for the occasion) that is gone by the time the
// target is filled.

namespace engine {

namespace {

// Tells apart entries whose payloads share a type: a plain 32-bit field, an enum and an enum map
// key all hold an int32_t.
enum class Kind {
    Value, Enum, Ref, Asset, StructBegin, StructEnd, ListBegin, ListEnd, MapBegin, MapEnd, KeyEnum, KeyString, Nullable
};

using Payload = std::variant<std::monostate, bool, std::int32_t, std::int64_t, float, double, std::string, Vector2,
                             Vector3, Vector4, Quaternion, Color, RefBase, std::shared_ptr<Asset>>;

// Markers such as StructBegin carry monostate. A list of two floats becomes ListBegin with size 2,
// two Value entries and ListEnd.
struct Entry {
    Kind kind;
    Payload value;
    std::size_t size = 0;  // list/map sizes, nullable presence
};

// IsReading is false, so the Visit templates do not resize, reset or deduplicate the source while
// it is being recorded.
class Recorder final : public FieldVisitor {
public:
    std::vector<Entry> entries;
    bool IsReading() const override { return false; }
    void Value(std::string_view, bool& v) override { Add(Kind::Value, v); }
    void Value(std::string_view, std::int32_t& v) override { Add(Kind::Value, v); }
    void Value(std::string_view, std::int64_t& v) override { Add(Kind::Value, v); }
    void Value(std::string_view, float& v) override { Add(Kind::Value, v); }
    void Value(std::string_view, double& v) override { Add(Kind::Value, v); }
    void Value(std::string_view, std::string& v) override { Add(Kind::Value, v); }
    void Value(std::string_view, Vector2& v) override { Add(Kind::Value, v); }
    void Value(std::string_view, Vector3& v) override { Add(Kind::Value, v); }
    void Value(std::string_view, Vector4& v) override { Add(Kind::Value, v); }
    void Value(std::string_view, Quaternion& v) override { Add(Kind::Value, v); }
    void Value(std::string_view, Color& v) override { Add(Kind::Value, v); }
    void Enum(std::string_view, std::int32_t& v, const EnumInfo&) override { Add(Kind::Enum, v); }
    // Stored as the untyped base, so one payload type serves references to any class; the type
    // information is not needed again.
    void Reference(std::string_view, RefBase& v, const RefTypeInfo&) override { Add(Kind::Ref, v); }
    void AssetReference(std::string_view, AssetRefBase& v, const AssetTypeInfo&) override {
        // The recorded shared pointer shares ownership, which keeps the asset alive until the
        // recording is gone.
        Add(Kind::Asset, v.GetAsset());
    }
    bool BeginStruct(std::string_view) override {
        Add(Kind::StructBegin, std::monostate{});
        return true;
    }
    void EndStruct() override { Add(Kind::StructEnd, std::monostate{}); }
    bool BeginList(std::string_view, std::size_t& size) override {
        entries.push_back({Kind::ListBegin, std::monostate{}, size});
        return true;
    }
    void EndList() override { Add(Kind::ListEnd, std::monostate{}); }
    bool BeginMap(std::string_view, std::size_t& size) override {
        entries.push_back({Kind::MapBegin, std::monostate{}, size});
        return true;
    }
    void MapKey(std::int32_t& key, const EnumInfo&) override { Add(Kind::KeyEnum, key); }
    void MapKey(std::string& key) override { Add(Kind::KeyString, key); }
    void EndMap() override { Add(Kind::MapEnd, std::monostate{}); }
    bool BeginNullable(std::string_view, bool& present) override {
        // No end marker exists for this kind. An empty optional leaves just this entry with size
        // 0; a held float leaves size 1 followed by its Value entry.
        entries.push_back({Kind::Nullable, std::monostate{}, present ? 1u : 0u});
        return true;
    }

private:
    template <class T>
    void Add(Kind kind, const T& value) {
        // T is deduced from the field, so the variant holds exactly the field's type, which the
        // lookup in Take depends on.
        entries.push_back({kind, Payload(value), 0});
    }
};

// IsReading is true, which makes the Visit templates resize lists and maps and create or clear
// optionals to match the recording. Each override must consume the same kind its counterpart in
// Recorder added.
class Applier final : public FieldVisitor {
public:
    Applier(const std::vector<Entry>& entries, const RefRemap& remap) : _entries(entries), _remap(remap) {}
    bool IsReading() const override { return true; }
    void Value(std::string_view, bool& v) override { Take(v, Kind::Value); }
    void Value(std::string_view, std::int32_t& v) override { Take(v, Kind::Value); }
    void Value(std::string_view, std::int64_t& v) override { Take(v, Kind::Value); }
    void Value(std::string_view, float& v) override { Take(v, Kind::Value); }
    void Value(std::string_view, double& v) override { Take(v, Kind::Value); }
    void Value(std::string_view, std::string& v) override { Take(v, Kind::Value); }
    void Value(std::string_view, Vector2& v) override { Take(v, Kind::Value); }
    void Value(std::string_view, Vector3& v) override { Take(v, Kind::Value); }
    void Value(std::string_view, Vector4& v) override { Take(v, Kind::Value); }
    void Value(std::string_view, Quaternion& v) override { Take(v, Kind::Value); }
    void Value(std::string_view, Color& v) override { Take(v, Kind::Value); }
    void Enum(std::string_view, std::int32_t& v, const EnumInfo&) override { Take(v, Kind::Enum); }
    void Reference(std::string_view, RefBase& v, const RefTypeInfo&) override {
        // Taken into a local first, so the target's reference is written once, with the remapped
        // object.
        RefBase source;
        Take(source, Kind::Ref);
        const Object* target = source.GetObject();
        // A null reference stays null and never reaches remap. With an empty remap, the copy
        // points at the same object as the source.
        v.Set(_remap && target ? _remap(target) : target);
    }
    void AssetReference(std::string_view, AssetRefBase& v, const AssetTypeInfo&) override {
        std::shared_ptr<Asset> asset;
        Take(asset, Kind::Asset);
        v.SetAsset(std::move(asset));
    }
    bool BeginStruct(std::string_view) override {
        Next(Kind::StructBegin);
        return true;
    }
    void EndStruct() override { Next(Kind::StructEnd); }
    bool BeginList(std::string_view, std::size_t& size) override {
        // Handing the recorded size back through the parameter makes Visit resize the target, so
        // it asks for exactly as many elements as were recorded.
        size = Next(Kind::ListBegin).size;
        return true;
    }
    void EndList() override { Next(Kind::ListEnd); }
    bool BeginMap(std::string_view, std::size_t& size) override {
        size = Next(Kind::MapBegin).size;
        return true;
    }
    void MapKey(std::int32_t& key, const EnumInfo&) override { Take(key, Kind::KeyEnum); }
    void MapKey(std::string& key) override { Take(key, Kind::KeyString); }
    void EndMap() override { Next(Kind::MapEnd); }
    bool BeginNullable(std::string_view, bool& present) override {
        // When this gives false, Visit clears the target's optional and asks for no value,
        // matching the recording, which has none there.
        present = Next(Kind::Nullable).size != 0;
        return true;
    }

private:
    // Nothing is rolled back: fields written before the mismatch keep their new values.
    [[noreturn]] static void Mismatch() { throw FieldError("field copy: the two field descriptions do not line up"); }
    const Entry& Next(Kind kind) {
        // The bounds test comes first, so a target that asks for more than was recorded ends in
        // the exception and not in a read past the end.
        if (_index >= _entries.size() || _entries[_index].kind != kind) Mismatch();
        // The reference stays valid after the cursor moves on, because the list no longer changes
        // during the target's walk.
        return _entries[_index++];
    }
    template <class T>
    void Take(T& v, Kind kind) {
        // The kind alone is not enough: an int32_t and an int64_t field are both Kind::Value, and
        // get_if returns null when the recorded type differs from the one asked for.
        const T* value = std::get_if<T>(&Next(kind).value);
        if (!value) Mismatch();
        v = *value;
    }

    // Both members are references, so the recording and the remap function must outlive this
    // visitor.
    const std::vector<Entry>& _entries;
    const RefRemap& _remap;
    std::size_t _index = 0;
};

}  // namespace

void CopyDescribedFields(const std::function<void(FieldVisitor&)>& visitSource,
                         const std::function<void(FieldVisitor&)>& visitTarget, const RefRemap& remap) {
    Recorder recorder;
    // The source is recorded completely before the target is touched, so an exception thrown
    // during this walk leaves the target as it was.
    visitSource(recorder);
    Applier applier(recorder.entries, remap);
    visitTarget(applier);
}

}  // namespace engine
