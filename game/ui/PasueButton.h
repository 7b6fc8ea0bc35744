#pragma once

#include "engine/core/Component.h"
#include "engine/core/FieldVisitor.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/ui/Button.h"

namespace game {

// The yard's pause button: it opens the pause panel, then asks the host for the pause
// interstitial (the panel is open whatever the host does). While it is in the scene, Escape
// with no panel open opens the pause panel too. Game time goes on. While any panel is open (an
// inspection too) the button is put away: Escape or the panel's own controls close the panel,
// and the panels that lie over the top of the screen are not drawn over by it.
class PasueButton final : public engine::Component {
    ENGINE_COMPONENT(PasueButton)

    // ---- settings from the scene
    engine::Ref<engine::Button> pauseButton;
    engine::Ref<engine::GameObject> pausePanel;

    void VisitFields(engine::FieldVisitor& v) override;
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void OnUpdate() override;

    void OnPauseButtonClick();
};

}  // namespace game
