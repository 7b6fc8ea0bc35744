#pragma once

#include "engine/core/Component.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Component classes by type name, so scenes and templates can name them and instancing can
// make a fresh component of the same class. Game subsystems register their classes at start;
// AddComponent<T> registers T on first use.
class ComponentTypes {
public:
    struct TypeEntry {
        std::string name;
        std::unique_ptr<Component> (*create)();
        FrameSteps steps;
    };

    template <class T>
    static void Register() {
        Add(TypeEntry{std::string(T::StaticTypeName()), []() -> std::unique_ptr<Component> { return std::make_unique<T>(); },
                      StepsOf<T>()});
    }
    static const TypeEntry* Find(std::string_view name);
    static std::vector<std::string> Names();

private:
    static void Add(TypeEntry entry);
};

}  // namespace engine
