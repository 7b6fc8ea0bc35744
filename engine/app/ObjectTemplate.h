#pragma once

#include "engine/core/Asset.h"
#include "engine/core/GameObject.h"

namespace engine {

// An object hierarchy kept aside to be instanced: loaded from assets/<path>.json into the
// world's template scene, where it gets no lifecycle. Fields refer to it as
// {"template": "<path>"}.
class ObjectTemplate final : public Asset {
    ENGINE_ASSET(ObjectTemplate)

public:
    GameObject* Root() const { return _root.Get(); }
    void SetRoot(GameObject* root) { _root = root; }

    // Registers the loader of template files.
    static void RegisterLoader();
    // The template path an object of the template scene was loaded from, or empty.
    static std::string PathOf(const GameObject& templateObject);

private:
    Ref<GameObject> _root;
};

}  // namespace engine
