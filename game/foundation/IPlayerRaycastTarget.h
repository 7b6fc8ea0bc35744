#pragma once

#include "game/foundation/GameEnums.h"

namespace game {

// What the objects the camera ray can select have in common (physical leaves, the trash bin,
// leaf bags, scene tools). The selection looks the concrete classes up directly; this only
// fixes the two operations they share.
class IPlayerRaycastTarget {
public:
    virtual ~IPlayerRaycastTarget() = default;

    // The kind of object, a constant of the implementing class.
    virtual PlayerRaycastTargetType TargetType() const = 0;
    // Switches the object's highlight on or off.
    virtual void SetHighlighted(bool highlighted) = 0;

protected:
    IPlayerRaycastTarget() = default;
    IPlayerRaycastTarget(const IPlayerRaycastTarget&) = default;
    IPlayerRaycastTarget& operator=(const IPlayerRaycastTarget&) = default;
};

}  // namespace game
