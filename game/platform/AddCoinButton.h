#pragma once

#include "engine/core/Component.h"
#include "engine/core/FieldVisitor.h"
#include "engine/core/Object.h"
#include "engine/ui/Button.h"

namespace game {

// A button that asks for a reward video and pays the player a fixed sum for each one watched.
class AddCoinButton final : public engine::Component {
    ENGINE_COMPONENT(AddCoinButton)

    // Coins paid per watched video.
    static constexpr float RewardCoins = 10.0f;

    // ---- settings from the scene
    engine::Ref<engine::Button> addCoinButton;

    void VisitFields(engine::FieldVisitor& v) override;
    void OnCreate() override;
    void OnDestroy() override;

    // Asks for the video; its answer pays RewardCoins.
    void GetReward();
};

}  // namespace game
