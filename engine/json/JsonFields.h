#pragma once

// Reading and writing described fields (FieldVisitor.h) as JSON: saved records, scene files
// and configuration assets all go through these two visitors.

#include "engine/core/FieldVisitor.h"
#include "engine/json/Json.h"
#include "engine/json/JsonValue.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class EnumStyle {
    Number,  // enum fields as their numeric value (saved records)
    Name,    // enum fields as their enumerator name (scene and asset files people edit)
};

struct JsonWriteOptions {
    EnumStyle enums = EnumStyle::Number;
    // How a reference to a scene object is written; without it references are written as null.
    std::function<JsonValue(const Object* target, const RefTypeInfo& type)> encodeRef;
};

struct JsonReadOptions {
    // Resolves a reference written by a scene file; without it a non-null reference is an error.
    std::function<const Object*(const JsonValue& value, const RefTypeInfo& type)> resolveRef;
    // Called with the path of each member that no field asked for ("fields.speed"); without it
    // such members are ignored.
    std::function<void(const std::string& path)> unknownMember;
    // Called with the path of each empty list entry a record leaves out ("fields.rows[2]").
    std::function<void(const std::string& path)> emptyEntry;
};

// Builds a JSON value from described fields.
class JsonFieldWriter final : public FieldVisitor {
public:
    explicit JsonFieldWriter(JsonWriteOptions options = {});
    // The object written so far (the root is an object).
    JsonValue& Result() { return _root; }

    bool IsReading() const override { return false; }
    void Value(std::string_view name, bool& v) override;
    void Value(std::string_view name, std::int32_t& v) override;
    void Value(std::string_view name, std::int64_t& v) override;
    void Value(std::string_view name, float& v) override;
    void Value(std::string_view name, double& v) override;
    void Value(std::string_view name, std::string& v) override;
    void Value(std::string_view name, Vector2& v) override;
    void Value(std::string_view name, Vector3& v) override;
    void Value(std::string_view name, Vector4& v) override;
    void Value(std::string_view name, Quaternion& v) override;
    void Value(std::string_view name, Color& v) override;
    void Enum(std::string_view name, std::int32_t& v, const EnumInfo& info) override;
    void Reference(std::string_view name, RefBase& v, const RefTypeInfo& type) override;
    void AssetReference(std::string_view name, AssetRefBase& v, const AssetTypeInfo& type) override;
    bool BeginStruct(std::string_view name) override;
    void EndStruct() override;
    bool BeginList(std::string_view name, std::size_t& size) override;
    void EndList() override;
    bool BeginMap(std::string_view name, std::size_t& size) override;
    void MapKey(std::int32_t& key, const EnumInfo& info) override;
    void MapKey(std::string& key) override;
    void EndMap() override;
    bool BeginNullable(std::string_view name, bool& present) override;

private:
    JsonValue& Put(std::string_view name, JsonValue value);

    JsonWriteOptions _options;
    JsonValue _root = JsonValue::MakeObject();
    std::vector<JsonValue*> _stack;
    std::vector<std::string> _pendingKeys;  // per open map: key of the next value
};

// Fills described fields from a JSON object. Members may come in any order; a field without
// a member keeps its value; members no field asks for are reported through the options or
// ignored. A member of the wrong kind throws FieldError naming its path.
class JsonFieldReader final : public FieldVisitor {
public:
    JsonFieldReader(const JsonValue& root, JsonReadOptions options = {}, std::string rootPath = {});
    // Reports the root's unknown members (call after visiting).
    void Finish();

    bool IsReading() const override { return true; }
    void Value(std::string_view name, bool& v) override;
    void Value(std::string_view name, std::int32_t& v) override;
    void Value(std::string_view name, std::int64_t& v) override;
    void Value(std::string_view name, float& v) override;
    void Value(std::string_view name, double& v) override;
    void Value(std::string_view name, std::string& v) override;
    void Value(std::string_view name, Vector2& v) override;
    void Value(std::string_view name, Vector3& v) override;
    void Value(std::string_view name, Vector4& v) override;
    void Value(std::string_view name, Quaternion& v) override;
    void Value(std::string_view name, Color& v) override;
    void Enum(std::string_view name, std::int32_t& v, const EnumInfo& info) override;
    void Reference(std::string_view name, RefBase& v, const RefTypeInfo& type) override;
    void AssetReference(std::string_view name, AssetRefBase& v, const AssetTypeInfo& type) override;
    bool BeginStruct(std::string_view name) override;
    void EndStruct() override;
    bool BeginList(std::string_view name, std::size_t& size) override;
    void EndList() override;
    bool BeginMap(std::string_view name, std::size_t& size) override;
    void MapKey(std::int32_t& key, const EnumInfo& info) override;
    void MapKey(std::string& key) override;
    void EndMap() override;
    bool BeginNullable(std::string_view name, bool& present) override;
    void EmptyEntrySkipped(std::string_view name, std::size_t index) override;

private:
    struct Frame {
        const JsonValue* value;         // object, array, or null (an empty list or map)
        std::size_t index = 0;          // next element (arrays, maps)
        std::vector<bool> visited;      // objects read as records: members asked for
        std::string path;
        bool isRecord = false;
    };

    // The value for `name` in the current frame (a member for records, the next element for
    // lists and maps), or none when a record has no such member. Does not advance.
    const JsonValue* Peek(std::string_view name);
    // Moves past the element just read (lists and maps).
    void Advance();
    std::string PathOf(std::string_view name) const;
    [[noreturn]] void Fail(std::string_view name, const std::string& what) const;
    const JsonValue* Take(std::string_view name, const char* expected, bool (*check)(const JsonValue&));
    float FloatOf(std::string_view name, const JsonValue& j) const;
    void ReportUnknown(const Frame& frame);
    template <int N>
    bool ReadFloats(std::string_view name, float (&out)[N], const char* const (&keys)[N]);

    JsonReadOptions _options;
    std::vector<Frame> _stack;
};

// ---- records as text --------------------------------------------------------------------

// Compact JSON text of a record's described fields.
template <VisitableRecord T>
std::string ToJsonText(T& record, const JsonWriteOptions& options = {}) {
    JsonFieldWriter writer(options);
    record.VisitFields(writer);
    return Json::Write(writer.Result());
}

// Fills a record from JSON text. Returns false, leaving the record untouched, when the text
// is JSON null. Throws JsonError for malformed text and FieldError for a value of the wrong
// kind.
template <VisitableRecord T>
bool FromJsonText(std::string_view text, T& record, const JsonReadOptions& options = {}) {
    const JsonValue root = Json::Parse(text);
    if (root.IsNull()) return false;
    if (!root.IsObject()) throw FieldError(std::string("expected an object, found ") + JsonValue::TypeName(root.GetType()));
    JsonFieldReader reader(root, options);
    record.VisitFields(reader);
    reader.Finish();
    return true;
}

}  // namespace engine
