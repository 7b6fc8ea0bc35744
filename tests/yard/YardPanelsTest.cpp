// The journal, the free-upgrade panel and the area banner as the shipped yard lays them out:
// one upgrade row for every ability with pips enough for its table, the detail view's icons,
// the four pages, the panel's row template, the panel rule on the canvas, and a new game that
// opens the journal on its tips tab.

#include "tests/yard/ShippedYard.h"

#include "engine/core/EnumInfo.h"
#include "engine/core/GameObject.h"
#include "game/foundation/GameEnums.h"
#include "game/player/PlayerManager.h"
#include "game/ui/JournalAreaListUI.h"
#include "game/ui/JournalPanelUI.h"
#include "game/ui/JournalToolListUI.h"
#include "game/ui/LeafAreaCompletedTipUI.h"
#include "game/ui/LeafAreaCompletedUpgradeUI.h"
#include "game/ui/PanelCursorRule.h"
#include "game/ui/PanelStack.h"
#include "game/ui/RankItem.h"
#include "game/ui/RankItemInfoUI.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/foundation/EventSystemManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using game::RankType;

TEST(YardPanels, EveryAbilityHasOneRowWithPipsForItsWholeTableAndADetailIcon) {
    yardtest::ShippedYard yard;
    const game::PlayerManager* player = game::PlayerManager::Instance();
    ASSERT_NE(player, nullptr);
    std::vector<game::RankItem*> rows;
    yard.world->FindObjectsOfType(rows, engine::IncludeInactive::Yes);
    const game::RankItemInfoUI* detail = yard.world->FindObjectOfType<game::RankItemInfoUI>(engine::IncludeInactive::Yes);
    ASSERT_NE(detail, nullptr);
    for (const RankType type : engine::EnumValues<RankType>()) {
        SCOPED_TRACE(engine::EnumName(type));
        const auto count = std::count_if(rows.begin(), rows.end(), [&](const game::RankItem* r) { return r->rankType == type; });
        ASSERT_EQ(count, 1);
        const game::RankItem& row = **std::find_if(rows.begin(), rows.end(), [&](const game::RankItem* r) { return r->rankType == type; });
        EXPECT_GE(static_cast<int>(row.rankItems.size()), player->GetMaxRank(type));
        EXPECT_GT(player->GetMaxRank(type), 0);
        EXPECT_NE(row.upgradeButton.Get(), nullptr);
        EXPECT_NE(row.rankItemNeedCoinText.Get(), nullptr);
        EXPECT_NE(row.videoIcon.Get(), nullptr);
        EXPECT_NE(row.rankItemImage.Get(), nullptr);
        for (const auto& pip : row.rankItems) EXPECT_NE(pip->activeRankImage.Get(), nullptr);
        EXPECT_EQ(std::count_if(detail->rankInfos.begin(), detail->rankInfos.end(),
                                [&](const game::RankInfo& i) { return i.rankType == type && i.iconButton.Get(); }),
                  1);
    }
}

TEST(YardPanels, TheJournalHasAPageAndATabForEachTabTypeAndItsButtonOnTheHud) {
    yardtest::ShippedYard yard;
    const game::JournalPanelUI* journal = yard.world->FindObjectOfType<game::JournalPanelUI>();
    ASSERT_NE(journal, nullptr);
    for (const game::ToogleType tab : engine::EnumValues<game::ToogleType>()) {
        SCOPED_TRACE(engine::EnumName(tab));
        EXPECT_EQ(std::count_if(journal->journalList.begin(), journal->journalList.end(),
                                [&](const game::JournalPage& p) { return p.type == tab && p.journal.Get() && p.toogleButton.Get(); }),
                  1);
        EXPECT_EQ(std::count_if(journal->toogleList.begin(), journal->toogleList.end(),
                                [&](const game::JournalToogle& t) { return t.type == tab && t.selectToogle.Get(); }),
                  1);
    }
    // The open button stays usable while the journal's own group is shut.
    ASSERT_NE(journal->openButton.Get(), nullptr);
    EXPECT_FALSE(journal->openButton->GetTransform().IsChildOf(journal->journalCanvasGroup->GetTransform()));
    EXPECT_NE(journal->closeButton.Get(), nullptr);
    EXPECT_NE(yard.world->FindObjectOfType<game::JournalAreaListUI>(engine::IncludeInactive::Yes), nullptr);
    EXPECT_NE(yard.world->FindObjectOfType<game::JournalToolListUI>(engine::IncludeInactive::Yes), nullptr);
    EXPECT_NE(yard.world->FindObjectOfType<game::PanelCursorRule>(), nullptr);

    // A new game: the journal slides in on the tips tab and is the one panel open.
    EXPECT_EQ(journal->SelectedTab(), game::ToogleType::Tips);
    EXPECT_EQ(game::PanelStack::OpenNames(), std::vector<std::string>{"JournalPanelUI"});
    EXPECT_FALSE(game::PlayerManager::Instance()->GetPlayerInfo()->newStart);
}

TEST(YardPanels, TheFreeUpgradePanelAndTheBannerAreWiredAndWaitHidden) {
    yardtest::ShippedYard yard;
    const game::LeafAreaCompletedUpgradeUI* offer = yard.world->FindObjectOfType<game::LeafAreaCompletedUpgradeUI>();
    ASSERT_NE(offer, nullptr);
    EXPECT_FALSE(offer->IsPanelShown());
    EXPECT_NE(offer->panelObject.Get(), &offer->GetGameObject());
    EXPECT_NE(offer->itemPrefab.Get(), nullptr);
    EXPECT_NE(offer->itemRoot.Get(), nullptr);
    EXPECT_NE(offer->continueButton.Get(), nullptr);
    EXPECT_NE(offer->selectAllButton.Get(), nullptr);
    EXPECT_NE(offer->stateText.Get(), nullptr);
    const game::LeafAreaCompletedTipUI* tip = yard.world->FindObjectOfType<game::LeafAreaCompletedTipUI>();
    ASSERT_NE(tip, nullptr);
    EXPECT_NE(tip->tipObject.Get(), &tip->GetGameObject());
    EXPECT_FALSE(tip->tipObject->IsActiveSelf());
    EXPECT_NE(tip->canvasGroup.Get(), nullptr);
    EXPECT_NE(tip->tipText.Get(), nullptr);
}


// Every text of the panels that sits in a one-line box holds its words on that line, with the
// texts the panels show in play: each journal tab, the free-upgrade panel of the last area (the
// longest names) and its banner.
TEST(YardPanels, EveryOneLineTextOfThePanelsFitsItsBox) {
    yardtest::ShippedYard yard;
    game::JournalPanelUI* journal = yard.world->FindObjectOfType<game::JournalPanelUI>();
    ASSERT_NE(journal, nullptr);
    ASSERT_NE(journal->GetTransform().GetParent(), nullptr);
    const engine::Transform& panels = *journal->GetTransform().GetParent();  // the panels' canvas
    int checked = 0;
    const auto check = [&](const std::string& when) {
        yard.world->RunFrame(yardtest::ShippedYard::Frame);
        std::vector<engine::Text*> texts;
        yard.world->FindObjectsOfType(texts);
        for (const engine::Text* t : texts) {
            if (!t->GetTransform().IsChildOf(panels) || t->GetText().empty()) continue;
            const engine::RectFrame frame = engine::RectTransform::FrameOf(t->GetGameObject());
            if (frame.local.height >= 2 * t->fontSize) continue;  // a box for several lines
            EXPECT_LE(t->PreferredWidth(), frame.local.width + 0.5f)
                << when << ": '" << t->GetText() << "' in " << t->GetGameObject().GetName();
            ++checked;
        }
    };
    for (const game::ToogleType tab : engine::EnumValues<game::ToogleType>()) {
        journal->OpenToogle(tab);
        check("journal " + engine::EnumName(tab));
    }
    journal->CloseJournalPanelImmediate();
    game::EventSystemManager::OnLeafAreaCompletedTipRequested.Invoke(game::LeafArea::GongJuPeng);
    check("free upgrades and banner");
    EXPECT_GT(checked, 100);
}

}  // namespace
