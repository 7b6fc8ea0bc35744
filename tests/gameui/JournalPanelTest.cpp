// The journal: its slide in and out in frames of 1/20 s, its tabs, the objects it switches off
// while open, the opening on the tips tab at a new game's first start, the journal key, and the
// desktop's panel rule (Escape and the cursor) through the real input path.

#include "tests/gameui/PanelTestSupport.h"

#include "engine/core/World.h"
#include "engine/input/Cursor.h"
#include "engine/input/Input.h"
#include "engine/input/InputEvent.h"
#include "game/player/PlayerInfo.h"
#include "game/ui/JournalPanelUI.h"
#include "game/ui/PanelCursorRule.h"

#include <array>
#include <optional>
#include <string>

namespace game::hudtest {
namespace {

using Tab = ToogleType;
constexpr std::array<Tab, 4> Tabs = {Tab::Main, Tab::Upgrade, Tab::Favorite, Tab::Tips};

class JournalTest : public PanelTest {
protected:
    void SetUp() override {
        PanelTest::SetUp();
        engine::Input::Reset();
        engine::Input::SetHasWindow(false);
        world->AddFrameHook(engine::FramePhase::Input, [] { engine::Input::BeginFrame(); });
        hudButton = &Ui("HudButton");
        wasOff = &Ui("WasOff");
        wasOff->SetActive(false);
    }
    void TearDown() override {
        PanelTest::TearDown();
        engine::Input::Reset();
        engine::Input::SetEscapeFreesCursor(true);
    }

    // The player (unless there is one), then the journal; `newGame`, when given, marks the
    // record as a first start or not.
    JournalPanelUI& MakeJournal(std::optional<bool> newGame = false) {
        if (!player) MakePlayer(0);
        if (newGame) player->GetPlayerInfo()->newStart = *newGame;
        engine::GameObject& root = TemplateRoot("Journal");
        root.GetComponent<engine::RectTransform>()->SetAnchoredPosition({20, -10});
        auto* group = root.AddComponent<engine::CanvasGroup>();
        auto* made = root.AddComponent<JournalPanelUI>();
        made->journalCanvasGroup = group;
        made->openButton = &MakeButton("Open");  // on the HUD, outside the journal's group
        made->closeButton = &MakeButton("Close", &root);
        for (Tab t : Tabs) {
            const std::string name = engine::EnumName(t);
            made->toogleList.push_back(JournalToogle{t, engine::Ref<engine::GameObject>(&Ui(name + "Selected", &root))});
            made->journalList.push_back(
                JournalPage{t, engine::Ref<engine::Button>(&MakeButton(name + "Tab", &root)),
                            engine::Ref<engine::GameObject>(&Ui(name + "Page", &root))});
        }
        // A second page of the upgrades, without a tab marker of its own.
        made->journalList.push_back(JournalPage{Tab::Upgrade, {}, engine::Ref<engine::GameObject>(&Ui("UpgradeExtra", &root))});
        made->needClosedPanel = {engine::Ref<engine::GameObject>(hudButton), {}, engine::Ref<engine::GameObject>(wasOff)};
        JournalPanelUI& journal = Place(*made);
        RunFrames(1);
        return journal;
    }
    static engine::Vector2 At(const JournalPanelUI& j) {
        return j.journalCanvasGroup->GetGameObject().GetComponent<engine::RectTransform>()->AnchoredPosition();
    }
    static float Alpha(const JournalPanelUI& j) { return j.journalCanvasGroup->Alpha(); }
    static bool Blocks(const JournalPanelUI& j) { return j.journalCanvasGroup->blocksRaycasts; }
    // "M" for a shown page or marker, "." for a hidden one, pages then markers:
    // main, upgrade, favourite, tips, the extra upgrade page | the four markers.
    static std::string Look(const JournalPanelUI& j) {
        std::string s;
        for (const JournalPage& p : j.journalList) s += p.journal->IsActiveSelf() ? 'M' : '.';
        s += '|';
        for (const JournalToogle& t : j.toogleList) s += t.selectToogle->IsActiveSelf() ? 'M' : '.';
        return s;
    }
    // A press in one frame, the release in the next.
    void Key(engine::KeyCode key) {
        engine::Input::Feed(engine::InputEvent::KeyDown(key));
        RunFrames(1);
        engine::Input::Feed(engine::InputEvent::KeyUp(key));
    }

    engine::GameObject* hudButton = nullptr;  // on, and switched off while the journal is open
    engine::GameObject* wasOff = nullptr;     // off before the journal opened, and stays so
};

TEST_F(JournalTest, StartsClosedOffScreenToTheLeftOnItsFirstTab) {
    JournalPanelUI& j = MakeJournal();
    EXPECT_EQ(j.CurrentState(), JournalPanelUI::State::Closed);
    EXPECT_EQ(At(j), engine::Vector2(-1180, -10));  // 20 − 1200
    EXPECT_FLOAT_EQ(Alpha(j), 0);
    EXPECT_FALSE(Blocks(j));
    EXPECT_FALSE(j.journalCanvasGroup->interactable);
    EXPECT_EQ(j.SelectedTab(), Tab::Main);
    EXPECT_EQ(Look(j), "M....|M...");
    EXPECT_TRUE(hudButton->IsActiveSelf());
    EXPECT_FALSE(PanelStack::AnyOpen());
}

TEST_F(JournalTest, SlidesInWithCubicEaseOutAndOutWithCubicEaseIn) {
    JournalPanelUI& j = MakeJournal();
    j.openButton->Press();
    EXPECT_EQ(j.CurrentState(), JournalPanelUI::State::Opening);
    EXPECT_FLOAT_EQ(Alpha(j), 1);
    EXPECT_TRUE(Blocks(j));
    EXPECT_FALSE(hudButton->IsActiveSelf());
    EXPECT_EQ(PanelStack::OpenNames(), std::vector<std::string>{"JournalPanelUI"});
    // 0.15 of 0.35 s: 1 − (4/7)³ = 0.813 of 1200 covered, x = −1180 + 976.1 = −203.9.
    Play(0.15f);
    EXPECT_NEAR(At(j).x, -203.9f, 0.5f);
    Play(0.2f);
    EXPECT_EQ(At(j), engine::Vector2(20, -10));
    EXPECT_EQ(j.CurrentState(), JournalPanelUI::State::Open);

    j.closeButton->Press();
    EXPECT_EQ(j.CurrentState(), JournalPanelUI::State::Closing);
    EXPECT_FALSE(PanelStack::AnyOpen());
    // 0.1 of 0.25 s: 0.4³ = 0.064 of the way, x = 20 − 76.8 = −56.8; still shown, the button still off.
    Play(0.1f);
    EXPECT_NEAR(At(j).x, -56.8f, 0.5f);
    EXPECT_FLOAT_EQ(Alpha(j), 1);
    EXPECT_FALSE(hudButton->IsActiveSelf());
    Play(0.15f);
    EXPECT_EQ(j.CurrentState(), JournalPanelUI::State::Closed);
    EXPECT_EQ(At(j), engine::Vector2(-1180, -10));
    EXPECT_FLOAT_EQ(Alpha(j), 0);
    EXPECT_FALSE(Blocks(j));
    EXPECT_TRUE(hudButton->IsActiveSelf());
}

// What was off before the journal opened stays off when it closes; and an object switched off
// by the journal comes back even when the journal is opened again while sliding out.
TEST_F(JournalTest, ClosingSwitchesOnOnlyWhatOpeningSwitchedOff) {
    JournalPanelUI& j = MakeJournal();
    j.openButton->Press();
    Play(0.35f);
    j.closeButton->Press();
    Play(0.1f);
    j.openButton->Press();  // while closing: starts again from the far left
    EXPECT_EQ(At(j), engine::Vector2(-1180, -10));
    EXPECT_EQ(j.CurrentState(), JournalPanelUI::State::Opening);
    Play(0.35f);
    j.CloseJournalPanelImmediate();
    EXPECT_TRUE(hudButton->IsActiveSelf());
    EXPECT_FALSE(wasOff->IsActiveSelf());
    EXPECT_EQ(At(j), engine::Vector2(-1180, -10));
    EXPECT_FLOAT_EQ(Alpha(j), 0);
}

TEST_F(JournalTest, ATabShowsItsPagesAndItsMarkerOnly) {
    JournalPanelUI& j = MakeJournal();
    j.openButton->Press();
    Play(0.35f);
    struct Case {
        std::size_t tab;
        const char* look;
    };
    // The upgrades have two pages; the extra one follows its type without a marker.
    const Case cases[] = {{1, ".M..M|.M.."}, {3, "...M.|...M"}, {2, "..M..|..M."}, {0, "M....|M..."}};
    for (const Case& c : cases) {
        j.journalList[c.tab].toogleButton->Press();
        EXPECT_EQ(Look(j), c.look);
        EXPECT_EQ(j.SelectedTab(), Tabs[c.tab]);
    }
    // Closing and opening again keeps the tab chosen last.
    j.OpenToogle(Tab::Favorite);
    j.CloseJournalPanelImmediate();
    j.openButton->Press();
    EXPECT_EQ(j.SelectedTab(), Tab::Favorite);
    EXPECT_EQ(Look(j), "..M..|..M.");
}

// A new game opens the journal by itself on the tips tab, and the cleared first-start flag is
// saved at once: the next start, from what is stored, keeps the journal shut.
TEST_F(JournalTest, ANewGameOpensItOnTheTipsTabOnceAndTheNextStartDoesNot) {
    JournalPanelUI& j = MakeJournal(true);
    EXPECT_EQ(j.CurrentState(), JournalPanelUI::State::Opening);
    EXPECT_EQ(j.SelectedTab(), Tab::Tips);
    EXPECT_EQ(Look(j), "...M.|...M");
    EXPECT_FALSE(player->GetPlayerInfo()->newStart);
    EXPECT_NE(SavedRecord().find(R"("newStart":false)"), std::string::npos) << SavedRecord();

    // The next start: a new world on the same store, the record read back from it.
    world.reset();
    world = std::make_unique<engine::World>();
    world->AddFrameHook(engine::FramePhase::Input, [] { engine::Input::BeginFrame(); });
    PanelStack::Clear();
    player = nullptr;
    hudButton = &Ui("HudButton");
    wasOff = &Ui("WasOff");
    MakePlayer(0);
    JournalPanelUI& next = MakeJournal(std::nullopt);
    EXPECT_EQ(next.CurrentState(), JournalPanelUI::State::Closed);
    EXPECT_EQ(next.SelectedTab(), Tab::Main);
    EXPECT_FALSE(PanelStack::AnyOpen());
}


TEST_F(JournalTest, TheJournalKeyOpensAndClosesItButNotOverAnotherPanel) {
    JournalPanelUI& j = MakeJournal();
    Key(engine::KeyCode::J);
    RunFrames(1);
    EXPECT_EQ(j.CurrentState(), JournalPanelUI::State::Opening);
    Play(0.35f);
    Key(engine::KeyCode::J);
    RunFrames(1);
    EXPECT_EQ(j.CurrentState(), JournalPanelUI::State::Closing);
    Play(0.25f);

    // The free upgrades of a cleared area in front: the key leaves the journal shut.
    PanelStack::Push(*hudButton->GetComponent<engine::RectTransform>(), [] {});
    Key(engine::KeyCode::J);
    RunFrames(2);
    EXPECT_EQ(j.CurrentState(), JournalPanelUI::State::Closed);
}

class PanelCursorRuleTest : public JournalTest {
protected:
    void SetUp() override {
        JournalTest::SetUp();
        rule = Ui("Panels").AddComponent<PanelCursorRule>();
        // Playing: the cursor captured for mouse look.
        engine::Cursor::SetLockState(engine::CursorLockMode::Locked);
        engine::Cursor::SetVisible(false);
    }
    static bool Captured() {
        return engine::Cursor::LockState() == engine::CursorLockMode::Locked && !engine::Cursor::IsVisible();
    }
    static bool Free() { return engine::Cursor::LockState() == engine::CursorLockMode::None && engine::Cursor::IsVisible(); }

    PanelCursorRule* rule = nullptr;
};

TEST_F(PanelCursorRuleTest, TheCursorIsFreeWhileAPanelIsOpenAndCapturedAgainWhenEscapeClosesTheLast) {
    JournalPanelUI& j = MakeJournal();
    Key(engine::KeyCode::J);
    RunFrames(2);
    EXPECT_TRUE(Free());
    EXPECT_TRUE(rule->HoldsCursor());
    // A second panel over the journal: Escape closes the top one first.
    bool otherClosed = false;
    engine::Component& other = *hudButton->GetComponent<engine::RectTransform>();
    PanelStack::Push(other, [&] { otherClosed = true; });
    Key(engine::KeyCode::Escape);
    RunFrames(1);
    EXPECT_TRUE(otherClosed);
    EXPECT_EQ(j.CurrentState(), JournalPanelUI::State::Opening);
    EXPECT_TRUE(Free());
    Key(engine::KeyCode::Escape);
    RunFrames(1);
    EXPECT_EQ(j.CurrentState(), JournalPanelUI::State::Closing);
    EXPECT_TRUE(Captured());
    EXPECT_FALSE(rule->HoldsCursor());
}

// In a window the engine frees the cursor on Escape by itself. With the rule active, one press
// does one thing: here the pause panel (the fallback) opens, and when it closes the cursor is
// captured again, not left free by an earlier release.
TEST_F(PanelCursorRuleTest, InAWindowEscapeWithNoPanelRunsTheFallbackAndTheCursorComesBackAfterwards) {
    engine::Input::SetHasWindow(true);
    MakeJournal();
    EXPECT_FALSE(engine::Input::EscapeFreesCursor());
    engine::Component& pause = *hudButton->GetComponent<engine::RectTransform>();
    PanelStack::SetEscapeFallback([&] { PanelStack::Push(pause, [&] { PanelStack::Remove(pause); }); });
    Key(engine::KeyCode::Escape);
    RunFrames(1);
    EXPECT_TRUE(PanelStack::IsOpen(pause));
    EXPECT_TRUE(Free());
    Key(engine::KeyCode::Escape);
    RunFrames(1);
    EXPECT_FALSE(PanelStack::AnyOpen());
    EXPECT_TRUE(Captured());
}

TEST_F(PanelCursorRuleTest, InAWindowEscapeWithNothingToCloseFreesTheCursorAndAClickTakesItBack) {
    engine::Input::SetHasWindow(true);
    Key(engine::KeyCode::Escape);
    RunFrames(1);
    EXPECT_TRUE(Free());
    engine::Input::Feed(engine::InputEvent::MouseButtonDown(0));
    engine::Input::Feed(engine::InputEvent::MouseButtonUp(0));
    RunFrames(1);
    EXPECT_TRUE(Captured());
    // Switched off, the rule gives Escape back to the engine.
    rule->SetEnabled(false);
    EXPECT_TRUE(engine::Input::EscapeFreesCursor());
}

}  // namespace
}  // namespace game::hudtest
