#pragma once

// The small values the builder's parts write into component fields, in one place.

#include "engine/json/JsonValue.h"
#include "tools/yardbuilder/SceneObject.h"

#include <cstdint>
#include <initializer_list>
#include <utility>

namespace yardbuilder {

// A JSON object of the given members, in order.
inline engine::JsonValue Fields(std::initializer_list<std::pair<const char*, engine::JsonValue>> members) {
    engine::JsonValue o = engine::JsonValue::MakeObject();
    for (const auto& member : members) o.Add(member.first, member.second);
    return o;
}

// A field pointing at the object with this id (one written elsewhere in the scene).
inline engine::JsonValue RefTo(std::int64_t id) { return Fields({{"ref", id}}); }

// A field naming an object template by its asset path.
inline engine::JsonValue Template(const char* path) { return Fields({{"template", path}}); }

// An RGBA colour, each channel written as the scene's numbers are.
inline engine::JsonValue Color(float r, float g, float b, float a) {
    return engine::JsonValue::Array{SceneObject::Number(r), SceneObject::Number(g), SceneObject::Number(b),
                                    SceneObject::Number(a)};
}

}  // namespace yardbuilder
