#include "game/tools/GarageDoor.h"

#include "engine/core/GameObject.h"
#include "engine/tween/Tweens.h"

#include <algorithm>

namespace game {

void GarageDoor::VisitFields(engine::FieldVisitor& v) {
    engine::Visit(v, "garageDoorTransform", garageDoorTransform);
    engine::Visit(v, "openDoorDuration", openDoorDuration);
    engine::Visit(v, "openDoorRotate", openDoorRotate);
    engine::Visit(v, "closeDoorRotate", closeDoorRotate);
}

void GarageDoor::OnCreate() { garageDoorTransform = &GetTransform(); }

void GarageDoor::RotateGarageDoor(const engine::Vector3& targetRotate) {
    engine::Transform* door = garageDoorTransform.Get();
    if (!door) return;
    // Any turn of the door stops where it is, this one and whatever else moved it.
    _turn.Kill();
    engine::Tweens::KillAll(*door);
    _turn = engine::Tweens::DoLocalRotateQuaternion(*door, engine::math::Euler(targetRotate), std::max(openDoorDuration, 0.0f))
                .SetEase(engine::Ease::Linear);
}

}  // namespace game
