#pragma once

// Small components the engine demo scene uses to show the engine at work. Not game code.

#include "engine/core/Asset.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Mesh.h"
#include "engine/render/Material.h"

#include <vector>

namespace engine {

// Draws a square field of small quads lying on the ground around its object, through
// instanced drawing in calls of at most the per-call limit, every frame.
class InstancedQuadField final : public Component {
    ENGINE_COMPONENT(InstancedQuadField)

    AssetRef<Mesh> mesh;          // default: the built-in quad
    AssetRef<Material> material;
    std::int32_t countPerSide = 40;
    float spacing = 0.25f;
    float quadSize = 0.18f;

    void VisitFields(FieldVisitor& v) override {
        Visit(v, "mesh", mesh);
        Visit(v, "material", material);
        Visit(v, "countPerSide", countPerSide);
        Visit(v, "spacing", spacing);
        Visit(v, "quadSize", quadSize);
    }
    void OnStart() override;
    void OnLateUpdate() override;

private:
    void Build();
    std::vector<Matrix4> _matrices;
    std::uint64_t _builtFor = 0;  // transform version the matrices were made for
};

// Turns its object about an axis at a steady rate.
class Spinner final : public Component {
    ENGINE_COMPONENT(Spinner)

    Vector3 degreesPerSecond{0, 45, 0};
    void VisitFields(FieldVisitor& v) override { Visit(v, "degreesPerSecond", degreesPerSecond); }
    void OnUpdate() override;
};

void RegisterDemoComponents();

}  // namespace engine
