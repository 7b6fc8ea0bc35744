/*
 * Appends JSON text to one output string, with no whitespace between tokens. Methods that write a
 * value or key first call BeforeValue, which decides on the comma from two pieces of state: a flag
 * per open container saying whether it is still empty, and a flag saying that a key was just
 * written. Callers must pair Begin with End and follow each key with one value, since nothing here
 * checks it.
 */
#include "engine/json/JsonWriter.h"

#include "engine/json/JsonValue.h"

#include <charconv>
#include <cmath>

namespace engine {

namespace {
// Writes the shortest digits that read back as the same F, so floats must not be widened to double
// first. JSON has no infinity or NaN, hence null.
template <class F>
void AppendShortest(std::string& out, F value) {
    if (!std::isfinite(value)) {
        out += "null";
        return;
    }
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    const std::string_view text(buffer, static_cast<std::size_t>(result.ptr - buffer));
    out += text;
    // Keeps whole numbers recognisable as non-integers: 3 becomes 3.0, while 1e+20 already has an
    // exponent and stays as it is.
    if (text.find_first_of(".e") == std::string_view::npos) out += ".0";
}
}  // namespace

void JsonWriter::AppendFloat(std::string& out, float f) { AppendShortest(out, f); }
void JsonWriter::AppendDouble(std::string& out, double d) { AppendShortest(out, d); }

void JsonWriter::AppendEscaped(std::string& out, std::string_view s) {
    static constexpr char hex[] = "0123456789abcdef";
    out += '"';
    for (const char ch : s) {
        // As a signed char, UTF-8 bytes from 0x80 up would be negative and pass the test for
        // control characters below.
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\b': out += "\\b"; break;
            case '\f': out += "\\f"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (c < 0x20) {
                    out += "\\u00";
                    out += hex[c >> 4];
                    out += hex[c & 15];
                } else {
                    out += ch;  // UTF-8 passes through unchanged
                }
        }
    }
    out += '"';
}

// For {"a":1,"b":2}, key a finds the object empty and writes no comma, value 1 only clears the key
// flag, and key b then adds the comma. At the root nothing is separated.
void JsonWriter::BeforeValue() {
    if (_afterKey) {
        _afterKey = false;
        return;
    }
    if (!_first.empty()) {
        if (!_first.back()) _out += ',';
        _first.back() = false;
    }
}

JsonWriter& JsonWriter::BeginObject() {
    // Must run before the push, because the comma belongs to the enclosing container.
    BeforeValue();
    _out += '{';
    _first.push_back(true);
    return *this;
}

JsonWriter& JsonWriter::EndObject() {
    _out += '}';
    _first.pop_back();
    return *this;
}

JsonWriter& JsonWriter::BeginArray() {
    BeforeValue();
    _out += '[';
    _first.push_back(true);
    return *this;
}

JsonWriter& JsonWriter::EndArray() {
    _out += ']';
    _first.pop_back();
    return *this;
}

JsonWriter& JsonWriter::Key(std::string_view key) {
    BeforeValue();
    AppendEscaped(_out, key);
    _out += ':';
    _afterKey = true;
    return *this;
}

JsonWriter& JsonWriter::Null() {
    BeforeValue();
    _out += "null";
    return *this;
}

JsonWriter& JsonWriter::Bool(bool b) {
    BeforeValue();
    _out += b ? "true" : "false";
    return *this;
}

JsonWriter& JsonWriter::Int(std::int64_t i) {
    BeforeValue();
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, i);
    // to_chars adds no terminating zero, so the end pointer sets the length.
    _out.append(buffer, result.ptr);
    return *this;
}

JsonWriter& JsonWriter::Float(float f) {
    BeforeValue();
    AppendFloat(_out, f);
    return *this;
}

JsonWriter& JsonWriter::Double(double d) {
    BeforeValue();
    AppendDouble(_out, d);
    return *this;
}

JsonWriter& JsonWriter::String(std::string_view s) {
    BeforeValue();
    AppendEscaped(_out, s);
    return *this;
}

// The text goes in unchanged and counts as one value, so it must be exactly one complete JSON
// value.
JsonWriter& JsonWriter::Raw(std::string_view json) {
    BeforeValue();
    _out += json;
    return *this;
}

// Writes a whole tree by calling itself for elements and members, in stored order and with
// repeated names kept.
JsonWriter& JsonWriter::Value(const JsonValue& value) {
    switch (value.GetType()) {
        case JsonValue::Type::Null: return Null();
        case JsonValue::Type::Bool: return Bool(value.AsBool());
        case JsonValue::Type::Integer: return Int(value.AsInteger());
        case JsonValue::Type::Number: {
            const auto& n = value.AsNumberValue();
            return n.fromFloat ? Float(n.asFloat) : Double(n.asDouble);
        }
        case JsonValue::Type::String: return String(value.AsString());
        case JsonValue::Type::Array:
            BeginArray();
            for (const auto& element : value.AsArray()) Value(element);
            return EndArray();
        case JsonValue::Type::Object:
            BeginObject();
            for (const auto& [key, member] : value.AsObject()) {
                Key(key);
                Value(member);
            }
            return EndObject();
    }
    return *this;
}

}  // namespace engine
