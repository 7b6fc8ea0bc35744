/*
 * Converts described fields to a JsonValue tree and back through two visitors that share one
 * calling pattern. Both keep a stack whose top is the container in use: a Begin call that opens a
 * container pushes it, and the matching End call pops it. The writer appends through Put, which
 * takes the keys of map entries from a second stack filled by MapKey. The reader looks values up
 * through Peek, by name in records and by position in lists and maps, then calls Advance once the
 * value is accepted. A failed check throws with the field's path, and fields read before the throw
 * keep their new values.
 */
#include "engine/json/JsonFields.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace engine {

// ---- writer -------------------------------------------------------------------------------

JsonFieldWriter::JsonFieldWriter(JsonWriteOptions options) : _options(std::move(options)) { _stack.push_back(&_root); }

// Adds a value to the innermost open container: arrays ignore the name, maps use the pending key,
// records use the name itself. The returned reference points into the tree, so the Begin methods
// can push it as the next container.
JsonValue& JsonFieldWriter::Put(std::string_view name, JsonValue value) {
    JsonValue& top = *_stack.back();
    if (top.IsArray()) return top.Push(std::move(value));
    // Both conditions matter: inside a struct that is itself a map's value a key slot is still
    // open, but the struct's fields arrive with names and must keep them.
    if (name.empty() && !_pendingKeys.empty()) {
        // A map's value: its key was given by MapKey just before.
        return top.Add(std::exchange(_pendingKeys.back(), std::string()), std::move(value));
    }
    return top.Add(std::string(name), std::move(value));
}

void JsonFieldWriter::Value(std::string_view name, bool& v) { Put(name, JsonValue(v)); }
void JsonFieldWriter::Value(std::string_view name, std::int32_t& v) { Put(name, JsonValue(static_cast<std::int64_t>(v))); }
void JsonFieldWriter::Value(std::string_view name, std::int64_t& v) { Put(name, JsonValue(v)); }
// The float constructor marks the number as made from a float, so 0.1f is later written as 0.1 and
// not as the longer double 0.10000000149011612.
void JsonFieldWriter::Value(std::string_view name, float& v) { Put(name, JsonValue(v)); }
void JsonFieldWriter::Value(std::string_view name, double& v) { Put(name, JsonValue(v)); }
void JsonFieldWriter::Value(std::string_view name, std::string& v) { Put(name, JsonValue(v)); }
void JsonFieldWriter::Value(std::string_view name, Vector2& v) { Put(name, JsonValue::Array{v.x, v.y}); }
void JsonFieldWriter::Value(std::string_view name, Vector3& v) { Put(name, JsonValue::Array{v.x, v.y, v.z}); }
void JsonFieldWriter::Value(std::string_view name, Vector4& v) { Put(name, JsonValue::Array{v.x, v.y, v.z, v.w}); }
// Stored as x, y, z, w; the reader relies on this order when it rebuilds the quaternion.
void JsonFieldWriter::Value(std::string_view name, Quaternion& v) { Put(name, JsonValue::Array{v.x, v.y, v.z, v.w}); }
void JsonFieldWriter::Value(std::string_view name, Color& v) { Put(name, JsonValue::Array{v.r, v.g, v.b, v.a}); }

// With EnumStyle::Name, a value that has no enumerator still falls back to its number.
void JsonFieldWriter::Enum(std::string_view name, std::int32_t& v, const EnumInfo& info) {
    const std::string* enumerator = _options.enums == EnumStyle::Name ? info.NameOf(v) : nullptr;
    Put(name, enumerator ? JsonValue(*enumerator) : JsonValue(static_cast<std::int64_t>(v)));
}

void JsonFieldWriter::Reference(std::string_view name, RefBase& v, const RefTypeInfo& type) {
    const Object* target = v.GetObject();
    Put(name, target && _options.encodeRef ? _options.encodeRef(target, type) : JsonValue(nullptr));
}

void JsonFieldWriter::AssetReference(std::string_view name, AssetRefBase& v, const AssetTypeInfo&) {
    Put(name, v.GetAsset() ? JsonValue(v.GetAsset()->Path()) : JsonValue(nullptr));
}

// The pushed pointer refers to an element inside the parent's vector. It stays valid because new
// values go to the top container, so the parent cannot grow and reallocate until EndStruct pops
// this one.
bool JsonFieldWriter::BeginStruct(std::string_view name) {
    _stack.push_back(&Put(name, JsonValue::MakeObject()));
    return true;
}
void JsonFieldWriter::EndStruct() { _stack.pop_back(); }

bool JsonFieldWriter::BeginList(std::string_view name, std::size_t&) {
    _stack.push_back(&Put(name, JsonValue::MakeArray()));
    return true;
}
void JsonFieldWriter::EndList() { _stack.pop_back(); }

// Put must run before the new key slot is added: when this map is itself a value in another map,
// Put takes the outer map's pending key, which has to be the last one at that moment.
bool JsonFieldWriter::BeginMap(std::string_view name, std::size_t&) {
    _stack.push_back(&Put(name, JsonValue::MakeObject()));
    _pendingKeys.emplace_back();
    return true;
}
// Only stores the key; the entry appears in the object when the next unnamed value reaches Put. A
// second MapKey before that value would replace the first.
void JsonFieldWriter::MapKey(std::int32_t& key, const EnumInfo& info) {
    const std::string* enumerator = info.NameOf(key);
    _pendingKeys.back() = enumerator ? *enumerator : std::to_string(key);
}
void JsonFieldWriter::MapKey(std::string& key) { _pendingKeys.back() = key; }
void JsonFieldWriter::EndMap() {
    _pendingKeys.pop_back();
    _stack.pop_back();
}

// When a value is present nothing is written here, so the caller must follow with the value's own
// call under the same name.
bool JsonFieldWriter::BeginNullable(std::string_view name, bool& present) {
    if (!present) Put(name, JsonValue(nullptr));
    return true;
}

// ---- reader -------------------------------------------------------------------------------

namespace {
// Plain functions with one signature, so that Take can receive the type test as a function
// pointer.
bool IsNumber(const JsonValue& v) { return v.IsNumber(); }
bool IsBool(const JsonValue& v) { return v.IsBool(); }
bool IsString(const JsonValue& v) { return v.IsString(); }

// An integer value, accepting numbers written with a zero fraction (3.0).
bool IntegerOf(const JsonValue& v, std::int64_t& out) {
    if (v.IsInteger()) {
        out = v.AsInteger();
        return true;
    }
    if (!v.IsNumber()) return false;
    const double d = v.AsDouble();
    // The 9.2e18 limit lies just below 2^63 (about 9.223e18), which keeps the cast below within
    // the int64 range. 3.5 fails the floor test, and infinities and NaN are refused first.
    if (!std::isfinite(d) || std::floor(d) != d || std::abs(d) > 9.2e18) return false;
    out = static_cast<std::int64_t>(d);
    return true;
}
}  // namespace

// Frames point into the tree without copying it, so root must outlive the reader. It should be an
// object or null: a null root makes Peek find nothing, and fields keep their values.
JsonFieldReader::JsonFieldReader(const JsonValue& root, JsonReadOptions options, std::string rootPath)
    : _options(std::move(options)) {
    Frame frame{&root, 0, std::vector<bool>(root.Size(), false), std::move(rootPath), true};
    _stack.push_back(std::move(frame));
}

void JsonFieldReader::Finish() {
    // With more than the root frame on the stack a container is still open, and members not yet
    // asked for would be reported too early.
    if (_stack.size() == 1) ReportUnknown(_stack.front());
}

// Builds the path from the top frame: "fields.speed" for a record member, "fields.rows[2]" for a
// list element, and the map's path plus the current key for a map entry. Lists and maps use the
// current index, so this must run before Advance.
std::string JsonFieldReader::PathOf(std::string_view name) const {
    const Frame& top = _stack.back();
    if (top.isRecord) return top.path.empty() ? std::string(name) : top.path + "." + std::string(name);
    if (top.value && top.value->IsObject() && top.index < top.value->Size()) {
        return top.path + "." + top.value->AsObject()[top.index].first;
    }
    return top.path + "[" + std::to_string(top.index) + "]";
}

void JsonFieldReader::Fail(std::string_view name, const std::string& what) const {
    throw FieldError(PathOf(name) + ": " + what);
}

// Returning none tells the caller to leave its field unchanged. A JSON null that is present comes
// back as a real node, and each read method decides what it means.
const JsonValue* JsonFieldReader::Peek(std::string_view name) {
    Frame& top = _stack.back();
    if (!top.value || top.value->IsNull()) return nullptr;
    if (top.isRecord) {
        const auto& members = top.value->AsObject();
        // Searches from the end so that the last of several equal names wins, as in
        // JsonValue::Find. For {"a":1,"a":2} it returns 2 and marks index 1; index 0 stays
        // unmarked and is later reported as unknown.
        for (std::size_t i = members.size(); i-- > 0;) {
            if (members[i].first == name) {
                top.visited[i] = true;
                return &members[i].second;
            }
        }
        return nullptr;
    }
    if (top.value->IsArray()) {
        const auto& elements = top.value->AsArray();
        return top.index < elements.size() ? &elements[top.index] : nullptr;
    }
    const auto& members = top.value->AsObject();
    return top.index < members.size() ? &members[top.index].second : nullptr;
}

// Does nothing in records, where members are found by name. In lists and maps each entry must
// advance exactly once, or the following reads would use the wrong element.
void JsonFieldReader::Advance() {
    Frame& top = _stack.back();
    if (!top.isRecord) ++top.index;
}

// A number that a 32-bit float holds. Beyond its range the text would read as infinity,
// which the writer can only write back as null: such a record is refused instead. Numbers
// below the smallest step read as zero, as any float parser rounds them.
float JsonFieldReader::FloatOf(std::string_view name, const JsonValue& j) const {
    if (!j.IsNumber()) Fail(name, std::string("expected a number, found ") + JsonValue::TypeName(j.GetType()));
    const float f = j.AsFloat();
    // 1e39, for example, is finite as a double but above the largest float, about 3.4e38. Checking
    // the double as well refuses numbers that overflow even that.
    if (!std::isfinite(f) || !std::isfinite(j.AsDouble())) Fail(name, "number is beyond the 32-bit float range");
    return f;
}

// Shared path for single-value reads: look up, check the type, advance. The returned pointer stays
// usable after Advance, because it points into the tree and not into the frame.
const JsonValue* JsonFieldReader::Take(std::string_view name, const char* expected, bool (*check)(const JsonValue&)) {
    const JsonValue* j = Peek(name);
    if (!j) return nullptr;
    if (!check(*j)) Fail(name, std::string("expected ") + expected + ", found " + JsonValue::TypeName(j->GetType()));
    Advance();
    return j;
}

void JsonFieldReader::Value(std::string_view name, bool& v) {
    if (const JsonValue* j = Take(name, "a boolean", IsBool)) v = j->AsBool();
}

void JsonFieldReader::Value(std::string_view name, std::int32_t& v) {
    const JsonValue* j = Peek(name);
    if (!j) return;
    std::int64_t i = 0;
    if (!IntegerOf(*j, i)) Fail(name, std::string("expected an integer, found ") + JsonValue::TypeName(j->GetType()));
    // The range is checked on the 64-bit value before narrowing: 2147483648 is refused instead of
    // wrapping to a negative number.
    if (i < std::numeric_limits<std::int32_t>::min() || i > std::numeric_limits<std::int32_t>::max()) {
        Fail(name, "integer " + std::to_string(i) + " is out of the 32-bit range");
    }
    v = static_cast<std::int32_t>(i);
    Advance();
}

void JsonFieldReader::Value(std::string_view name, std::int64_t& v) {
    const JsonValue* j = Peek(name);
    if (!j) return;
    std::int64_t i = 0;
    if (!IntegerOf(*j, i)) Fail(name, std::string("expected an integer, found ") + JsonValue::TypeName(j->GetType()));
    v = i;
    Advance();
}

void JsonFieldReader::Value(std::string_view name, float& v) {
    const JsonValue* j = Peek(name);
    if (!j) return;
    v = FloatOf(name, *j);
    Advance();
}

void JsonFieldReader::Value(std::string_view name, double& v) {
    if (const JsonValue* j = Take(name, "a number", IsNumber)) v = j->AsDouble();
}

void JsonFieldReader::Value(std::string_view name, std::string& v) {
    if (const JsonValue* j = Take(name, "a string", IsString)) v = j->AsString();
}

// Reads N floats from an array, or from an object by component name. The caller fills out with
// defaults first, and slots the JSON does not supply keep them. Returns false only when there is
// no value; wrong shapes throw.
template <int N>
bool JsonFieldReader::ReadFloats(std::string_view name, float (&out)[N], const char* const (&keys)[N]) {
    const JsonValue* j = Peek(name);
    if (!j) return false;
    if (j->IsArray()) {
        const auto& a = j->AsArray();
        // Four-component values may also be given as three numbers. For N = 4, [1, 2, 3] sets the
        // first three slots and leaves out[3] at the caller's default; for N = 3 exactly three are
        // needed.
        if (a.size() > static_cast<std::size_t>(N) || a.size() < static_cast<std::size_t>(N == 4 ? 3 : N)) {
            Fail(name, "expected " + std::to_string(N) + " numbers, found " + std::to_string(a.size()));
        }
        for (std::size_t i = 0; i < a.size(); ++i) {
            if (!a[i].IsNumber()) Fail(name, "expected numbers in the array");
            out[i] = FloatOf(name, a[i]);
        }
    } else if (j->IsObject()) {
        for (int i = 0; i < N; ++i) {
            if (const JsonValue* c = j->Find(keys[i])) {
                if (!c->IsNumber()) Fail(name, std::string("expected a number for ") + keys[i]);
                out[i] = FloatOf(name, *c);
            }
        }
    } else {
        Fail(name, std::string("expected an array of numbers, found ") + JsonValue::TypeName(j->GetType()));
    }
    Advance();
    return true;
}

void JsonFieldReader::Value(std::string_view name, Vector2& v) {
    float f[2] = {v.x, v.y};
    static const char* const keys[2] = {"x", "y"};
    if (ReadFloats(name, f, keys)) v = {f[0], f[1]};
}

void JsonFieldReader::Value(std::string_view name, Vector3& v) {
    float f[3] = {v.x, v.y, v.z};
    static const char* const keys[3] = {"x", "y", "z"};
    if (ReadFloats(name, f, keys)) v = {f[0], f[1], f[2]};
}

void JsonFieldReader::Value(std::string_view name, Vector4& v) {
    float f[4] = {v.x, v.y, v.z, v.w};
    static const char* const keys[4] = {"x", "y", "z", "w"};
    if (ReadFloats(name, f, keys)) v = {f[0], f[1], f[2], f[3]};
}

void JsonFieldReader::Value(std::string_view name, Quaternion& v) {
    float f[4] = {v.x, v.y, v.z, v.w};
    static const char* const keys[4] = {"x", "y", "z", "w"};
    // The quaternion constructor takes w first, while the array holds it last. Normalizing
    // restores unit length after hand edits or rounding: [0, 0, 0, 2] becomes w = 1.
    if (ReadFloats(name, f, keys)) v = glm::normalize(Quaternion(f[3], f[0], f[1], f[2]));
}

void JsonFieldReader::Value(std::string_view name, Color& v) {
    // Alpha starts at 1 rather than at the field's current value, so a colour given as three
    // numbers, or as an object without "a", is opaque.
    float f[4] = {v.r, v.g, v.b, 1.0f};
    static const char* const keys[4] = {"r", "g", "b", "a"};
    if (ReadFloats(name, f, keys)) v = {f[0], f[1], f[2], f[3]};
}

// Accepts both styles the writer can produce, whatever EnumStyle was used. The field is assigned
// only after the name or number has been matched to an enumerator.
void JsonFieldReader::Enum(std::string_view name, std::int32_t& v, const EnumInfo& info) {
    const JsonValue* j = Peek(name);
    if (!j) return;
    std::int64_t i = 0;
    if (j->IsString()) {
        auto value = info.ValueOf(j->AsString());
        if (!value) Fail(name, "'" + j->AsString() + "' is not a " + std::string(info.TypeName()));
        v = *value;
    } else if (IntegerOf(*j, i)) {
        // A number that names no enumerator would be carried along and written back as a key
        // or an index nothing can use; it is as unreadable as a misspelt name.
        if (i < std::numeric_limits<std::int32_t>::min() || i > std::numeric_limits<std::int32_t>::max() ||
            !info.NameOf(static_cast<std::int32_t>(i))) {
            Fail(name, std::to_string(i) + " is not a " + std::string(info.TypeName()));
        }
        v = static_cast<std::int32_t>(i);
    } else {
        Fail(name, "expected a " + std::string(info.TypeName()) + " name or number, found " +
                       JsonValue::TypeName(j->GetType()));
    }
    Advance();
}

void JsonFieldReader::Reference(std::string_view name, RefBase& v, const RefTypeInfo& type) {
    const JsonValue* j = Peek(name);
    if (!j) return;
    // Null is handled before the resolver is needed, so empty references can be read even where
    // scene references are not allowed.
    if (j->IsNull()) {
        v.Reset();
        Advance();
        return;
    }
    if (!_options.resolveRef) Fail(name, "references to scene objects are not allowed here");
    const Object* target = nullptr;
    try {
        target = _options.resolveRef(*j, type);
    } catch (const FieldError& e) {
        // The resolver does not know which field it serves, so its message is thrown again with
        // the path in front.
        Fail(name, e.what());
    }
    // A null result from the resolver skips the type check and is stored as it is.
    if (target && !type.accepts(target)) Fail(name, "the referenced object is not a " + std::string(type.typeName));
    v.Set(target);
    Advance();
}

void JsonFieldReader::AssetReference(std::string_view name, AssetRefBase& v, const AssetTypeInfo& type) {
    const JsonValue* j = Peek(name);
    if (!j) return;
    // Null and an empty string both clear the reference.
    if (j->IsNull() || (j->IsString() && j->AsString().empty())) {
        v.SetAsset(nullptr);
        Advance();
        return;
    }
    if (!j->IsString()) Fail(name, std::string("expected an asset path, found ") + JsonValue::TypeName(j->GetType()));
    try {
        v.SetAsset(Assets::Load(j->AsString(), type));
    } catch (const AssetError& e) {
        // Rethrown as AssetError, not through Fail, so callers can still tell a failed load from a
        // malformed field.
        throw AssetError(PathOf(name) + ": " + e.what());
    }
    Advance();
}

// A false return means no frame was pushed, so EndStruct must not follow. An explicit null leaves
// the struct's fields as they are, but still advances so that the next list element is read from
// its own place.
bool JsonFieldReader::BeginStruct(std::string_view name) {
    const JsonValue* j = Peek(name);
    if (!j) return false;
    if (j->IsNull()) {
        Advance();
        return false;
    }
    if (!j->IsObject()) Fail(name, std::string("expected an object, found ") + JsonValue::TypeName(j->GetType()));
    Frame frame{j, 0, std::vector<bool>(j->Size(), false), PathOf(name), true};
    _stack.push_back(std::move(frame));
    return true;
}

void JsonFieldReader::EndStruct() {
    // Reporting needs the frame's visited marks, so it comes before the pop. Advance comes after
    // it, because it must move the parent's position and not this struct's.
    ReportUnknown(_stack.back());
    _stack.pop_back();
    Advance();
}

bool JsonFieldReader::BeginList(std::string_view name, std::size_t& size) {
    const JsonValue* j = Peek(name);
    if (!j) return false;
    if (!j->IsNull() && !j->IsArray()) {
        Fail(name, std::string("expected an array, found ") + JsonValue::TypeName(j->GetType()));
    }
    size = j->IsNull() ? 0 : j->Size();  // null reads as an empty list
    // A null node may be pushed as well: Peek returns none for it. The path is worked out before
    // the push, while the parent is still the top frame.
    _stack.push_back(Frame{j, 0, {}, PathOf(name), false});
    return true;
}

void JsonFieldReader::EndList() {
    _stack.pop_back();
    Advance();
}

bool JsonFieldReader::BeginMap(std::string_view name, std::size_t& size) {
    const JsonValue* j = Peek(name);
    if (!j) return false;
    if (!j->IsNull() && !j->IsObject()) {
        Fail(name, std::string("expected an object, found ") + JsonValue::TypeName(j->GetType()));
    }
    size = j->IsNull() ? 0 : j->Size();  // null reads as an empty map
    _stack.push_back(Frame{j, 0, {}, PathOf(name), false});
    return true;
}

// Reads the key at the current position without advancing; reading the entry's value does that.
// Call it only while entries remain, so at most as often as the size BeginMap returned.
void JsonFieldReader::MapKey(std::int32_t& key, const EnumInfo& info) {
    const Frame& top = _stack.back();
    const std::string& text = top.value->AsObject()[top.index].first;
    // Keys are enumerator names only: a number ("9") is what a writer makes of a value that
    // has no name, and reading it back would carry that value on.
    if (auto value = info.ValueOf(text)) {
        key = *value;
        return;
    }
    // Uses the map's own path, since PathOf would append the rejected key to it.
    throw FieldError(top.path + ": '" + text + "' is not a " + std::string(info.TypeName()));
}

void JsonFieldReader::MapKey(std::string& key) {
    const Frame& top = _stack.back();
    key = top.value->AsObject()[top.index].first;
}

void JsonFieldReader::EndMap() {
    _stack.pop_back();
    Advance();
}

bool JsonFieldReader::BeginNullable(std::string_view name, bool& present) {
    const JsonValue* j = Peek(name);
    if (!j) return false;
    present = !j->IsNull();
    // A null is consumed here. When a value is present the position stays put, because reading
    // that value will advance it.
    if (!present) Advance();
    return true;
}

// The path is taken from the top frame, so the frame that holds the list must be on top, not the
// list itself.
void JsonFieldReader::EmptyEntrySkipped(std::string_view name, std::size_t index) {
    if (_options.emptyEntry) _options.emptyEntry(PathOf(name) + "[" + std::to_string(index) + "]");
}

void JsonFieldReader::ReportUnknown(const Frame& frame) {
    if (!_options.unknownMember || !frame.isRecord || !frame.value->IsObject()) return;
    const auto& members = frame.value->AsObject();
    for (std::size_t i = 0; i < members.size(); ++i) {
        // Frames for records are created with one mark per member, so i is valid for both vectors.
        if (!frame.visited[i]) {
            _options.unknownMember(frame.path.empty() ? members[i].first : frame.path + "." + members[i].first);
        }
    }
}

}  // namespace engine
