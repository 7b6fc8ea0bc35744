#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class JsonValue;

// Streaming writer of compact JSON text (no white space), for records that are written often
// or are large. Keeps track of commas; the caller keeps keys and values paired.
//
// Numbers: 32-bit floats are written in the shortest form that reads back to the same float,
// always with a decimal point or an exponent (0.0, 50.0, 0.1, 1e-07, 3.4028235e+38); doubles
// likewise in shortest double form. Non-finite numbers are written as null (JSON has no
// infinity).
class JsonWriter {
public:
    explicit JsonWriter(std::string& out) : _out(out) {}

    JsonWriter& BeginObject();
    JsonWriter& EndObject();
    JsonWriter& BeginArray();
    JsonWriter& EndArray();
    JsonWriter& Key(std::string_view key);
    JsonWriter& Null();
    JsonWriter& Bool(bool b);
    JsonWriter& Int(std::int64_t i);
    JsonWriter& Float(float f);
    JsonWriter& Double(double d);
    JsonWriter& String(std::string_view s);
    JsonWriter& Value(const JsonValue& value);
    // Appends text that is already JSON (a value written elsewhere).
    JsonWriter& Raw(std::string_view json);

    // Shortest round-trip text of a float, with ".0" added when it would read as an integer.
    static void AppendFloat(std::string& out, float f);
    static void AppendDouble(std::string& out, double d);
    static void AppendEscaped(std::string& out, std::string_view s);

private:
    void BeforeValue();

    std::string& _out;
    std::vector<bool> _first;  // per open container: nothing written in it yet
    bool _afterKey = false;
};

}  // namespace engine
