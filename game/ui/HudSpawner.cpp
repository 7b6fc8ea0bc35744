/*
 * Instantiates the HUD template under its own object during creation and keeps a reference to the
 * copy.
 */
#include "game/ui/HudSpawner.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace game {

void HudSpawner::VisitFields(engine::FieldVisitor& v) { engine::Visit(v, "hudTemplate", hudTemplate); }

void HudSpawner::OnCreate() {
    const engine::GameObject* source = hudTemplate.Get();
    // Without a template _hud stays empty, so Hud() has nothing to give.
    if (!source) {
        engine::Log::Warning("HudSpawner on '" + GetGameObject().GetName() + "' has no hudTemplate; no HUD is shown");
        return;
    }
    _hud = engine::Instantiate(*source, &GetTransform());
}

}  // namespace game
