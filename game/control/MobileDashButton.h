#pragma once

#include "engine/core/Component.h"
#include "engine/core/FieldVisitor.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventInterfaces.h"
#include "game/foundation/GameEnums.h"

namespace game {

class PlayerInfo;

// The on-screen dash button. It shows, and takes presses, only once the player has earned the
// dash ability; it refreshes when the player record is announced and when the dash reward is
// claimed, so it appears without a reload. Like the jump button, a press waits for the hub.
class MobileDashButton final : public engine::Component, public engine::IPointerDownHandler {
    ENGINE_COMPONENT(MobileDashButton)

    // ---- settings from the scene
    // Switched on and off with the visibility; when empty or the button's own object, the
    // canvas group is used instead.
    engine::Ref<engine::GameObject> buttonRoot;
    // Fades and blocks the button; the one on the same object when left empty.
    engine::Ref<engine::CanvasGroup> canvasGroup;

    void VisitFields(engine::FieldVisitor& v) override;
    void OnCreate() override;
    void OnEnable() override;
    void OnStart() override;
    void OnDisable() override;

    // Whether the button was pressed since the last call; clears the press.
    bool ConsumePressed();
    // A press waits to be taken.
    bool IsPressPending() const { return pressed; }
    // Shows the button exactly when a player state exists and it can dash.
    void RefreshVisible();
    // Whether a player state exists that can dash.
    static bool CanDashNow();

    // A pointer going down on the button is a press, while the dash is earned.
    void OnPointerDown(engine::PointerEventData& eventData) override;
    // Hub handlers: refresh on the record's announcement and on the dash reward.
    void OnPlayerInfoLoaded(PlayerInfo& info);
    void OnAreaRewardClaimed(LeafArea area, AreaRewardType rewardType);

private:
    bool pressed = false;
};

}  // namespace game
