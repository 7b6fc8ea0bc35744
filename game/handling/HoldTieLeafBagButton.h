#pragma once

#include "engine/core/Component.h"
#include "engine/core/FieldVisitor.h"
#include "engine/core/Object.h"
#include "engine/ui/EventInterfaces.h"
#include "engine/ui/Image.h"
#include "game/handling/HoldPointerSet.h"

#include <string>
#include <string_view>

namespace game {

class PlayerLeafBagManager;

// The on-screen tie button: held for `tieDuration` with a full load, it ties the load into a
// bag while a filled image shows the progress. Pressed with a load that is not full, it says
// so. On the desktop a key holds it (KeyHoldsButton), exactly as a finger would.
class HoldTieLeafBagButton final : public engine::Component,
                                   public engine::IPointerDownHandler,
                                   public engine::IPointerUpHandler,
                                   public engine::IPointerExitHandler {
    ENGINE_COMPONENT(HoldTieLeafBagButton)

    static constexpr std::string_view DefaultNotFullMessage = "落叶未满";  // the leaves are not full
    static constexpr float MinimumTieDuration = 0.01f;

    // ---- settings from the scene
    engine::Ref<PlayerLeafBagManager> leafBagManager;  // ties the bag when the hold completes
    engine::Ref<engine::Image> progressImage;          // filled 0 to 1 while held; may be empty
    float tieDuration = 1.0f;                          // seconds held, at least MinimumTieDuration
    bool useUnscaledTime = false;                      // real time instead of game time
    bool showNotFullMessage = true;
    std::string notFullMessage{DefaultNotFullMessage};

    void VisitFields(engine::FieldVisitor& v) override;
    void OnCreate() override;
    void OnDisable() override;
    void OnUpdate() override;

    // A pointer went down on the button.
    void OnPointerDown(engine::PointerEventData& eventData) override;
    // The pointer that went down was released.
    void OnPointerUp(engine::PointerEventData& eventData) override;
    // A pointer left the button (or a finger was lifted).
    void OnPointerExit(engine::PointerEventData& eventData) override;

    bool IsPressing() const { return _isPressing; }
    bool HasTiedThisPress() const { return _hasTiedThisPress; }

private:
    double Now() const;
    void SetProgress(float progress);
    void EndPointer(int pointerId);
    void EndPress();

    HoldPointerSet _pointers;
    bool _isPressing = false;
    bool _hasTiedThisPress = false;
    double _pressStartTime = 0;
};

}  // namespace game
