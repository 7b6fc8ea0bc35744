/*
 * Implements access, lookup, growth and comparison for a JSON node held in a variant. GetType
 * casts the variant's index, so the order of Type must match the order of the alternatives. The As
 * accessors throw std::bad_variant_access when the node holds another type.
 */
#include "engine/json/JsonValue.h"

namespace engine {

double JsonValue::AsDouble() const {
    if (IsInteger()) return static_cast<double>(AsInteger());
    return std::get<NumberValue>(_v).asDouble;
}

float JsonValue::AsFloat() const {
    if (IsInteger()) return static_cast<float>(AsInteger());
    // Returns the stored float instead of narrowing asDouble, which could round a second time.
    return std::get<NumberValue>(_v).asFloat;
}

const JsonValue* JsonValue::Find(std::string_view name) const {
    if (!IsObject()) return nullptr;
    const auto& members = AsObject();
    for (auto it = members.rbegin(); it != members.rend(); ++it) {
        if (it->first == name) return &it->second;
    }
    return nullptr;
}

JsonValue* JsonValue::Find(std::string_view name) {
    return const_cast<JsonValue*>(static_cast<const JsonValue*>(this)->Find(name));
}

// Does not look for an existing member, so names can repeat and Find then returns the latest. The
// returned reference is valid until the object's vector grows again.
JsonValue& JsonValue::Add(std::string name, JsonValue value) {
    if (IsNull()) _v = Object{};
    auto& members = AsObject();
    members.emplace_back(std::move(name), std::move(value));
    return members.back().second;
}

JsonValue& JsonValue::Push(JsonValue value) {
    if (IsNull()) _v = Array{};
    auto& elements = AsArray();
    elements.push_back(std::move(value));
    return elements.back();
}

std::size_t JsonValue::Size() const {
    if (IsArray()) return AsArray().size();
    if (IsObject()) return AsObject().size();
    return 0;
}

const char* JsonValue::TypeName(Type type) {
    switch (type) {
        case Type::Null: return "null";
        case Type::Bool: return "a boolean";
        case Type::Integer: return "an integer";
        case Type::Number: return "a number";
        case Type::String: return "a string";
        case Type::Array: return "an array";
        case Type::Object: return "an object";
    }
    return "a value";
}

bool operator==(const JsonValue& a, const JsonValue& b) {
    // Comes before the type test so that integer 3 equals 3.0.
    if (a.IsNumber() && b.IsNumber()) return a.AsDouble() == b.AsDouble();
    if (a.GetType() != b.GetType()) return false;
    switch (a.GetType()) {
        case JsonValue::Type::Null: return true;
        case JsonValue::Type::Bool: return a.AsBool() == b.AsBool();
        case JsonValue::Type::String: return a.AsString() == b.AsString();
        case JsonValue::Type::Array: return a.AsArray() == b.AsArray();
        // Members are compared in stored order, so {"a":1,"b":2} differs from {"b":2,"a":1}.
        case JsonValue::Type::Object: return a.AsObject() == b.AsObject();
        default: return false;
    }
}

}  // namespace engine
