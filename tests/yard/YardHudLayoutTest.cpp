// The HUD of the shipped yard on the 1280 × 720 screen: its counters, the on-screen controls of
// every feature (walking, collecting and raking, throwing, the bags, the coin video, the
// journal and the pause button) and their key labels all lie on the screen and none covers
// another, wherever each one shows. Two controls that share one place by design (the collect
// and rake buttons, which the mode switch swaps) count as one. And the pause button, which
// sits where the panels and the banner come in at the top, is put away while a panel is open.

#include "tests/yard/ShippedYard.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Rect.h"
#include "engine/ui/RectTransform.h"
#include "game/ui/JournalPanelUI.h"
#include "game/ui/PanelStack.h"
#include "game/ui/PasueButton.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Placed {
    std::string name;
    int slot;  // elements of one slot may share their place
    engine::Rect rect;
};

bool Overlap(const engine::Rect& a, const engine::Rect& b) {
    return a.XMin() < b.XMax() && b.XMin() < a.XMax() && a.YMin() < b.YMax() && b.YMin() < a.YMax();
}

std::string PathOf(const engine::GameObject& g) {
    std::string path = g.GetName();
    for (const engine::Transform* p = g.GetTransform().GetParent(); p; p = p->GetParent()) path = p->GetGameObject().GetName() + "/" + path;
    return path;
}

TEST(YardHudLayout, EveryHudElementAndControlLiesOnTheScreenAndNoneCoversAnother) {
    yardtest::ShippedYard yard;
    // Element paths under their canvas; one slot number per place.
    const std::vector<std::pair<const char*, int>> elements = {
        {"Hud(Clone)/CoinCounter", 0},
        {"Hud(Clone)/AreaInfo", 1},
        {"Hud(Clone)/Crosshair", 2},
        {"TouchControls/CarriedLeaves", 3},
        {"TouchControls/Joystick", 4},
        {"TouchControls/JumpButton", 5},
        {"TouchControls/DashButton", 6},
        {"TouchControls/HoldDiscardButton", 7},
        {"TouchControls/CollectSlot/HoldCollectButton", 8},
        {"TouchControls/HoldRakeButton", 8},
        {"TouchControls/ModeSwitch", 9},
        {"LeafBagControls/TieLeafBagButton", 10},
        {"LeafBagControls/PickUpLeafBagButton", 11},
        {"LeafBagControls/ThrowLeafBagButton", 12},
        {"RewardButtons/AddCoinButton", 13},
        {"PauseButtonCanvas/PauseButton", 14},
    };
    std::vector<Placed> placed;
    const auto add = [&](const engine::GameObject& g, int slot) {
        placed.push_back({PathOf(g), slot, engine::RectTransform::FrameOf(g).ScreenRect()});
    };
    for (const auto& [path, slot] : elements) {
        const std::string p = path;
        const std::size_t cut = p.find('/');
        const engine::GameObject* canvas = yard.world->Find(p.substr(0, cut));
        ASSERT_NE(canvas, nullptr) << path;
        const engine::Transform* t = canvas->GetTransform().Find(p.substr(cut + 1));
        ASSERT_NE(t, nullptr) << path;
        add(t->GetGameObject(), slot);
        // A control's key label hangs under it, part of its place.
        if (const engine::Transform* key = t->Find("Key")) add(key->GetGameObject(), slot);
    }
    const game::JournalPanelUI* journal = yard.world->FindObjectOfType<game::JournalPanelUI>();
    ASSERT_NE(journal, nullptr);
    ASSERT_NE(journal->openButton.Get(), nullptr);
    add(journal->openButton->GetGameObject(), 15);

    const engine::Rect screen{0, 0, 1280, 720};
    for (std::size_t i = 0; i < placed.size(); ++i) {
        const Placed& a = placed[i];
        SCOPED_TRACE(a.name);
        EXPECT_GT(a.rect.width, 0.0f);
        EXPECT_GE(a.rect.XMin(), screen.XMin());
        EXPECT_GE(a.rect.YMin(), screen.YMin());
        EXPECT_LE(a.rect.XMax(), screen.XMax());
        EXPECT_LE(a.rect.YMax(), screen.YMax());
        for (std::size_t j = i + 1; j < placed.size(); ++j) {
            const Placed& b = placed[j];
            if (a.slot == b.slot) continue;
            EXPECT_FALSE(Overlap(a.rect, b.rect)) << "covers " << b.name;
        }
    }
}

TEST(YardHudLayout, ThePauseButtonIsPutAwayWhileAPanelIsOpen) {
    yardtest::ShippedYard yard;
    const game::PasueButton* pause = yard.world->FindObjectOfType<game::PasueButton>();
    ASSERT_NE(pause, nullptr);
    ASSERT_NE(pause->pauseButton.Get(), nullptr);
    const engine::GameObject& button = pause->pauseButton->GetGameObject();
    game::JournalPanelUI* journal = yard.world->FindObjectOfType<game::JournalPanelUI>();
    ASSERT_NE(journal, nullptr);
    // Drawn under the panels' canvases.
    const engine::Canvas* own = button.GetComponent<engine::RectTransform>()->RootCanvas();
    ASSERT_NE(own, nullptr);
    for (const char* name : {"Panels", "ToolPurchasePanel", "PauseMenu"}) {
        const engine::GameObject* canvas = yard.world->Find(name);
        ASSERT_NE(canvas, nullptr) << name;
        EXPECT_LT(own->sortOrder, canvas->GetComponent<engine::Canvas>()->sortOrder) << name;
    }

    // A new game opens the journal: no pause button over it.
    yard.world->RunFrame(yardtest::ShippedYard::Frame);
    ASSERT_FALSE(game::PanelStack::OpenNames().empty());
    EXPECT_FALSE(button.IsActiveInHierarchy());
    while (game::PanelStack::CloseTopmost()) {
    }
    yard.world->RunFrame(yardtest::ShippedYard::Frame);
    EXPECT_TRUE(button.IsActiveInHierarchy());
    journal->OpenJournalPanel();
    yard.world->RunFrame(yardtest::ShippedYard::Frame);
    EXPECT_FALSE(button.IsActiveInHierarchy());
    journal->CloseJournalPanelImmediate();
    yard.world->RunFrame(yardtest::ShippedYard::Frame);
    EXPECT_TRUE(button.IsActiveInHierarchy());
}

}  // namespace
