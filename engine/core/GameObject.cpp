/*
 * Implements the parts of a game object that involve the world, the component registry or the
 * layer table. Both ways of adding a component end in Attach, which ties the component to its
 * object and then reports it to the current world. SetActive likewise stores its flag before
 * notifying the world. Layer names sit in one static table shared by the Layers functions, and
 * Mask builds on NameToLayer.
 */
#include "engine/core/GameObject.h"

#include "engine/core/ComponentTypes.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

#include <array>

namespace engine {

GameObject::GameObject() = default;

GameObject::~GameObject() {
    // Components go first (newest first), the transform last: they may still look at it.
    while (_components.size() > 1) _components.pop_back();
    // Only one element can be left here. The loop above is needed because vector::clear promises
    // no destruction order.
    _components.clear();
}

void GameObject::SetLayer(int layer) {
    if (layer < 0 || layer >= Layers::Count) {
        Log::Warning("Layer " + std::to_string(layer) + " is out of range 0..31 on " + _name);
        // A rejected number leaves the previous layer in place.
        return;
    }
    _layer = layer;
}

void GameObject::SetActive(bool active) {
    if (_activeSelf == active) return;
    _activeSelf = active;
    World::Current().OnActiveChanged(*this);
}

bool GameObject::IsTemplate() const { return _scene == World::TemplateScene; }

GameObject* GameObject::Parent() const {
    Transform* p = _transform->GetParent();
    return p ? &p->GetGameObject() : nullptr;
}

Component* GameObject::AddComponent(std::string_view typeName) {
    const auto* type = ComponentTypes::Find(typeName);
    if (!type) return nullptr;
    auto component = type->create();
    Component* raw = component.get();
    Attach(std::move(component), type->steps);
    return raw;
}

void GameObject::Attach(std::unique_ptr<Component> component, FrameSteps steps) {
    // The reference stays valid after the move below, since moving a unique_ptr does not move the
    // component.
    Component& c = *component;
    c._gameObject = this;
    c._steps = steps;
    _components.push_back(std::move(component));
    // Called last, so the world finds the owner, the steps and the list entry already set.
    World::Current().OnComponentAttached(c);
}

namespace {
std::array<std::string, Layers::Count>& LayerNames() {
    static std::array<std::string, Layers::Count> names = [] {
        std::array<std::string, Layers::Count> n;
        n[0] = "Default";
        n[1] = "TransparentFX";
        n[2] = "Ignore Raycast";
        n[4] = "Water";
        n[5] = "UI";
        return n;
    }();
    return names;
}
}  // namespace

void Layers::SetName(int layer, std::string name) {
    if (layer >= 0 && layer < Count) LayerNames()[static_cast<std::size_t>(layer)] = std::move(name);
}

const std::string& Layers::Name(int layer) {
    static const std::string none;
    if (layer < 0 || layer >= Count) return none;
    return LayerNames()[static_cast<std::size_t>(layer)];
}

int Layers::NameToLayer(std::string_view name) {
    // Unnamed slots hold empty strings, so without this check an empty name would match the first
    // of them, initially layer 3.
    if (name.empty()) return -1;
    const auto& names = LayerNames();
    for (int i = 0; i < Count; ++i) {
        if (names[static_cast<std::size_t>(i)] == name) return i;
    }
    return -1;
}

std::uint32_t Layers::Mask(std::initializer_list<std::string_view> names) {
    std::uint32_t mask = 0;
    for (auto name : names) {
        const int layer = NameToLayer(name);
        // With the initial names, "Water" and "UI" give 16 | 32 = 48. The unsigned 1 lets layer 31
        // use the top bit.
        if (layer >= 0) mask |= 1u << static_cast<unsigned>(layer);
    }
    return mask;
}

}  // namespace engine
