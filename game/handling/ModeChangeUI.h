#pragma once

#include "engine/core/Component.h"
#include "engine/core/FieldVisitor.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/ui/Button.h"

#include <string>

namespace game {

// The switch between collect mode (leaves near the player wake as physics leaves to be aimed
// at and picked up; the collect button shows) and rake mode (no leaf wakes and the awake ones
// fall asleep; the rake model and the rake button show). The game starts in collect mode.
// Each mode button shows while it leads somewhere, so the two can share one place on the
// screen and one key (Tab) toggles them. Rake mode needs the rake: without it the switch
// stays in collect mode and the pop-up tip says why.
class ModeChangeUI final : public engine::Component {
    ENGINE_COMPONENT(ModeChangeUI)

    // ---- settings from the scene
    engine::Ref<engine::GameObject> rakeObject;         // the rake model with its Rake
    engine::Ref<engine::Button> modeCollectButton;      // switches to collect mode
    engine::Ref<engine::Button> modeRakeButton;         // switches to rake mode
    engine::Ref<engine::GameObject> collectLeafButton;  // the hold-to-collect button
    engine::Ref<engine::GameObject> rakeLeafButton;     // the hold-to-rake button
    std::string notOwnedMessage = "还没有耙子";         // rake mode asked for without the rake ("no rake yet")

    void VisitFields(engine::FieldVisitor& v) override;
    void OnCreate() override;
    void OnStart() override;
    void OnDestroy() override;

    void OnCollectModeClick();
    void OnRakeModeClick();
    // Whichever mode is not on now.
    void Toggle();
    bool IsRakeMode() const { return _rakeMode; }

    // The switch of the running scene, or none.
    static ModeChangeUI* Current();

private:
    void ShowModeButtons();

    bool _rakeMode = false;
};

}  // namespace game
