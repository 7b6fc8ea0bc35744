/*
 * Finds the bin's outline once at creation and passes highlight changes on to it; a bin without an
 * outline ignores them.
 */
#include "game/handling/TrashBin.h"

#include "engine/core/GameObject.h"

namespace game {

void TrashBin::VisitFields(engine::FieldVisitor& v) {
    engine::Visit(v, "highlightEffect", highlightEffect);
    engine::Visit(v, "root", root);
}

void TrashBin::OnCreate() {
    // An outline assigned in the scene is kept; the search includes inactive children.
    if (highlightEffect.IsUnset()) {
        highlightEffect = GetGameObject().GetComponentInChildren<engine::OutlineHighlight>(engine::IncludeInactive::Yes);
    }
}

engine::Transform& TrashBin::TargetTransform() const {
    if (engine::Transform* target = root.Get()) return *target;
    return GetTransform();
}

void TrashBin::SetHighlighted(bool highlighted) {
    if (engine::OutlineHighlight* highlight = highlightEffect.Get()) highlight->SetHighlighted(highlighted);
}

}  // namespace game
