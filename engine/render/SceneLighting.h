#pragma once

#include "engine/core/Component.h"
#include "engine/render/RenderSettings.h"

namespace engine {

// A scene's sky and ambient light: applied to RenderSettings when the component becomes
// active, so each scene brings its own.
class SceneLighting final : public Component {
    ENGINE_COMPONENT(SceneLighting)

    Color skyColor = RenderSettings::DefaultSkyColor;
    Color ambientColor = RenderSettings::DefaultAmbientColor;

    void VisitFields(FieldVisitor& v) override {
        Visit(v, "skyColor", skyColor);
        Visit(v, "ambientColor", ambientColor);
    }
    void OnEnable() override {
        RenderSettings::skyColor = skyColor;
        RenderSettings::ambientColor = ambientColor;
    }
};

}  // namespace engine
