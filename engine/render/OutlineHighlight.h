#pragma once

#include "engine/core/Component.h"
#include "engine/core/FieldVisitor.h"
#include "engine/core/Math.h"

#include <vector>

namespace engine {

// Where the outline shows: Visible draws it around the parts of the object the camera sees
// (things in front hide the object and its outline); Always draws it around the whole
// silhouette, through whatever stands in front.
ENGINE_ENUM(OutlineMode, Visible, Always)

// A coloured outline around an object's mesh renderers and those of its children, switched
// on and off by the game (selection, aiming). Drawn after the scene, in screen space, so it
// follows the drawn shape: cut-out leaves get an outline around the leaf, not its quad.
class OutlineHighlight final : public Component {
    ENGINE_COMPONENT(OutlineHighlight)

    Color color{1.0f, 0.85f, 0.25f, 1.0f};
    // In pixels of the picture.
    float width = 3.0f;
    OutlineMode mode = OutlineMode::Visible;

    void VisitFields(FieldVisitor& v) override {
        Visit(v, "color", color);
        Visit(v, "width", width);
        Visit(v, "mode", mode);
        Visit(v, "highlighted", _highlighted);
    }
    void OnEnable() override;
    void OnDisable() override;

    // Shows or hides the outline (shown only while the component is also active and enabled).
    void SetHighlighted(bool highlighted) { _highlighted = highlighted; }
    bool IsHighlighted() const { return _highlighted; }

    // Components active in the hierarchy, highlighted or not.
    static const std::vector<OutlineHighlight*>& ActiveHighlights();

    // Widths are clamped to this many pixels, the reach of the outline pass's search.
    static constexpr float MaxWidth = 16.0f;

private:
    bool _highlighted = false;
};

}  // namespace engine
