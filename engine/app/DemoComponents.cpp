/*
 * Draws a grid of flat quads with instancing and turns objects at a steady rate. The grid's
 * matrices are built at start and kept between frames; the late update rebuilds them when the
 * object's transform has changed, then draws them in batches. RegisterDemoComponents has to run
 * before a scene can name these types.
 */
#include "engine/app/DemoComponents.h"

#include "engine/core/ComponentTypes.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/render/Graphics.h"

#include <algorithm>
#include <span>

namespace engine {

void InstancedQuadField::OnStart() {
    if (!mesh) mesh = Assets::TryLoad<Mesh>("builtin/quad");
    Build();
}

void InstancedQuadField::Build() {
    const int n = std::max(0, countPerSide);
    _matrices.clear();
    _matrices.reserve(static_cast<std::size_t>(n) * static_cast<std::size_t>(n));
    const Transform& t = GetTransform();
    // Centres the grid on the object: with 40 quads 0.25 apart, half is 4.875, so the positions
    // run from -4.875 to 4.875.
    const float half = 0.5f * spacing * static_cast<float>(n - 1);
    // Quads face up: the built-in quad faces -Z, so it is tipped forward by 90 degrees.
    const Quaternion lieFlat = math::Euler(90, 0, 0);
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            const Vector3 local{spacing * static_cast<float>(i) - half, 0.01f, spacing * static_cast<float>(j) - half};
            // The turn depends only on the cell, so the field looks varied but comes out the same
            // on each rebuild.
            const Quaternion turn = math::Euler(0, static_cast<float>((i * 37 + j * 11) % 360), 0);
            _matrices.push_back(math::TRS(t.TransformPoint(local), turn * lieFlat, Vector3(quadSize)));
        }
    }
    _builtFor = t.ChangeVersion();
}

void InstancedQuadField::OnLateUpdate() {
    if (!mesh || !material) return;
    if (GetTransform().ChangeVersion() != _builtFor) Build();
    const std::span<const Matrix4> all(_matrices);
    // The last batch takes what is left, and an empty field makes no draw call.
    for (std::size_t at = 0; at < all.size(); at += Graphics::MaxInstancesPerCall) {
        const std::size_t count = std::min(Graphics::MaxInstancesPerCall, all.size() - at);
        Graphics::DrawMeshInstanced(*mesh, 0, *material, all.subspan(at, count));
    }
}

void Spinner::OnUpdate() { GetTransform().Rotate(degreesPerSecond * Time::DeltaTime()); }

void RegisterDemoComponents() {
    ComponentTypes::Register<InstancedQuadField>();
    ComponentTypes::Register<Spinner>();
}

}  // namespace engine
