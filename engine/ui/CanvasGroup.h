#pragma once

#include "engine/core/Component.h"
#include "engine/core/FieldVisitor.h"

namespace engine {

class GameObject;

// Settings for an object and everything below it: alpha multiplies the opacity of every
// widget in the subtree (groups inside groups multiply); with blocksRaycasts off, pointers go
// through the subtree's widgets to whatever lies below; with interactable off, the buttons
// and sliders of the subtree ignore pointers (they still catch them: other handlers are not
// affected, as a group that should let pointers through switches blocksRaycasts off).
// ignoreParentGroups makes the group start afresh instead of combining with groups above.
class CanvasGroup final : public Component {
    ENGINE_COMPONENT(CanvasGroup)

    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;
    bool ignoreParentGroups = false;

    void VisitFields(FieldVisitor& v) override;

    // Accessors tweens animate through; alpha is kept within 0..1.
    float Alpha() const { return alpha; }
    void SetAlpha(float a);

    // What the enabled groups on an object and its parents say, combined.
    static bool AllowsInteraction(const GameObject& object);
    static bool AllowsRaycasts(const GameObject& object);
    static float CombinedAlpha(const GameObject& object);
};

}  // namespace engine
