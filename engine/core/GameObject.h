#pragma once

#include "engine/core/Component.h"
#include "engine/core/ComponentTypes.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class IncludeInactive { No, Yes };

// Scenes are numbered; a game object belongs to exactly one.
using SceneId = std::int32_t;

// A named node of the scene: a transform, a list of components, a tag, a layer and an
// active flag. Game objects are owned by the world; everything else refers to them through
// Ref<GameObject> or, within one frame, a plain pointer.
class GameObject final : public Object {
public:
    ~GameObject() override;

    const std::string& GetName() const { return _name; }
    void SetName(std::string name) { _name = std::move(name); }
    const std::string& GetTag() const { return _tag; }
    void SetTag(std::string tag) { _tag = std::move(tag); }
    bool CompareTag(std::string_view tag) const { return _tag == tag; }
    // Physics layer, 0..31 (see Layers).
    int GetLayer() const { return _layer; }
    void SetLayer(int layer);

    // The object's own active flag.
    bool IsActiveSelf() const { return _activeSelf; }
    // Active itself and every parent active.
    bool IsActiveInHierarchy() const { return _activeInHierarchy; }
    // Switches the own flag; components below become active or inactive in the hierarchy
    // accordingly (OnEnable / OnDisable, children included).
    void SetActive(bool active);

    Transform& GetTransform() const { return *_transform; }
    SceneId GetScene() const { return _scene; }
    // True for objects of a template (never updated, only instanced).
    bool IsTemplate() const;

    // ---- components
    template <class T>
    T* AddComponent() {
        static_assert(!std::is_same_v<T, Transform>, "every object has its transform already");
        static const bool registered = (ComponentTypes::Register<T>(), true);
        (void)registered;
        auto component = std::make_unique<T>();
        T* raw = component.get();
        Attach(std::move(component), StepsOf<T>());
        return raw;
    }
    // Adds a component by its registered type name; none when the name is unknown.
    Component* AddComponent(std::string_view typeName);

    template <class T>
    T* GetComponent() const {
        for (const auto& c : _components) {
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->IsDestroyRequested()) return t;
        }
        return nullptr;
    }
    template <class T>
    void GetComponents(std::vector<T*>& out) const {
        for (const auto& c : _components) {
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->IsDestroyRequested()) out.push_back(t);
        }
    }
    // This object first, then its children depth first; inactive objects only when asked.
    template <class T>
    T* GetComponentInChildren(IncludeInactive include = IncludeInactive::No) const {
        if (include == IncludeInactive::No && !_activeInHierarchy) return nullptr;
        if (T* t = GetComponent<T>()) return t;
        for (Transform* child : _transform->Children()) {
            if (T* t = child->GetGameObject().GetComponentInChildren<T>(include)) return t;
        }
        return nullptr;
    }
    template <class T>
    void GetComponentsInChildren(std::vector<T*>& out, IncludeInactive include = IncludeInactive::No) const {
        if (include == IncludeInactive::No && !_activeInHierarchy) return;
        GetComponents(out);
        for (Transform* child : _transform->Children()) child->GetGameObject().GetComponentsInChildren(out, include);
    }
    // This object first, then its parents.
    template <class T>
    T* GetComponentInParent(IncludeInactive include = IncludeInactive::No) const {
        for (const GameObject* o = this; o; o = o->Parent()) {
            if (include == IncludeInactive::No && !o->_activeInHierarchy) continue;
            if (T* t = o->GetComponent<T>()) return t;
        }
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& Components() const { return _components; }

    // Parent object, or none for a root.
    GameObject* Parent() const;

private:
    friend class World;
    friend class Transform;
    friend class Component;
    GameObject();
    void Attach(std::unique_ptr<Component> component, FrameSteps steps);

    std::string _name;
    std::string _tag = "Untagged";
    int _layer = 0;
    bool _activeSelf = true;
    bool _activeInHierarchy = true;
    bool _constructing = false;  // being built: no lifecycle hooks yet
    SceneId _scene = 0;
    std::size_t _worldIndex = 0;  // place in the world's object list
    Transform* _transform = nullptr;
    std::vector<std::unique_ptr<Component>> _components;
};

// The 32 layers and their names. Layers without a name may still be used by number.
class Layers {
public:
    static constexpr int Count = 32;
    static void SetName(int layer, std::string name);
    static const std::string& Name(int layer);
    // Layer number of a name, or -1.
    static int NameToLayer(std::string_view name);
    // Bit mask of the named layers; unknown names add nothing.
    static std::uint32_t Mask(std::initializer_list<std::string_view> names);
};

template <class T>
const RefTypeInfo& RefTypeOf() {
    if constexpr (std::is_same_v<T, GameObject>) {
        static const RefTypeInfo info{RefTypeInfo::Kind::GameObject, "GameObject", nullptr,
                                      [](const Object* o) { return dynamic_cast<const GameObject*>(o) != nullptr; }};
        return info;
    } else if constexpr (std::is_same_v<T, Transform>) {
        static const RefTypeInfo info{RefTypeInfo::Kind::Transform, "Transform",
                                      [](GameObject& g) -> Component* { return &g.GetTransform(); },
                                      [](const Object* o) { return dynamic_cast<const Transform*>(o) != nullptr; }};
        return info;
    } else {
        static_assert(std::is_base_of_v<Component, T>, "references point at game objects or components");
        static const RefTypeInfo info{RefTypeInfo::Kind::Component, T::StaticTypeName(),
                                      [](GameObject& g) -> Component* { return g.GetComponent<T>(); },
                                      [](const Object* o) { return dynamic_cast<const T*>(o) != nullptr; }};
        return info;
    }
}

}  // namespace engine
