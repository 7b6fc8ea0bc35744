#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace engine {

// A parsed JSON document node. Objects keep their members in text order; numbers keep both
// their double value and the nearest 32-bit float of their text, so a float written in
// shortest form reads back bit for bit.
class JsonValue {
public:
    enum class Type { Null, Bool, Integer, Number, String, Array, Object };
    struct NumberValue {
        double asDouble = 0;
        float asFloat = 0;
        bool fromFloat = false;  // made from a float: written in shortest float form
    };
    using Array = std::vector<JsonValue>;
    using Member = std::pair<std::string, JsonValue>;
    using Object = std::vector<Member>;

    JsonValue() = default;
    JsonValue(std::nullptr_t) {}
    JsonValue(bool b) : _v(b) {}
    JsonValue(int i) : _v(static_cast<std::int64_t>(i)) {}
    JsonValue(std::int64_t i) : _v(i) {}
    JsonValue(float f) : _v(NumberValue{f, f, true}) {}
    JsonValue(double d) : _v(NumberValue{d, static_cast<float>(d), false}) {}
    JsonValue(const char* s) : _v(std::string(s)) {}
    JsonValue(std::string s) : _v(std::move(s)) {}
    JsonValue(std::string_view s) : _v(std::string(s)) {}
    JsonValue(Array a) : _v(std::move(a)) {}
    JsonValue(Object o) : _v(std::move(o)) {}
    static JsonValue MakeArray() { return JsonValue(Array{}); }
    static JsonValue MakeObject() { return JsonValue(Object{}); }
    static JsonValue MakeNumber(NumberValue n) {
        JsonValue v;
        v._v = n;
        return v;
    }

    Type GetType() const { return static_cast<Type>(_v.index()); }
    bool IsNull() const { return GetType() == Type::Null; }
    bool IsBool() const { return GetType() == Type::Bool; }
    bool IsInteger() const { return GetType() == Type::Integer; }
    // Any number, integer or not.
    bool IsNumber() const { return GetType() == Type::Integer || GetType() == Type::Number; }
    bool IsString() const { return GetType() == Type::String; }
    bool IsArray() const { return GetType() == Type::Array; }
    bool IsObject() const { return GetType() == Type::Object; }

    bool AsBool() const { return std::get<bool>(_v); }
    std::int64_t AsInteger() const { return std::get<std::int64_t>(_v); }
    // Number as double / float (integers converted).
    double AsDouble() const;
    float AsFloat() const;
    const NumberValue& AsNumberValue() const { return std::get<NumberValue>(_v); }
    const std::string& AsString() const { return std::get<std::string>(_v); }
    const Array& AsArray() const { return std::get<Array>(_v); }
    Array& AsArray() { return std::get<Array>(_v); }
    const Object& AsObject() const { return std::get<Object>(_v); }
    Object& AsObject() { return std::get<Object>(_v); }

    // Member of an object by name (the last one when a name repeats); none when absent or
    // when this is not an object.
    const JsonValue* Find(std::string_view name) const;
    JsonValue* Find(std::string_view name);
    // Appends a member to an object (turns a null into an object first).
    JsonValue& Add(std::string name, JsonValue value);
    // Appends an element to an array (turns a null into an array first).
    JsonValue& Push(JsonValue value);
    std::size_t Size() const;

    // Short name of the type for messages ("a string", "an object").
    static const char* TypeName(Type type);

    friend bool operator==(const JsonValue& a, const JsonValue& b);

private:
    std::variant<std::nullptr_t, bool, std::int64_t, NumberValue, std::string, Array, Object> _v;
};

}  // namespace engine
