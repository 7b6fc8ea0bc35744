/*
 * Connects the pause panel's buttons to its methods and keeps its place on the panel stack. Button
 * callbacks last from OnCreate to OnDestroy, while the stack entry lasts only from OnEnable to
 * OnDisable. Closing just deactivates the object, so the same panel can be shown again with its
 * callbacks still in place.
 */
#include "game/ui/PausePanel.h"

#include "engine/app/SceneManager.h"
#include "game/platform/AdManager.h"
#include "game/player/PlayerManager.h"
#include "game/ui/PanelStack.h"

namespace game {

void PausePanel::VisitFields(engine::FieldVisitor& v) {
    engine::Visit(v, "returnStartButton", returnStartButton);
    engine::Visit(v, "saveButton", saveButton);
    engine::Visit(v, "closeButton", closeButton);
    engine::Visit(v, "settingsButton", settingsButton);
    engine::Visit(v, "settingsPanel", settingsPanel);
}

void PausePanel::OnCreate() {
    if (engine::Button* b = returnStartButton.Get()) b->onClick.Add(this, &PausePanel::ReturnToStart);
    if (engine::Button* b = saveButton.Get()) b->onClick.Add(this, &PausePanel::SaveGame);
    if (engine::Button* b = closeButton.Get()) b->onClick.Add(this, &PausePanel::Close);
    if (engine::Button* b = settingsButton.Get()) b->onClick.Add(this, &PausePanel::OpenSettings);
}

// Each Remove names the same object and method as its Add in OnCreate, so a button added there
// needs its line here too.
void PausePanel::OnDestroy() {
    if (engine::Button* b = returnStartButton.Get()) b->onClick.Remove(this, &PausePanel::ReturnToStart);
    if (engine::Button* b = saveButton.Get()) b->onClick.Remove(this, &PausePanel::SaveGame);
    if (engine::Button* b = closeButton.Get()) b->onClick.Remove(this, &PausePanel::Close);
    if (engine::Button* b = settingsButton.Get()) b->onClick.Remove(this, &PausePanel::OpenSettings);
}

void PausePanel::OnEnable() {
    // Showing the panel again re-arms the return button, which ReturnToStart locks on its first
    // click.
    _returning = false;
    PanelStack::Push(*this, [this] { Close(); });
}

void PausePanel::OnDisable() { PanelStack::Remove(*this); }

void PausePanel::SaveGame() {
    if (PlayerManager* player = PlayerManager::Instance()) player->SaveGame();
}

void PausePanel::ReturnToStart() {
    if (_returning) return;  // the menu is already on its way
    // Set before the work starts, so a second click neither saves, loads the scene nor asks for
    // the ad again.
    _returning = true;
    SaveGame();
    engine::SceneManager::LoadScene(MenuSceneName);
    if (AdManager* ad = AdManager::instance()) ad->ShowYuanSheng(true);
}

void PausePanel::Close() { GetGameObject().SetActive(false); }

void PausePanel::OpenSettings() {
    if (engine::GameObject* panel = settingsPanel.Get()) panel->SetActive(true);
}

}  // namespace game
