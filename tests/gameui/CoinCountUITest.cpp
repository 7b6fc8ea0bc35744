/*
 * Drives the coin counter with balance changes and stepped frames, and checks its two texts, the
 * balance and the gain label. A gain shows a label holding the whole difference between the new
 * balance and the one still displayed; the label stands for 0.3 s, drifts and fades for 0.6 s, and
 * only then does the balance text move. A change that leaves nothing to gain over the displayed
 * balance shows at once and ends a running label. Tests that need a starting balance make the
 * player before the HUD, because the counter takes its first number when it becomes active.
 */
#include "tests/gameui/HudTestSupport.h"

#include "engine/core/Time.h"
#include "engine/json/Json.h"
#include "engine/json/JsonFields.h"
#include "engine/tween/Ease.h"
#include "game/foundation/EventSystemManager.h"

#include <string>
#include <vector>

namespace game::hudtest {
namespace {

class CoinCounterTest : public HudTest {
protected:
    // Dereferences the counter's own reference, so a test that clears the reference must keep its
    // own pointer to the text.
    engine::Text& Balance() const { return *coin->coinCountText.Get(); }
    engine::Text& Label() const { return *coin->addCoinText.Get(); }
    // Reads the label's own switch, not its state in the hierarchy, so it still tells whether the
    // label was put away while the counter's object is off.
    bool LabelShows() const { return Label().GetGameObject().IsActiveSelf(); }

    // Runs frames and notes every balance text seen after a frame, without repeats.
    std::vector<std::string> WatchBalance(float seconds) {
        std::vector<std::string> seen{Balance().GetText()};
        // Adding 0.5 rounds to the nearest whole frame: a quotient of 1.9999 runs 2 frames, not 1.
        for (int i = 0; i < static_cast<int>(seconds / Step + 0.5f); ++i) {
            RunFrames(1);
            // Compares with the last entry only, so a balance that jumps back to an earlier value
            // is listed again.
            if (Balance().GetText() != seen.back()) seen.push_back(Balance().GetText());
        }
        return seen;
    }
};

TEST_F(CoinCounterTest, ShowsThePlayersBalanceAtOnceWhenItBecomesActive) {
    MakePlayer(12.5f);
    MakeHud();
    EXPECT_EQ(Balance().GetText(), "$12.50");
    EXPECT_FALSE(LabelShows()) << "the gain label is switched off as laid out";
    EXPECT_FALSE(coin->IsAnimating());
}

TEST_F(CoinCounterTest, AGainShowsItsLabelThenDriftsLeftAndFadesBeforeTheBalanceMoves) {
    PlayerManager& p = MakePlayer(12.5f);
    MakeHud();
    const engine::Vector2 origin = AnchoredOf(Label());
    const engine::Color originColor = Label().GetColor();

    p.AddCoin(3);
    EXPECT_TRUE(LabelShows());
    EXPECT_EQ(Label().GetText(), "+$3.00");
    EXPECT_EQ(Balance().GetText(), "$12.50") << "the balance waits for the label";

    // Still standing for the first 0.3 s.
    Play(0.25f);
    EXPECT_EQ(AnchoredOf(Label()), origin);
    EXPECT_FLOAT_EQ(Label().Alpha(), originColor.a);

    // 0.3 s of drift and fade played, half of 0.6 s: cubic ease-out gives 1 − 0.5³ = 0.875,
    // so 70 of the 80 units to the left and alpha 1 − 0.875 = 0.125.
    Play(0.35f);
    EXPECT_NEAR(AnchoredOf(Label()).x, origin.x - 70, 0.5f);
    EXPECT_FLOAT_EQ(AnchoredOf(Label()).y, origin.y);
    EXPECT_NEAR(Label().Alpha(), 0.125f, 0.01f);
    EXPECT_EQ(Balance().GetText(), "$12.50");

    // Done at 0.3 + 0.6 = 0.9 s: balance 15.50, label off and back as laid out.
    Play(0.3f);
    EXPECT_EQ(Balance().GetText(), "$15.50");
    EXPECT_FALSE(LabelShows());
    EXPECT_FALSE(coin->IsAnimating());
    // The drift ends 80 units to the left at alpha 0, so these two checks hold only if the label
    // is put back after it.
    EXPECT_EQ(AnchoredOf(Label()), origin);
    EXPECT_EQ(Label().GetColor(), originColor);
}

TEST_F(CoinCounterTest, AFallingBalanceShowsAtOnceWithoutALabel) {
    PlayerManager& p = MakePlayer(20);
    MakeHud();
    ASSERT_TRUE(p.TrySpendCoin(7.75f));
    EXPECT_EQ(Balance().GetText(), "$12.25");
    EXPECT_FALSE(LabelShows());
    EXPECT_FALSE(coin->IsAnimating());
}

TEST_F(CoinCounterTest, GainsInARowAddUpIntoOneLabelAndOneRiseOfTheBalance) {
    PlayerManager& p = MakePlayer(0);
    MakeHud();
    p.AddCoin(5);
    // 0.2 s into the drift, so the second gain interrupts a moving label while the balance text
    // still reads $0.00.
    Play(0.5f);
    p.AddCoin(5);
    EXPECT_EQ(Label().GetText(), "+$10.00") << "the whole difference to the balance shown";
    Play(0.4f);
    p.AddCoin(2.5f);
    EXPECT_EQ(Label().GetText(), "+$12.50");
    EXPECT_FLOAT_EQ(Label().Alpha(), 1) << "each gain starts the label afresh";

    // The balance moves once, 0.9 s after the last gain.
    Play(0.85f);
    // 0.05 s short of the 0.9 s. The 0.1 s watched next spans the change, and a list of just two
    // texts rules out counting up through values in between.
    EXPECT_EQ(Balance().GetText(), "$0.00");
    EXPECT_EQ(WatchBalance(0.1f), (std::vector<std::string>{"$0.00", "$12.50"}));
    EXPECT_FALSE(LabelShows());
}

// A spend while a gain label runs: the label's own total (the balance before the spend) must
// not come back when it would have completed.
struct SpendCase {
    const char* name;
    float spend;
    const char* balanceAfterSpend;  // shown right after the spend
    bool labelAfterSpend;
    const char* labelText;          // when a label shows
    const char* finalBalance;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// SpendCase; failures then print the case's name instead of its bytes.
void PrintTo(const SpendCase& c, std::ostream* os) { *os << c.name; }

class SpendDuringGainTest : public CoinCounterTest, public ::testing::WithParamInterface<SpendCase> {};

TEST_P(SpendDuringGainTest, TheCounterEndsOnTheRealBalance) {
    const SpendCase& c = GetParam();
    PlayerManager& p = MakePlayer(100);
    MakeHud();
    p.AddCoin(10);   // 110, label +$10.00 over $100.00
    // 0.1 s into the drift: the label is still running and would put $110.00 in the balance text
    // 0.5 s later.
    Play(0.4f);
    ASSERT_TRUE(p.TrySpendCoin(c.spend));
    EXPECT_EQ(Balance().GetText(), c.balanceAfterSpend);
    EXPECT_EQ(LabelShows(), c.labelAfterSpend);
    if (c.labelAfterSpend) {
        EXPECT_EQ(Label().GetText(), c.labelText);
    }
    // Outlasts both the 0.5 s the first label had left and the full 0.9 s of a new one, so a late
    // completion of either would show in the final balance.
    Play(1.5f);
    EXPECT_EQ(Balance().GetText(), c.finalBalance);
    EXPECT_FLOAT_EQ(coin->CurrentCoinCount(), p.CoinCount());
    EXPECT_FALSE(LabelShows());
}

INSTANTIATE_TEST_SUITE_P(Spends, SpendDuringGainTest,
                         ::testing::Values(
                             // 110 − 50 = 60, below the 100 shown: at once, the label ends.
                             SpendCase{"BelowTheShownBalance", 50, "$60.00", false, "", "$60.00"},
                             // 110 − 10 = 100, the balance shown: nothing left to gain.
                             SpendCase{"DownToTheShownBalance", 10, "$100.00", false, "", "$100.00"},
                             // 110 − 5 = 105, still 5 above the 100 shown: a new label of 5.
                             SpendCase{"AboveTheShownBalance", 5, "$100.00", true, "+$5.00", "$105.00"}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(CoinCounterTest, SwitchedOffMidLabelItStopsAndShowsTheLastBalance) {
    PlayerManager& p = MakePlayer(1);
    MakeHud();
    p.AddCoin(2);
    Play(0.5f);
    // The label would have run until 0.9 s; going inactive at 0.5 s brings the pending 1 + 2 = 3
    // forward.
    coin->GetGameObject().SetActive(false);
    EXPECT_FALSE(coin->IsAnimating());
    EXPECT_FALSE(LabelShows());
    EXPECT_EQ(Balance().GetText(), "$3.00");

    // Inactive, it hears nothing; back on, it reads the player state.
    p.AddCoin(4);
    EXPECT_EQ(Balance().GetText(), "$3.00");
    coin->GetGameObject().SetActive(true);
    // 3 + 4 = 7: the gain missed while inactive is shown as the plain balance, with no label for
    // it.
    EXPECT_EQ(Balance().GetText(), "$7.00");
    EXPECT_FALSE(LabelShows());
}

TEST_F(CoinCounterTest, WithoutTheBalanceTextCoinChangesAreIgnoredAndWithoutTheLabelGainsShowAtOnce) {
    MakeHud();
    coin->RefreshCoinCountImmediate(4);
    // Kept because the reference is cleared next and the label has to be checked, and later put
    // back, without it.
    engine::Text* label = coin->addCoinText.Get();
    coin->addCoinText = nullptr;
    EventSystemManager::OnCoinCountChanged.Invoke(9);
    EXPECT_EQ(Balance().GetText(), "$9.00");
    EXPECT_FALSE(label->GetGameObject().IsActiveSelf());
    EXPECT_FALSE(coin->IsAnimating());

    engine::Text* balance = coin->coinCountText.Get();
    coin->coinCountText = nullptr;
    coin->addCoinText = label;
    EventSystemManager::OnCoinCountChanged.Invoke(15);
    EXPECT_EQ(balance->GetText(), "$9.00");
    // The 15 is dropped entirely: the counter's number stays at 9 along with the text, and the
    // restored label does not appear.
    EXPECT_FLOAT_EQ(coin->CurrentCoinCount(), 9);
    EXPECT_FALSE(label->GetGameObject().IsActiveSelf());
}

TEST_F(CoinCounterTest, TheFormatSettingShapesBothNumbers) {
    PlayerManager& p = MakePlayer(3);
    MakeHud();
    coin->coinFormat = "0.#";
    coin->RefreshCoinCountImmediate(p.CoinCount());
    EXPECT_EQ(Balance().GetText(), "$3");
    p.AddCoin(1.25f);
    EXPECT_EQ(Label().GetText(), "+$1.3");  // 1.25 rounded half away from zero
    // Longer than the label's 0.9 s, so the balance has moved to 4.25, which this format rounds to
    // 4.3.
    Play(1);
    EXPECT_EQ(Balance().GetText(), "$4.3");
}

TEST_F(CoinCounterTest, SettingsAreKeptAtTheirLowerBoundsWhenRead) {
    MakeHud();
    const engine::JsonValue fields =
        engine::Json::Parse(R"({"addCoinMoveDistance": -5, "addCoinStayDuration": -1, "addCoinDuration": 0})");
    engine::JsonFieldReader reader(fields);
    // The bounds are applied during the visit itself: −5 and −1 are raised to 0, and the duration
    // of 0 to the minimum.
    coin->VisitFields(reader);
    EXPECT_FLOAT_EQ(coin->addCoinMoveDistance, 0);
    EXPECT_FLOAT_EQ(coin->addCoinStayDuration, 0);
    EXPECT_FLOAT_EQ(coin->addCoinDuration, CoinCountUI::MinimumAddCoinDuration);
}

TEST_F(CoinCounterTest, TheDebugCommandFeedsTheTestBalance) {
    MakeHud();
    coin->RefreshCoinCountImmediate(10);
    // Lies below the 10 displayed, and a fall needs no label, so the text can be checked without
    // running frames.
    coin->testCoin = 2;
    coin->TestUpdate();
    EXPECT_EQ(Balance().GetText(), "$2.00");
}

}  // namespace
}  // namespace game::hudtest
