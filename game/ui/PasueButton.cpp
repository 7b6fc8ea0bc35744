/*
 * Opens the pause panel by two routes, a click on the button and the panel stack's Escape
 * fallback, both ending in OnPauseButtonClick. The click listener lasts from OnCreate to
 * OnDestroy, the fallback only while the component is enabled.
 */
#include "game/ui/PasueButton.h"

#include "game/platform/AdManager.h"
#include "game/ui/PanelStack.h"

namespace game {

void PasueButton::VisitFields(engine::FieldVisitor& v) {
    engine::Visit(v, "pauseButton", pauseButton);
    engine::Visit(v, "pausePanel", pausePanel);
}

void PasueButton::OnCreate() {
    if (engine::Button* b = pauseButton.Get()) b->onClick.Add(this, &PasueButton::OnPauseButtonClick);
}

void PasueButton::OnDestroy() {
    if (engine::Button* b = pauseButton.Get()) b->onClick.Remove(this, &PasueButton::OnPauseButtonClick);
}

void PasueButton::OnEnable() {
    // The lambda captures this, so OnDisable has to clear it before the component goes away.
    PanelStack::SetEscapeFallback([this] { OnPauseButtonClick(); });
}

void PasueButton::OnDisable() { PanelStack::SetEscapeFallback(nullptr); }

void PasueButton::OnUpdate() {
    engine::Button* b = pauseButton.Get();
    // A button that carries this component (or holds it below) stays as the scene put it.
    if (!b || &b->GetGameObject() == &GetGameObject() || GetTransform().IsChildOf(b->GetTransform())) return;
    // Past the check above, hiding the button cannot deactivate this component, whose updates are
    // needed to show it again.
    const bool show = !PanelStack::AnyOpen();
    if (b->GetGameObject().IsActiveSelf() != show) b->GetGameObject().SetActive(show);
}

void PasueButton::OnPauseButtonClick() {
    engine::GameObject* panel = pausePanel.Get();
    if (panel) panel->SetActive(true);
    if (AdManager* ad = AdManager::instance()) ad->ShowYuanSheng(true);
}

}  // namespace game
