/*
 * Describes to the field system how a reference to this interface is resolved on an object and
 * checked, using dynamic_cast because the interface is not itself a Component.
 */
#include "game/control/ICollectOrInteract.h"

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

namespace game {

const engine::RefTypeInfo& ICollectOrInteract::RefType() {
    static const engine::RefTypeInfo info{
        engine::RefTypeInfo::Kind::Component, "PlayerLeafSelectionManager",
        [](engine::GameObject& g) -> engine::Component* {
            for (const auto& c : g.Components()) {
                // Components already marked for destruction are passed over, so a live one later
                // in the list can match.
                if (!c->IsDestroyRequested() && dynamic_cast<ICollectOrInteract*>(c.get())) return c.get();
            }
            return nullptr;
        },
        [](const engine::Object* o) { return dynamic_cast<const ICollectOrInteract*>(o) != nullptr; }};
    return info;
}

}  // namespace game
