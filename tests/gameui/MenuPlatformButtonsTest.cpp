// The start menu as shipped ("Menu") carries the row of platform page buttons: the host's
// channel decides which of them show, and each shown one asks the host for its page.

#include "tests/gameui/MenuTestSupport.h"

#include "engine/core/GameObject.h"
#include "engine/host/HostBridge.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "game/platform/PlantformBtns.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace menutest {
namespace {

game::PlantformBtns& Row(engine::World& world) {
    auto* row = world.FindObjectOfType<game::PlantformBtns>();
    if (!row) throw std::runtime_error("no PlantformBtns in the menu");
    return *row;
}

struct ButtonOf {
    engine::Ref<engine::Button> game::PlantformBtns::*button;
    const char* page;  // the host method it calls
};
// In the row's order on screen.
const ButtonOf Buttons[] = {
    {&game::PlantformBtns::yinsiBtn, "YinSi"},
    {&game::PlantformBtns::moreGameBtn, "More"},
    {&game::PlantformBtns::zhuxiaoBtn, "ZhuXiao"},
    {&game::PlantformBtns::KeFuBtn, "KeFu"},
};

struct ChannelCase {
    const char* channel;
    std::vector<std::string> shown;  // the pages of the buttons that show
};

TEST(MenuPlatformButtonsTest, TheChannelDecidesWhichButtonsShowAndEachShownOneOpensItsPage) {
    const ChannelCase cases[] = {
        {"Desktop", {"YinSi", "KeFu"}},  // any other channel: privacy, and the rest as laid out
        {"Vivo", {"YinSi", "KeFu"}},
        {"Oppo", {"YinSi", "More", "KeFu"}},
        {"HuaWei", {"YinSi", "ZhuXiao"}},
        {"XiaoMi", {"YinSi"}},
    };
    for (const ChannelCase& c : cases) {
        SCOPED_TRACE(c.channel);
        GameScenes game;
        // The host answers the channel request as a phone host does, one frame later.
        const std::string channel = c.channel;
        game.host->onCall = [channel](const std::string& method) {
            if (method == "CallAndroidControlPalformShow")
                engine::HostBridge::SendToGame("AdManager", "SetPalform", channel);
        };
        game.Load("Menu");
        game::PlantformBtns& row = Row(*game.world);
        // Until the host answers, the row shows as laid out.
        for (const ButtonOf& b : Buttons) {
            ASSERT_NE((row.*b.button).Get(), nullptr) << b.page;
            EXPECT_TRUE((row.*b.button).Get()->GetGameObject().IsActiveInHierarchy()) << b.page;
        }
        game.Frames(3);
        EXPECT_EQ(game.host->Count("CallAndroidControlPalformShow"), 1);

        std::vector<std::string> shown;
        for (const ButtonOf& b : Buttons) {
            engine::Button* button = (row.*b.button).Get();
            if (!button->GetGameObject().IsActiveInHierarchy()) continue;
            shown.emplace_back(b.page);
            button->Press();
            game.Frames(1);
            EXPECT_EQ(game.host->Count(b.page), 1) << b.page;
        }
        EXPECT_EQ(shown, c.shown);
    }
}

bool Overlap(const engine::Rect& a, const engine::Rect& b) {
    return a.XMin() < b.XMax() && b.XMin() < a.XMax() && a.YMin() < b.YMax() && b.YMin() < a.YMax();
}

// On the 1280 × 720 screen the row lies along the bottom edge, inside the screen, below the
// start and settings buttons, and its buttons touch neither each other nor those two.
TEST(MenuPlatformButtonsTest, TheRowSitsAlongTheBottomBelowTheMenuButtons) {
    GameScenes game;
    game.Load("Menu");
    game.Frames(1);
    game::PlantformBtns& row = Row(*game.world);
    const engine::Rect screen{0, 0, 1280, 720};
    std::vector<engine::Rect> menuButtons;
    for (const char* name : {"StartButton", "SettingsButton"}) {
        const engine::GameObject* g = game.world->Find(name);
        ASSERT_NE(g, nullptr) << name;
        menuButtons.push_back(g->GetComponent<engine::RectTransform>()->ScreenRect());
    }
    std::vector<engine::Rect> placed;
    for (const ButtonOf& b : Buttons) {
        SCOPED_TRACE(b.page);
        const engine::Rect r = (row.*b.button).Get()->GetGameObject().GetComponent<engine::RectTransform>()->ScreenRect();
        EXPECT_GE(r.XMin(), screen.XMin());
        EXPECT_LE(r.XMax(), screen.XMax());
        EXPECT_GT(r.YMin(), 0.0f) << "clear of the bottom edge";
        EXPECT_LT(r.YMax(), 0.2f * screen.height) << "along the bottom";
        for (const engine::Rect& m : menuButtons) EXPECT_LT(r.YMax(), m.YMin()) << "below the menu's buttons";
        for (const engine::Rect& other : placed) EXPECT_FALSE(Overlap(r, other));
        placed.push_back(r);
    }
}

}  // namespace
}  // namespace menutest
