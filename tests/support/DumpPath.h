#pragma once

// Reading the state dump in program-run tests: a member found by its path of names.

#include "engine/json/JsonValue.h"

#include <initializer_list>
#include <stdexcept>
#include <string>

namespace engine::testing {

// The member at `path` under `root`; throws naming the first name that is missing.
inline const JsonValue& At(const JsonValue& root, std::initializer_list<const char*> path) {
    const JsonValue* v = &root;
    for (const char* name : path) {
        v = v->Find(name);
        if (!v) throw std::runtime_error(std::string("dump has no ") + name);
    }
    return *v;
}

}  // namespace engine::testing
