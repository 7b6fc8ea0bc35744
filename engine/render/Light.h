#pragma once

#include "engine/core/Component.h"
#include "engine/core/FieldVisitor.h"
#include "engine/core/Math.h"

#include <vector>

namespace engine {

ENGINE_ENUM(LightType, Directional)

// A light source. The renderer lights the scene with the first active directional light: it
// shines along its object's forward direction (+Z of its transform) with colour × intensity.
class Light final : public Component {
    ENGINE_COMPONENT(Light)

    LightType type = LightType::Directional;
    Color color = Color::White();
    float intensity = 1.0f;

    void VisitFields(FieldVisitor& v) override {
        Visit(v, "type", type);
        Visit(v, "color", color);
        Visit(v, "intensity", intensity);
    }
    void OnEnable() override;
    void OnDisable() override;

    // Lights active in the hierarchy, in the order they became so.
    static const std::vector<Light*>& ActiveLights();
    // The first active directional light, or none.
    static Light* MainDirectional();
};

}  // namespace engine
