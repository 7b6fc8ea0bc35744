#pragma once

#include "engine/core/Component.h"
#include "engine/core/FieldVisitor.h"
#include "engine/core/Object.h"
#include "engine/ui/Button.h"

namespace game {

// The four platform page buttons of the start menu (privacy policy, more games, account
// deletion, customer service): each opens its page through the ad bridge, and the host decides
// by channel which of them show. Until the host answers they show as the scene laid them out.
class PlantformBtns final : public engine::Component {
    ENGINE_COMPONENT(PlantformBtns)

    // ---- settings from the scene
    engine::Ref<engine::Button> yinsiBtn;     // privacy policy
    engine::Ref<engine::Button> moreGameBtn;  // more games
    engine::Ref<engine::Button> zhuxiaoBtn;   // account deletion
    engine::Ref<engine::Button> KeFuBtn;      // customer service

    void VisitFields(engine::FieldVisitor& v) override;
    void OnEnable() override;
    void OnDisable() override;
    void OnStart() override;

    void YinSiBtn();
    void MoreGameBtn();
    void ZhuXiaoBtn();
    void KeFuBtnClick();
};

}  // namespace game
