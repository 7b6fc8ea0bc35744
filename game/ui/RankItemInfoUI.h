#pragma once

#include "engine/core/Component.h"
#include "engine/core/Delegate.h"
#include "engine/core/FieldVisitor.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/foundation/GameEnums.h"
#include "game/ui/RankInfo.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace game {

class PlayerInfo;
struct Skill;
struct SkillInfo;

// The detail view beside the ability rows: the coin balance and, for the ability chosen with
// the icon buttons, its name, description, the label of the value it changes, the value now
// and the value after the next step.
//
// Whenever it becomes active it shows its ability afresh (the first icon's when none was
// chosen yet): ranks can change while the view is hidden (a free upgrade after an area), and it
// hears no events then.
class RankItemInfoUI final : public engine::Component {
    ENGINE_COMPONENT(RankItemInfoUI)

    // ---- settings from the scene
    engine::Ref<engine::Text> coinText;
    engine::Ref<engine::Text> rankName;
    engine::Ref<engine::Text> rankDescription;
    engine::Ref<engine::Text> upgradeName;
    engine::Ref<engine::Text> upgradeValue;  // value after the next step
    engine::Ref<engine::Text> preValue;      // value now
    engine::Ref<engine::GameObject> arrowObject;
    std::vector<RankInfo> rankInfos;

    // ---- shown state
    RankType currentRankType = RankType::ContinuesCollect;
    bool hasCurrentRankType = false;

    void VisitFields(engine::FieldVisitor& v) override;
    void OnEnable() override;
    void OnDisable() override;

    void RegisterIconButtons();
    void UnregisterIconButtons();

    // Hub handlers.
    void OnCoinCountChanged(float coinCount);
    void OnRankUpgraded(RankType rankType, int newRank);
    void OnPlayerInfoLoaded(PlayerInfo& info);

    // Shows `rankType`'s texts.
    void ShowRankInfo(RankType rankType);
    void SetEmptyInfo();
    void RefreshCoinText();

    static std::string GetUpgradeName(const SkillInfo& entry);
    static std::string GetCurrentValue(RankType rankType, const SkillInfo& entry);
    static std::string GetNextValue(RankType rankType, const SkillInfo& entry);
    // A step's first value with at most two decimals; "--" without one.
    static std::string GetSkillValueText(const Skill* step);
    static void SetText(engine::Text* widget, std::string_view value);

    // Callbacks this view added to the icon buttons.
    std::size_t RegisteredButtonCount() const { return buttonActions.size(); }

private:
    std::vector<std::pair<engine::Ref<engine::Button>, engine::DelegateToken>> buttonActions;
};

}  // namespace game
