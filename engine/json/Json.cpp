/*
 * Turns JSON text into a JsonValue tree and writes trees back as compact or indented text. While
 * parsing, each value is attached to the innermost open container, and a stack of pointers tracks
 * which containers are still open. A callback that returns false stops the parse, and the stored
 * message becomes the JsonError. Both writers leave scalars and string escaping to JsonWriter; the
 * indented one adds its own layout by recursion.
 */
#include "engine/json/Json.h"

#include "engine/json/JsonWriter.h"

#include <nlohmann/json.hpp>

#include <charconv>

// Parsing goes through nlohmann's SAX interface straight into JsonValue, so no second tree is
// built. Number tokens are converted twice from their text: to double, and to float with
// from_chars, so a float written in shortest form reads back to the very same float.

namespace engine {

namespace {

class Builder {
public:
    using number_integer_t = nlohmann::json::number_integer_t;
    using number_unsigned_t = nlohmann::json::number_unsigned_t;
    using number_float_t = nlohmann::json::number_float_t;
    using string_t = nlohmann::json::string_t;
    using binary_t = nlohmann::json::binary_t;

    JsonValue root;

    bool null() { return Put(JsonValue(nullptr)); }
    bool boolean(bool b) { return Put(JsonValue(b)); }
    bool number_integer(number_integer_t i) { return Put(JsonValue(static_cast<std::int64_t>(i))); }
    bool number_unsigned(number_unsigned_t u) {
        // Integers stay exact up to 9223372036854775807; one more no longer fits std::int64_t and
        // is kept as a double, which may round.
        if (u <= static_cast<number_unsigned_t>(INT64_MAX)) return Put(JsonValue(static_cast<std::int64_t>(u)));
        return Put(JsonValue(static_cast<double>(u)));
    }
    bool number_float(number_float_t d, const string_t& text) {
        JsonValue::NumberValue n;
        n.asDouble = d;
        n.asFloat = static_cast<float>(d);
        float f = 0;
        const auto result = std::from_chars(text.data(), text.data() + text.size(), f);
        // The direct conversion counts only if it succeeds and uses the whole token. For 1e-50,
        // too small for a float, from_chars reports a range error and the narrowed double, 0,
        // stays.
        if (result.ec == std::errc() && result.ptr == text.data() + text.size()) n.asFloat = f;
        return Put(JsonValue::MakeNumber(n));
    }
    bool string(string_t& s) { return Put(JsonValue(std::move(s))); }
    bool binary(binary_t&) { return false; }
    bool start_object(std::size_t) {
        if (TooDeep()) return false;
        // The empty container is attached to its parent first and then filled in place through the
        // pointer. That pointer stays valid because the parent gains no further element until this
        // container is closed and popped.
        _stack.push_back(Put(JsonValue::MakeObject()) ? Last() : nullptr);
        return true;
    }
    bool key(string_t& k) {
        // Held until Put attaches the value. A nested object uses up its key when it opens, so its
        // own keys can reuse the field.
        _pendingKey = std::move(k);
        return true;
    }
    bool end_object() {
        _stack.pop_back();
        return true;
    }
    bool start_array(std::size_t) {
        if (TooDeep()) return false;
        _stack.push_back(Put(JsonValue::MakeArray()) ? Last() : nullptr);
        return true;
    }
    bool end_array() {
        _stack.pop_back();
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) {
        _error = e.what();
        return false;
    }
    const std::string& Error() const { return _error; }

private:
    bool TooDeep() {
        // The stack size is the number of open containers, so 256 levels are accepted and opening
        // the 257th fails.
        if (_stack.size() < static_cast<std::size_t>(Json::MaxDepth)) return false;
        _error = "nesting deeper than " + std::to_string(Json::MaxDepth) + " levels";
        return true;
    }
    bool Put(JsonValue v) {
        if (_stack.empty()) {
            root = std::move(v);
            _last = &root;
            return true;
        }
        JsonValue& parent = *_stack.back();
        _last = parent.IsObject() ? &parent.Add(std::move(_pendingKey), std::move(v)) : &parent.Push(std::move(v));
        return true;
    }
    JsonValue* Last() const { return _last; }

    std::vector<JsonValue*> _stack;
    JsonValue* _last = nullptr;
    std::string _pendingKey;
    std::string _error;
};

void WritePrettyValue(std::string& out, const JsonValue& v, int indent, int depth) {
    const auto newline = [&](int d) {
        out += '\n';
        // With an indent of 2, the elements of a container at depth 1 start after 4 spaces and its
        // closing bracket after 2.
        out.append(static_cast<std::size_t>(indent * d), ' ');
    };
    if (v.IsArray()) {
        const auto& a = v.AsArray();
        if (a.empty()) {
            out += "[]";
            return;
        }
        // Short arrays of plain numbers stay on one line ([1.0,2.0,3.0] vectors).
        bool flat = a.size() <= 4;
        for (const auto& e : a) flat = flat && (e.IsNumber() || e.IsBool() || e.IsNull());
        out += '[';
        for (std::size_t i = 0; i < a.size(); ++i) {
            if (i) out += flat ? ", " : ",";
            if (!flat) newline(depth + 1);
            WritePrettyValue(out, a[i], indent, depth + 1);
        }
        if (!flat) newline(depth);
        out += ']';
        return;
    }
    if (v.IsObject()) {
        const auto& o = v.AsObject();
        if (o.empty()) {
            out += "{}";
            return;
        }
        out += '{';
        for (std::size_t i = 0; i < o.size(); ++i) {
            if (i) out += ',';
            newline(depth + 1);
            JsonWriter::AppendEscaped(out, o[i].first);
            out += ": ";
            WritePrettyValue(out, o[i].second, indent, depth + 1);
        }
        newline(depth);
        out += '}';
        return;
    }
    JsonWriter(out).Value(v);
}

}  // namespace

JsonValue Json::Parse(std::string_view text) {
    Builder builder;
    const bool ok = nlohmann::json::sax_parse(text.begin(), text.end(), &builder, nlohmann::json::input_format_t::json,
                                              /*strict=*/true);
    // The fallback text covers a callback that stopped the parse without storing a message.
    if (!ok) throw JsonError(builder.Error().empty() ? "malformed JSON" : builder.Error());
    // `root` is a member, not a local variable, so without std::move the whole tree would be
    // copied.
    return std::move(builder.root);
}

std::string Json::Write(const JsonValue& value) {
    std::string out;
    JsonWriter(out).Value(value);
    return out;
}

std::string Json::WritePretty(const JsonValue& value, int indent) {
    std::string out;
    WritePrettyValue(out, value, indent, 0);
    out += '\n';
    return out;
}

}  // namespace engine
