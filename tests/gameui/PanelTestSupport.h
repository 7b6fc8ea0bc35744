#pragma once

// Shared pieces of the panel tests (journal, upgrade rows, free-upgrade panel, area banner): the
// HUD fixture with a player state on upgrade tables the test writes, the ad bridge answered by
// the desktop host as a headless run answers it (the next frame), and small builders for the
// widgets a panel is wired to.

#include "tests/gameui/HudTestSupport.h"

#include "engine/app/Application.h"
#include "engine/host/DesktopHost.h"
#include "engine/host/HostBridge.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/foundation/PlayerSkill.h"
#include "game/foundation/Skill.h"
#include "game/foundation/SkillInfo.h"
#include "game/platform/AdManager.h"
#include "game/platform/PlatformModule.h"
#include "game/ui/PanelStack.h"

#include <memory>
#include <string>
#include <vector>

namespace game::hudtest {

// A table of one ability: `prices[i]` and `values[i]` make step i.
inline SkillInfo Ability(RankType rankType, std::vector<float> prices, std::vector<float> values, std::string name = {}) {
    SkillInfo info;
    info.rankType = rankType;
    info.name = name.empty() ? engine::EnumName(rankType) : std::move(name);
    info.description = info.name + " 的说明";
    info.upgradeName = {info.name + " 数值"};
    for (std::size_t i = 0; i < prices.size(); ++i) {
        Skill step;
        step.coastCoinCount = prices[i];
        if (i < values.size()) step.rankValue = {values[i]};
        info.skill.push_back(step);
    }
    return info;
}

class PanelTest : public HudTest {
protected:
    void SetUp() override {
        HudTest::SetUp();
        PanelStack::Clear();
        engine::HostBridge::Reset();
        engine::Application::SetHeadless(true);
        auto made = std::make_unique<engine::DesktopHost>();
        host = made.get();
        engine::HostBridge::Install(std::move(made));
        engine::HostBridge::Attach(*world);
    }
    void TearDown() override {
        world.reset();
        engine::HostBridge::Reset();
        PanelStack::Clear();
        HudTest::TearDown();
    }

    // The player state on `table`, with `coins`.
    PlayerManager& MakePlayerOn(std::shared_ptr<PlayerSkill> table, float coins) {
        PlayerManager& p = MakePlayer(coins);
        p.skill = engine::AssetRef<PlayerSkill>(std::move(table));
        return p;
    }
    // The shipped upgrade tables.
    PlayerManager& MakePlayerOnShippedTables(float coins) {
        return MakePlayerOn(engine::Assets::Load<PlayerSkill>("config/PlayerSkill"), coins);
    }
    static std::shared_ptr<PlayerSkill> Table(std::vector<SkillInfo> hand, std::vector<SkillInfo> rake = {},
                                              std::vector<SkillInfo> blower = {}) {
        auto table = std::make_shared<PlayerSkill>();
        table->handSkills = std::move(hand);
        table->RakeSkills = std::move(rake);
        table->BlowerSkills = std::move(blower);
        return table;
    }

    // The game's ad bridge, as the yard carries it.
    AdManager& MakeAds() {
        engine::GameObject* object = world->CreateGameObject("AdManager");
        return *object->AddComponent<AdManager>();
    }

    // A UI object under `parent` (or a root of the running scene).
    engine::GameObject& Ui(const std::string& name, engine::GameObject* parent = nullptr) {
        engine::GameObject* o = world->CreateGameObject(name, parent ? &parent->GetTransform() : nullptr);
        o->AddComponent<engine::RectTransform>();
        return *o;
    }
    // The root of a layout built as a template: its components are filled before a copy of it
    // is created (Place), as the scene loader fills them, and the template itself never runs.
    engine::GameObject& TemplateRoot(const std::string& name) {
        engine::GameObject* o = world->CreateGameObjectInScene(name, engine::World::TemplateScene);
        o->AddComponent<engine::RectTransform>();
        return *o;
    }
    // A live copy of a template's component, with its lifecycle run.
    template <class T>
    T& Place(const T& templateComponent) {
        return *world->Instantiate(templateComponent);
    }
    engine::Text& MakeText(const std::string& name, engine::GameObject* parent = nullptr) {
        return *Ui(name, parent).AddComponent<engine::Text>();
    }
    engine::Image& MakeImage(const std::string& name, engine::GameObject* parent = nullptr) {
        return *Ui(name, parent).AddComponent<engine::Image>();
    }
    engine::Button& MakeButton(const std::string& name, engine::GameObject* parent = nullptr) {
        engine::GameObject& o = Ui(name, parent);
        o.AddComponent<engine::Image>();
        return *o.AddComponent<engine::Button>();
    }

    // The player record as saved, or "" when nothing was saved.
    std::string SavedRecord() const { return store->GetString(std::string(PlayerManager::PlayerInfoPrefsKey)); }
    // "GameVideo" calls the host received.
    int VideoCalls() const {
        int n = 0;
        for (const engine::HostCall& call : host->Calls()) n += call.method == "GameVideo";
        return n;
    }

    engine::DesktopHost* host = nullptr;
};

}  // namespace game::hudtest
