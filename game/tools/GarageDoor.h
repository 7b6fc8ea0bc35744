#pragma once

#include "engine/core/Component.h"
#include "engine/core/FieldVisitor.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/tween/Tween.h"

namespace game {

// Swings the garage door open or shut: a turn of its local rotation to one of two Euler
// angles, linear, the shortest way. A new call replaces a running turn, starting from the
// angle the door has reached. The scene's controls (or the editor) call it; play does not.
class GarageDoor final : public engine::Component {
    ENGINE_COMPONENT(GarageDoor)

    // ---- settings from the scene
    engine::Ref<engine::Transform> garageDoorTransform;  // this object's own transform, whatever the scene says
    float openDoorDuration = 0;                           // seconds of either turn
    engine::Vector3 openDoorRotate{0, 0, 0};              // local Euler angles of the open door
    engine::Vector3 closeDoorRotate{0, 0, 0};             // local Euler angles of the shut door

    void VisitFields(engine::FieldVisitor& v) override;
    void OnCreate() override;

    void OpenGarageDoor() { RotateGarageDoor(openDoorRotate); }
    void CloseGarageDoor() { RotateGarageDoor(closeDoorRotate); }
    void RotateGarageDoor(const engine::Vector3& targetRotate);

private:
    engine::Tween _turn;
};

}  // namespace game
