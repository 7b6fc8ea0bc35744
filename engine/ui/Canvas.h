#pragma once

#include "engine/core/Component.h"
#include "engine/core/FieldVisitor.h"
#include "engine/core/Math.h"

#include <cstdint>
#include <vector>

namespace engine {

// The root of a UI tree, drawn over the 3D picture as a screen overlay. Canvases are drawn
// lowest sortOrder first (equal orders in the order they were enabled); inside a canvas,
// objects are drawn depth first in sibling order, so later siblings and children are on top.
// Pointers hit the topmost canvas first. A canvas inside another canvas's tree is part of
// that tree: its own sort order and scaler are not used.
class Canvas final : public Component {
    ENGINE_COMPONENT(Canvas)

    std::int32_t sortOrder = 0;

    void VisitFields(FieldVisitor& v) override;
    void OnEnable() override;
    void OnDisable() override;

    // Canvas units to screen pixels: the CanvasScaler's factor on this object, else 1.
    float ScaleFactor() const;
    // The canvas's size in canvas units: the screen divided by the scale factor.
    Vector2 Size() const;
    // No canvas above it in the object hierarchy.
    bool IsRootCanvas() const;

    // Enabled canvases of the live scenes, in the order they were enabled.
    static const std::vector<Canvas*>& AllCanvases();
};

}  // namespace engine
