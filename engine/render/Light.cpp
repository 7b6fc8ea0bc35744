/*
 * Keeps one shared list of enabled lights, which the enable and disable callbacks maintain.
 */
#include "engine/render/Light.h"

#include <algorithm>

namespace engine {

namespace {
std::vector<Light*>& Registry() {
    static std::vector<Light*> lights;
    return lights;
}
}  // namespace

void Light::OnEnable() { Registry().push_back(this); }

// Erasing keeps the others in order, so the next directional light becomes the main one.
void Light::OnDisable() { std::erase(Registry(), this); }

const std::vector<Light*>& Light::ActiveLights() { return Registry(); }

Light* Light::MainDirectional() {
    for (Light* light : Registry()) {
        if (light->type == LightType::Directional) return light;
    }
    return nullptr;
}

}  // namespace engine
