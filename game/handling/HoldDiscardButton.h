#pragma once

#include "engine/core/Component.h"
#include "engine/core/FieldVisitor.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventInterfaces.h"
#include "game/handling/HoldPointerSet.h"

#include <cstdint>

namespace game {

class LeafDiscardManager;
class PlayerLeafSelectionManager;

// The on-screen discard button, shown only while the player aims at the trash bin. Holding it
// throws carried leaves in batches that grow with the holding time (real time, so a paused
// game does not stretch them), up to `maxDiscardCount` leaves a press. On the desktop a key
// holds it (KeyHoldsButton), exactly as a finger would.
class HoldDiscardButton final : public engine::Component,
                                public engine::IPointerDownHandler,
                                public engine::IPointerUpHandler,
                                public engine::IPointerExitHandler {
    ENGINE_COMPONENT(HoldDiscardButton)

    // ---- settings from the scene
    engine::Ref<LeafDiscardManager> discardManager;            // performs the throws
    engine::Ref<PlayerLeafSelectionManager> selectionManager;  // tells whether the bin is aimed at
    // Switched on and off with the button's visibility. It must not be the button's own object
    // or one of its parents (the button would stop and never show again): then, as when it is
    // empty, the canvas group shows and hides the button.
    engine::Ref<engine::GameObject> buttonRoot;
    engine::Ref<engine::CanvasGroup> canvasGroup;  // the one on this object when empty
    float discardStartSpeed = 2.0f;                // linear growth of the batch, per second, at least 0
    float discardAcceleration = 2.0f;              // quadratic growth, at least 0
    float discardInterval = 0.05f;                 // seconds between batches, at least 0.01
    std::int32_t minDiscardCount = 3;              // smallest batch, at least 1
    std::int32_t maxDiscardCount = 20;             // leaves a press throws at most, at least minDiscardCount

    static constexpr float MinimumDiscardInterval = 0.01f;

    void VisitFields(engine::FieldVisitor& v) override;
    void OnCreate() override;
    void OnStart() override;
    void OnDisable() override;
    void OnUpdate() override;

    // A pointer went down on the button.
    void OnPointerDown(engine::PointerEventData& eventData) override;
    // The pointer that went down was released.
    void OnPointerUp(engine::PointerEventData& eventData) override;
    // A pointer left the button (or a finger was lifted).
    void OnPointerExit(engine::PointerEventData& eventData) override;

    // Whether the button shows now: a bin is aimed at (or, without a selection, a discard
    // manager is set).
    bool IsVisible() const;
    // Shows or hides the button as IsVisible says.
    void RefreshVisibility();
    // The size of the batch thrown `heldSeconds` into a press, before `alreadyThrown` leaves
    // of this press are taken into account.
    int BatchSize(float heldSeconds, int alreadyThrown) const;

    bool IsPressing() const { return _isPressing; }
    // Leaves thrown in the current (or last) press.
    int DiscardedCount() const { return _discardedCount; }

private:
    void ClampSettings();
    void ThrowBatch(double now);
    void EndPointer(int pointerId);
    bool RootIsUsable() const;

    HoldPointerSet _pointers;
    bool _isPressing = false;
    double _pressStartTime = 0;
    double _nextDiscardTime = 0;
    int _discardedCount = 0;
};

}  // namespace game
