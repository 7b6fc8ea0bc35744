#pragma once

#include "engine/core/Asset.h"
#include "engine/core/Component.h"
#include "engine/core/FieldVisitor.h"
#include "engine/core/Object.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/foundation/GameEnums.h"

#include <functional>
#include <string>
#include <string_view>

namespace game {

struct Skill;
struct SkillInfo;

// One row of the free-upgrade panel: an ability's icon, name, description, level and its value
// now and after the next step, with the button that takes the step for free. The panel fills it
// and decides what the button does.
class LeafAreaFreeUpgradeItemUI final : public engine::Component {
    ENGINE_COMPONENT(LeafAreaFreeUpgradeItemUI)

    using UpgradeClicked = std::function<void(RankType)>;

    // ---- settings from the scene
    engine::Ref<engine::Image> iconImage;
    engine::Ref<engine::Text> nameText;
    engine::Ref<engine::Text> descriptionText;
    engine::Ref<engine::Text> levelText;
    engine::Ref<engine::Text> currentValueText;
    engine::Ref<engine::Text> nextValueText;
    engine::Ref<engine::Button> upgradeButton;

    // ---- set by the panel
    RankType rankType = RankType::ContinuesCollect;
    UpgradeClicked onUpgradeClicked;

    void VisitFields(engine::FieldVisitor& v) override;
    void OnEnable() override;
    void OnDisable() override;

    // Fills the row for `type`; the button is interactable only with `canUpgrade`.
    void Refresh(RankType type, const engine::AssetRef<engine::Sprite>& icon, UpgradeClicked upgradeClicked,
                 bool canUpgrade);
    void OnUpgradeButtonClicked();
    void SetIcon(const engine::AssetRef<engine::Sprite>& icon);

    std::string GetCurrentValueText(int currentRank, const SkillInfo& skillInfo) const;
    static std::string GetNextValueText(int currentRank, int maxRank, const SkillInfo& skillInfo);
    static std::string GetSkillValueText(const Skill* skill);
    static void SetText(engine::Text* widget, std::string_view value);
};

}  // namespace game
