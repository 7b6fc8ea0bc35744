#pragma once

#include "engine/core/Component.h"
#include "engine/core/FieldVisitor.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"

namespace game {

// Places the HUD in a scene from its object template, so a scene needs one object with one
// reference ({"template": "templates/Hud"}) and the HUD's layout lives in one file shared by
// every scene that shows it. The copy is made under this object when it is created.
class HudSpawner final : public engine::Component {
    ENGINE_COMPONENT(HudSpawner)

    // ---- settings from the scene
    engine::Ref<engine::GameObject> hudTemplate;  // the root of the HUD template

    void VisitFields(engine::FieldVisitor& v) override;
    void OnCreate() override;

    // The HUD made from the template, or none (no template, or not made yet).
    engine::GameObject* Hud() const { return _hud.Get(); }

private:
    engine::Ref<engine::GameObject> _hud;
};

}  // namespace game
