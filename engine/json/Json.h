#pragma once

#include "engine/json/JsonValue.h"

#include <stdexcept>
#include <string>
#include <string_view>

namespace engine {

// Malformed JSON text; the message says where.
struct JsonError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class Json {
public:
    // Deepest nesting of arrays and objects a document may have. Saves, scenes and assets
    // nest a dozen levels; the cap keeps everything that walks a document recursively (the
    // value's destructor, comparison, writing) within a small, fixed stack.
    static constexpr int MaxDepth = 256;

    // Parses a whole document. Throws JsonError on malformed text, trailing garbage or
    // nesting deeper than MaxDepth.
    static JsonValue Parse(std::string_view text);
    // Compact text of a value.
    static std::string Write(const JsonValue& value);
    // Indented text, for files people read (scenes, configuration assets).
    static std::string WritePretty(const JsonValue& value, int indent = 2);
};

}  // namespace engine
