#pragma once

#include "engine/core/Component.h"
#include "engine/core/FieldVisitor.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/ui/Button.h"

namespace game {

// The pause panel: save, settings, back to the start menu, close. It is on the open-panel
// stack while it shows, so Escape closes it.
//
// Returning to the menu saves first: the player state is written only on a few occasions, and
// leaving the yard without a save would lose every leaf and coin since the last one.
class PausePanel final : public engine::Component {
    ENGINE_COMPONENT(PausePanel)

    // ---- settings from the scene
    engine::Ref<engine::Button> returnStartButton;
    engine::Ref<engine::Button> saveButton;         // may be empty
    engine::Ref<engine::Button> closeButton;        // may be empty
    engine::Ref<engine::Button> settingsButton;     // may be empty
    engine::Ref<engine::GameObject> settingsPanel;  // may be empty

    // The scene the return button loads.
    static constexpr const char* MenuSceneName = "Menu";

    void VisitFields(engine::FieldVisitor& v) override;
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    // Writes the player record (and the leaf world) when the player state exists.
    void SaveGame();
    // Saves, loads the start menu in place of the yard and asks for the interstitial.
    void ReturnToStart();
    // Hides the panel.
    void Close();
    void OpenSettings();

private:
    bool _returning = false;
};

}  // namespace game
