/*
 * Builds one JSON object by starting from the leaf world's own figures and adding the switch's
 * mode, ownership and the model's place. Each source may be absent, and the keys added here are
 * written all the same.
 */
#include "game/handling/RakeStateDump.h"

#include "engine/core/World.h"
#include "game/handling/ModeChangeUI.h"
#include "game/handling/Rake.h"
#include "game/leafworld/LeafManager.h"
#include "game/player/PlayerManager.h"

namespace game {

engine::JsonValue RakeStateDump::Build() {
    const LeafManager* leaves = LeafManager::Instance();
    engine::JsonValue out = leaves ? leaves->DumpRakeState() : engine::JsonValue::MakeObject();
    const ModeChangeUI* modes = ModeChangeUI::Current();
    // Null means there is no mode switch, which keeps that case apart from collect mode.
    out.Add("mode", modes ? (modes->IsRakeMode() ? "rake" : "collect") : engine::JsonValue(nullptr));
    const PlayerManager* player = PlayerManager::Instance();
    out.Add("owned", player != nullptr && player->IsToolOwned(ToolType::Rake));
    engine::World* world = engine::World::TryCurrent();
    // Inactive objects are searched too, so a hidden rake still reports its position, with
    // modelShown false.
    const Rake* rake = world ? world->FindObjectOfType<Rake>(engine::IncludeInactive::Yes) : nullptr;
    const engine::Transform* model = rake ? rake->rakeTransform.Get() : nullptr;
    if (model) {
        const engine::Vector3 p = model->Position();
        out.Add("modelPosition", engine::JsonValue::Array{p.x, p.y, p.z});
        out.Add("modelShown", model->GetGameObject().IsActiveInHierarchy());
    } else {
        out.Add("modelPosition", nullptr);
        out.Add("modelShown", false);
    }
    return out;
}

}  // namespace game
