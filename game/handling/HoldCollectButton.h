#pragma once

#include "engine/core/Component.h"
#include "engine/core/FieldVisitor.h"
#include "engine/core/Object.h"
#include "engine/ui/EventInterfaces.h"
#include "engine/ui/Image.h"
#include "game/handling/CooldownImageFill.h"
#include "game/handling/HoldPointerSet.h"

namespace game {

class PlayerLeafSelectionManager;

// The on-screen collect button. A press collects the selected leaves (or opens the aimed
// tool) when `collectOnPointerDown` is set; holding it keeps collecting at the pace of the
// selection's cooldown once continuous collecting is unlocked. A filled image shows the
// collect cooldown.
class HoldCollectButton final : public engine::Component,
                                public engine::IPointerDownHandler,
                                public engine::IPointerUpHandler,
                                public engine::IPointerExitHandler {
    ENGINE_COMPONENT(HoldCollectButton)

    // ---- settings from the scene
    engine::Ref<PlayerLeafSelectionManager> leafSelectionManager;  // receives the presses
    bool collectOnPointerDown = false;
    engine::Ref<engine::Image> cooldownImage;  // filled image; may be empty

    void VisitFields(engine::FieldVisitor& v) override;
    void OnDisable() override;
    void OnUpdate() override;

    // A pointer went down on the button.
    void OnPointerDown(engine::PointerEventData& eventData) override;
    // The pointer that went down was released.
    void OnPointerUp(engine::PointerEventData& eventData) override;
    // A pointer left the button (or a finger was lifted).
    void OnPointerExit(engine::PointerEventData& eventData) override;

    // Some pointer holds the button.
    bool IsPressing() const { return _isPressing; }

private:
    void EndPointer(int pointerId);

    HoldPointerSet _pointers;
    CooldownImageFill _cooldownFill;
    bool _isPressing = false;
};

}  // namespace game
