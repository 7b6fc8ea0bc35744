/*
 * Pins down how a multicast delegate behaves when its subscriber list changes, above all while it
 * is being raised. Listeners and lambdas write into one shared list of strings, so each test reads
 * back who was called, in which order and with what argument. The rule behind the tests of changes
 * during a raise is that a raise works through the subscribers present when it began, and
 * additions or removals count from the next raise, nested ones included. The last two tests cover
 * return values and reference arguments.
 */
#include "engine/core/Delegate.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using engine::DelegateToken;
using engine::MulticastDelegate;

namespace {

using Calls = std::vector<std::string>;

// A subscriber with a name, so the order of calls shows which object was reached.
struct Listener {
    std::string name;
    // Points at the fixture's list, which all three listeners share, so calls to different objects
    // keep their relative order.
    Calls* calls;
    void OnCoins(int amount) { calls->push_back(name + ":" + std::to_string(amount)); }
    void OnOther(int amount) { calls->push_back(name + " other:" + std::to_string(amount)); }
    int Doubled(int amount) { return amount * 2; }
};

class DelegateTest : public ::testing::Test {
protected:
    Calls calls;
    Listener a{"a", &calls};
    Listener b{"b", &calls};
    Listener c{"c", &calls};
    MulticastDelegate<void(int)> onCoins;
};

TEST_F(DelegateTest, RaiseCallsSubscribersInSubscriptionOrder) {
    onCoins.Add(&b, &Listener::OnCoins);
    onCoins.Add(&a, &Listener::OnCoins);
    onCoins.Add(&c, &Listener::OnCoins);
    onCoins.Invoke(5);
    EXPECT_EQ(calls, (Calls{"b:5", "a:5", "c:5"}));
    EXPECT_EQ(onCoins.Count(), 3u);
}

TEST_F(DelegateTest, HandlersAreKnownByTargetAndMethod) {
    onCoins.Add(&a, &Listener::OnCoins);
    onCoins.Add(&a, &Listener::OnOther);
    onCoins.Add(&b, &Listener::OnCoins);
    // Only the pair of a and OnCoins goes; a's other method and b's OnCoins stay.
    EXPECT_TRUE(onCoins.Remove(&a, &Listener::OnCoins));
    onCoins(1);
    EXPECT_EQ(calls, (Calls{"a other:1", "b:1"}));
}

TEST_F(DelegateTest, HandlerSubscribedTwiceIsCalledTwiceAndRemoveTakesTheMostRecent) {
    onCoins.Add(&a, &Listener::OnCoins);
    onCoins.Add(&b, &Listener::OnCoins);
    onCoins.Add(&a, &Listener::OnCoins);
    onCoins.Add(&c, &Listener::OnCoins);
    onCoins(1);
    EXPECT_EQ(calls, (Calls{"a:1", "b:1", "a:1", "c:1"}));

    calls.clear();
    // From a, b, a, c the third entry is taken, leaving a, b, c. Taking the first would leave b,
    // a, c.
    ASSERT_TRUE(onCoins.Remove(&a, &Listener::OnCoins));
    onCoins(2);
    // The later subscription went: a still comes before b.
    EXPECT_EQ(calls, (Calls{"a:2", "b:2", "c:2"}));
}

TEST_F(DelegateTest, RemovingAHandlerThatIsNotSubscribedChangesNothing) {
    onCoins.Add(&a, &Listener::OnCoins);
    EXPECT_FALSE(onCoins.Remove(&b, &Listener::OnCoins));
    EXPECT_FALSE(onCoins.Remove(&a, &Listener::OnOther));
    // A default token and a made-up one match no subscription, and Remove reports that with false.
    EXPECT_FALSE(onCoins.Remove(DelegateToken{}));
    EXPECT_FALSE(onCoins.Remove(DelegateToken{12345}));
    onCoins(3);
    EXPECT_EQ(calls, Calls{"a:3"});
    EXPECT_EQ(onCoins.Count(), 1u);
}

TEST_F(DelegateTest, HandlerRemovedDuringARaiseStillGetsThatRaiseButNoLaterOne) {
    onCoins.Add(&a, &Listener::OnCoins);
    const DelegateToken remover = onCoins.Add([&](int) {
        calls.push_back("remover");
        // c is removed before its turn, yet still receives the 1. The count of 2 afterwards is a
        // and the remover.
        onCoins.Remove(&c, &Listener::OnCoins);
    });
    onCoins.Add(&c, &Listener::OnCoins);
    onCoins(1);
    EXPECT_EQ(calls, (Calls{"a:1", "remover", "c:1"}));
    EXPECT_EQ(onCoins.Count(), 2u);

    calls.clear();
    onCoins.Remove(remover);
    onCoins(2);
    EXPECT_EQ(calls, Calls{"a:2"});
}

TEST_F(DelegateTest, HandlerAddedDuringARaiseWaitsForTheNextRaise) {
    bool added = false;
    onCoins.Add([&](int) {
        calls.push_back("adder");
        // The adder runs in both raises; without the flag it would subscribe b a second time.
        if (!added) {
            added = true;
            onCoins.Add(&b, &Listener::OnCoins);
        }
    });
    onCoins(1);
    EXPECT_EQ(calls, Calls{"adder"});
    calls.clear();
    onCoins(2);
    EXPECT_EQ(calls, (Calls{"adder", "b:2"}));
}

TEST_F(DelegateTest, HandlerThatRemovesItselfFinishesAndIsGone) {
    // Declared first and captured by reference, because the token is known only once Add has
    // returned, while the handler needs it later.
    DelegateToken self;
    self = onCoins.Add([&](int amount) {
        onCoins.Remove(self);
        calls.push_back("once:" + std::to_string(amount));
    });
    onCoins.Add(&a, &Listener::OnCoins);
    onCoins(1);
    onCoins(2);
    EXPECT_EQ(calls, (Calls{"once:1", "a:1", "a:2"}));
}

TEST_F(DelegateTest, RemoveAndAddAgainDuringARaiseCallsTheHandlerOnce) {
    onCoins.Add([&](int) {
        // The raise under way neither skips a for being removed nor calls it again for being
        // added, and one subscription remains for the next raise.
        if (onCoins.Remove(&a, &Listener::OnCoins)) onCoins.Add(&a, &Listener::OnCoins);
    });
    onCoins.Add(&a, &Listener::OnCoins);
    onCoins(1);
    EXPECT_EQ(calls, Calls{"a:1"});
    calls.clear();
    onCoins(2);
    EXPECT_EQ(calls, Calls{"a:2"});
}

TEST_F(DelegateTest, NestedRaiseSeesRemovalsMadeBeforeIt) {
    int depth = 0;
    onCoins.Add([&](int amount) {
        // The outer raise passes 1 and removes b, then raises 11. That inner raise reaches only
        // this lambda, now at depth 1, so no "b:11" appears before the outer raise gets to b with
        // 1.
        if (depth++ == 0) {
            onCoins.Remove(&b, &Listener::OnCoins);
            onCoins(amount + 10);  // b is already gone for this inner raise
        }
    });
    onCoins.Add(&b, &Listener::OnCoins);
    onCoins(1);
    EXPECT_EQ(calls, Calls{"b:1"}) << "the outer raise still reaches b";
}

TEST_F(DelegateTest, ClearDuringARaiseFinishesTheRaise) {
    onCoins.Add([&](int) { onCoins.Clear(); });
    onCoins.Add(&a, &Listener::OnCoins);
    onCoins(1);
    onCoins(2);
    EXPECT_EQ(calls, Calls{"a:1"});
    EXPECT_FALSE(onCoins.HasSubscribers());
    EXPECT_FALSE(static_cast<bool>(onCoins));
}

TEST_F(DelegateTest, ResultOfTheLastSubscriberOrNone) {
    MulticastDelegate<int(int)> price;
    EXPECT_EQ(price.Invoke(3), std::nullopt);
    price.Add([](int x) { return x + 1; });
    price.Add(&a, &Listener::Doubled);
    // Both handlers run, giving 4 and then 6, and the last result wins. With Doubled removed, the
    // lambda's 4 is what remains.
    EXPECT_EQ(price.Invoke(3), std::optional<int>(6));
    price.Remove(&a, &Listener::Doubled);
    EXPECT_EQ(price.Invoke(3), std::optional<int>(4));
}

TEST_F(DelegateTest, ArgumentsByReferenceReachEveryHandler) {
    MulticastDelegate<void(int&)> bump;
    bump.Add([](int& x) { x += 1; });
    bump.Add([](int& x) { x *= 10; });
    int value = 2;
    bump.Invoke(value);
    EXPECT_EQ(value, 30);  // (2 + 1) * 10
}

}  // namespace
