/*
 * Checks how the program-wide event channels subscribe, deliver and unsubscribe. AllChannels holds
 * one sample raise per channel with the text it should log; a HubListener on an object in the
 * test's world writes what it receives to a shared log, and the tests compare that log with
 * OneOfEach. The channels outlive each world, so a subscription left by one test would reach the
 * next, and TearDown checks for that. A new channel needs a handler, an Add, a matching Remove and
 * a row in AllChannels.
 */
#include "game/foundation/EventSystemManager.h"

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "tests/foundation/HubStandIns.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

namespace game {
namespace {

using Hub = EventSystemManager;
using engine::EnumName;

// The call stands inside decltype, so it is never run: only its type is checked, and no channel is
// raised.
static_assert(std::is_same_v<decltype(Hub::OnSceneToolRewardRequested.Invoke(ToolType::Rake)), std::optional<bool>>,
              "the reward request reports a result, or none without subscribers");

// Handlers compare the address they receive with these two objects, which shows that the raised
// object itself arrives and not a copy.
PlayerInfo g_playerInfo;
SceneTool g_sceneTool;

// A listener on all 24 channels that follows the subscription rule: subscribe on enable,
// remove the same handlers on disable. Each delivery is logged as "label:Channel(args)".
class HubListener final : public engine::Component {
    ENGINE_COMPONENT(HubListener)

    std::vector<std::string>* log = nullptr;  // outlives the listener
    // Starts every entry, so several listeners can write to one log and still be told apart.
    std::string label;

    // MakeListener sets log and label only after AddComponent returns, and this has already run by
    // then on an active object. Nothing here may therefore write to the log.
    void OnEnable() override {
        Hub::OnLeafSelected.Add(this, &HubListener::LeafSelected);
        Hub::OnLeafCollected.Add(this, &HubListener::LeafCollected);
        Hub::OnLeafCollectCompleted.Add(this, &HubListener::LeafCollectCompleted);
        Hub::OnLeafDiscarded.Add(this, &HubListener::LeafDiscarded);
        Hub::OnCoinCountChanged.Add(this, &HubListener::CoinCountChanged);
        Hub::OnRakeLeafButtonPressed.Add(this, &HubListener::RakeLeafButtonPressed);
        Hub::OnSceneToolSelected.Add(this, &HubListener::SceneToolSelected);
        Hub::OnSceneToolCameraRestoreRequested.Add(this, &HubListener::SceneToolCameraRestoreRequested);
        Hub::OnSceneToolCameraRestored.Add(this, &HubListener::SceneToolCameraRestored);
        Hub::OnSceneToolBuyRequested.Add(this, &HubListener::SceneToolBuyRequested);
        Hub::OnSceneToolPurchased.Add(this, &HubListener::SceneToolPurchased);
        Hub::OnSceneToolPurchaseFailed.Add(this, &HubListener::SceneToolPurchaseFailed);
        Hub::OnCollectedLeafCountChanged.Add(this, &HubListener::CollectedLeafCountChanged);
        Hub::OnPlayerInfoLoaded.Add(this, &HubListener::PlayerInfoLoaded);
        Hub::OnRankUpgraded.Add(this, &HubListener::RankUpgraded);
        Hub::OnRankUpgradeFailed.Add(this, &HubListener::RankUpgradeFailed);
        Hub::OnAreaRewardClaimed.Add(this, &HubListener::AreaRewardClaimed);
        Hub::OnPlayerMoveStatsChanged.Add(this, &HubListener::PlayerMoveStatsChanged);
        Hub::OnLeafAreaChanged.Add(this, &HubListener::LeafAreaChanged);
        Hub::OnActiveLeafAreaChanged.Add(this, &HubListener::ActiveLeafAreaChanged);
        Hub::OnLeafAreaCompletedTipRequested.Add(this, &HubListener::LeafAreaCompletedTipRequested);
        Hub::ShowMessageEvent.Add(this, &HubListener::ShowMessage);
        Hub::HideMessageEvent.Add(this, &HubListener::HideMessage);
        Hub::OnSceneToolRewardRequested.Add(this, &HubListener::SceneToolRewardRequested);
    }
    // Removal finds a subscription by object and method together, so each line must mirror its
    // Add. A forgotten one would leave the channel pointing at a listener that may be destroyed,
    // and TearDown would report that channel by name.
    void OnDisable() override {
        Hub::OnLeafSelected.Remove(this, &HubListener::LeafSelected);
        Hub::OnLeafCollected.Remove(this, &HubListener::LeafCollected);
        Hub::OnLeafCollectCompleted.Remove(this, &HubListener::LeafCollectCompleted);
        Hub::OnLeafDiscarded.Remove(this, &HubListener::LeafDiscarded);
        Hub::OnCoinCountChanged.Remove(this, &HubListener::CoinCountChanged);
        Hub::OnRakeLeafButtonPressed.Remove(this, &HubListener::RakeLeafButtonPressed);
        Hub::OnSceneToolSelected.Remove(this, &HubListener::SceneToolSelected);
        Hub::OnSceneToolCameraRestoreRequested.Remove(this, &HubListener::SceneToolCameraRestoreRequested);
        Hub::OnSceneToolCameraRestored.Remove(this, &HubListener::SceneToolCameraRestored);
        Hub::OnSceneToolBuyRequested.Remove(this, &HubListener::SceneToolBuyRequested);
        Hub::OnSceneToolPurchased.Remove(this, &HubListener::SceneToolPurchased);
        Hub::OnSceneToolPurchaseFailed.Remove(this, &HubListener::SceneToolPurchaseFailed);
        Hub::OnCollectedLeafCountChanged.Remove(this, &HubListener::CollectedLeafCountChanged);
        Hub::OnPlayerInfoLoaded.Remove(this, &HubListener::PlayerInfoLoaded);
        Hub::OnRankUpgraded.Remove(this, &HubListener::RankUpgraded);
        Hub::OnRankUpgradeFailed.Remove(this, &HubListener::RankUpgradeFailed);
        Hub::OnAreaRewardClaimed.Remove(this, &HubListener::AreaRewardClaimed);
        Hub::OnPlayerMoveStatsChanged.Remove(this, &HubListener::PlayerMoveStatsChanged);
        Hub::OnLeafAreaChanged.Remove(this, &HubListener::LeafAreaChanged);
        Hub::OnActiveLeafAreaChanged.Remove(this, &HubListener::ActiveLeafAreaChanged);
        Hub::OnLeafAreaCompletedTipRequested.Remove(this, &HubListener::LeafAreaCompletedTipRequested);
        Hub::ShowMessageEvent.Remove(this, &HubListener::ShowMessage);
        Hub::HideMessageEvent.Remove(this, &HubListener::HideMessage);
        Hub::OnSceneToolRewardRequested.Remove(this, &HubListener::SceneToolRewardRequested);
    }

private:
    // The log pointer is not checked, so it must be set before the first raise that reaches this
    // listener.
    void Put(const std::string& entry) { log->push_back(label + ":" + entry); }
    // Stream output drops trailing zeros, so 300.0f becomes "300" and 12.5f stays "12.5";
    // std::to_string would give "300.000000" and miss the expected text.
    static std::string Num(float f) {
        std::ostringstream out;
        out << f;
        return out.str();
    }

    // Each handler spells out its channel's name, so a channel subscribed with another channel's
    // handler shows up as the wrong name in the log.
    void LeafSelected() { Put("OnLeafSelected()"); }
    void LeafCollected(LeafArea area) { Put("OnLeafCollected(" + EnumName(area) + ")"); }
    void LeafCollectCompleted() { Put("OnLeafCollectCompleted()"); }
    void LeafDiscarded() { Put("OnLeafDiscarded()"); }
    void CoinCountChanged(float coinCount) { Put("OnCoinCountChanged(" + Num(coinCount) + ")"); }
    void RakeLeafButtonPressed(float strength) { Put("OnRakeLeafButtonPressed(" + Num(strength) + ")"); }
    void SceneToolSelected(SceneTool* tool) {
        Put(std::string("OnSceneToolSelected(") + (tool == &g_sceneTool ? "tool" : "other") + ")");
    }
    void SceneToolCameraRestoreRequested() { Put("OnSceneToolCameraRestoreRequested()"); }
    void SceneToolCameraRestored() { Put("OnSceneToolCameraRestored()"); }
    void SceneToolBuyRequested(ToolType tool, float cost) {
        Put("OnSceneToolBuyRequested(" + EnumName(tool) + "," + Num(cost) + ")");
    }
    void SceneToolPurchased(ToolType tool) { Put("OnSceneToolPurchased(" + EnumName(tool) + ")"); }
    void SceneToolPurchaseFailed(ToolType tool) { Put("OnSceneToolPurchaseFailed(" + EnumName(tool) + ")"); }
    void CollectedLeafCountChanged(int current, int max) {
        Put("OnCollectedLeafCountChanged(" + std::to_string(current) + "," + std::to_string(max) + ")");
    }
    // Taken by reference, so the address still identifies the object passed to Invoke; taken by
    // value, it would always log "other".
    void PlayerInfoLoaded(PlayerInfo& info) {
        Put(std::string("OnPlayerInfoLoaded(") + (&info == &g_playerInfo ? "info" : "other") + ")");
    }
    void RankUpgraded(RankType rank, int newRank) {
        Put("OnRankUpgraded(" + EnumName(rank) + "," + std::to_string(newRank) + ")");
    }
    void RankUpgradeFailed(RankType rank) { Put("OnRankUpgradeFailed(" + EnumName(rank) + ")"); }
    void AreaRewardClaimed(LeafArea area, AreaRewardType reward) {
        Put("OnAreaRewardClaimed(" + EnumName(area) + "," + EnumName(reward) + ")");
    }
    void PlayerMoveStatsChanged() { Put("OnPlayerMoveStatsChanged()"); }
    void LeafAreaChanged(LeafArea area, int collected, int total) {
        Put("OnLeafAreaChanged(" + EnumName(area) + "," + std::to_string(collected) + "," + std::to_string(total) + ")");
    }
    // The flag is written as a word because streams and to_string would otherwise turn it into a
    // number.
    void ActiveLeafAreaChanged(LeafArea area, bool hasActive, int collected, int total) {
        Put("OnActiveLeafAreaChanged(" + EnumName(area) + "," + (hasActive ? "true" : "false") + "," +
            std::to_string(collected) + "," + std::to_string(total) + ")");
    }
    void LeafAreaCompletedTipRequested(LeafArea area) {
        Put("OnLeafAreaCompletedTipRequested(" + EnumName(area) + ")");
    }
    void ShowMessage(const std::string& message) { Put("ShowMessageEvent(" + message + ")"); }
    void HideMessage() { Put("HideMessageEvent()"); }
    // The one handler here that returns something. RaiseAll ignores the result; how several
    // results combine is tested separately with lambdas.
    bool SceneToolRewardRequested(ToolType tool) {
        Put("OnSceneToolRewardRequested(" + EnumName(tool) + ")");
        return true;
    }
};

// One raise of each channel, in declaration order, with what a listener labelled "L" logs.
struct ChannelCase {
    // Written without the label, which OneOfEach puts in front. It also names the channel in
    // failure messages.
    std::string logged;
    std::function<void()> raise;
    // Asks the channel on every call, so the same table row can be read before and after
    // subscriptions change.
    std::function<std::size_t()> subscribers;
};

// Channels differ in type with their arguments, and wrapping the count in a std::function lets one
// table hold them all. The channel is captured by reference: a copy would keep the count it had
// when the table was built.
template <class Channel>
std::function<std::size_t()> CountOf(Channel& channel) {
    return [&channel] { return channel.Count(); };
}

// Built once, on first use, and then shared by all tests. RaiseAll and OneOfEach both walk it from
// the front, so its order is the order of the expected log.
const std::vector<ChannelCase>& AllChannels() {
    static const std::vector<ChannelCase> cases = {
        {"OnLeafSelected()", [] { Hub::OnLeafSelected.Invoke(); }, CountOf(Hub::OnLeafSelected)},
        {"OnLeafCollected(CheDao)", [] { Hub::OnLeafCollected.Invoke(LeafArea::CheDao); },
         CountOf(Hub::OnLeafCollected)},
        {"OnLeafCollectCompleted()", [] { Hub::OnLeafCollectCompleted.Invoke(); }, CountOf(Hub::OnLeafCollectCompleted)},
        {"OnLeafDiscarded()", [] { Hub::OnLeafDiscarded.Invoke(); }, CountOf(Hub::OnLeafDiscarded)},
        {"OnCoinCountChanged(12.5)", [] { Hub::OnCoinCountChanged.Invoke(12.5f); }, CountOf(Hub::OnCoinCountChanged)},
        {"OnRakeLeafButtonPressed(1.5)", [] { Hub::OnRakeLeafButtonPressed.Invoke(1.5f); },
         CountOf(Hub::OnRakeLeafButtonPressed)},
        {"OnSceneToolSelected(tool)", [] { Hub::OnSceneToolSelected.Invoke(&g_sceneTool); },
         CountOf(Hub::OnSceneToolSelected)},
        {"OnSceneToolCameraRestoreRequested()", [] { Hub::OnSceneToolCameraRestoreRequested.Invoke(); },
         CountOf(Hub::OnSceneToolCameraRestoreRequested)},
        {"OnSceneToolCameraRestored()", [] { Hub::OnSceneToolCameraRestored.Invoke(); },
         CountOf(Hub::OnSceneToolCameraRestored)},
        {"OnSceneToolBuyRequested(HighLeafBag,300)", [] { Hub::OnSceneToolBuyRequested.Invoke(ToolType::HighLeafBag, 300.0f); },
         CountOf(Hub::OnSceneToolBuyRequested)},
        {"OnSceneToolPurchased(ChuiYeJi)", [] { Hub::OnSceneToolPurchased.Invoke(ToolType::ChuiYeJi); },
         CountOf(Hub::OnSceneToolPurchased)},
        {"OnSceneToolPurchaseFailed(MediumLeafBag)",
         [] { Hub::OnSceneToolPurchaseFailed.Invoke(ToolType::MediumLeafBag); }, CountOf(Hub::OnSceneToolPurchaseFailed)},
        {"OnCollectedLeafCountChanged(7,200)", [] { Hub::OnCollectedLeafCountChanged.Invoke(7, 200); },
         CountOf(Hub::OnCollectedLeafCountChanged)},
        {"OnPlayerInfoLoaded(info)", [] { Hub::OnPlayerInfoLoaded.Invoke(g_playerInfo); },
         CountOf(Hub::OnPlayerInfoLoaded)},
        {"OnRankUpgraded(CollectLeafCount,3)", [] { Hub::OnRankUpgraded.Invoke(RankType::CollectLeafCount, 3); },
         CountOf(Hub::OnRankUpgraded)},
        {"OnRankUpgradeFailed(BlowerAccuracy)", [] { Hub::OnRankUpgradeFailed.Invoke(RankType::BlowerAccuracy); },
         CountOf(Hub::OnRankUpgradeFailed)},
        {"OnAreaRewardClaimed(GongJuPeng,BangDaiNengLi)",
         [] { Hub::OnAreaRewardClaimed.Invoke(LeafArea::GongJuPeng, AreaRewardType::BangDaiNengLi); },
         CountOf(Hub::OnAreaRewardClaimed)},
        {"OnPlayerMoveStatsChanged()", [] { Hub::OnPlayerMoveStatsChanged.Invoke(); },
         CountOf(Hub::OnPlayerMoveStatsChanged)},
        {"OnLeafAreaChanged(RuKou,4,90)", [] { Hub::OnLeafAreaChanged.Invoke(LeafArea::RuKou, 4, 90); },
         CountOf(Hub::OnLeafAreaChanged)},
        {"OnActiveLeafAreaChanged(MenLang,false,0,0)",
         [] { Hub::OnActiveLeafAreaChanged.Invoke(LeafArea::MenLang, false, 0, 0); },
         CountOf(Hub::OnActiveLeafAreaChanged)},
        {"OnLeafAreaCompletedTipRequested(QianYuan)",
         [] { Hub::OnLeafAreaCompletedTipRequested.Invoke(LeafArea::QianYuan); },
         CountOf(Hub::OnLeafAreaCompletedTipRequested)},
        {"ShowMessageEvent(金币不足)", [] { Hub::ShowMessageEvent.Invoke("金币不足"); }, CountOf(Hub::ShowMessageEvent)},
        {"HideMessageEvent()", [] { Hub::HideMessageEvent.Invoke(); }, CountOf(Hub::HideMessageEvent)},
        {"OnSceneToolRewardRequested(Rake)", [] { Hub::OnSceneToolRewardRequested.Invoke(ToolType::Rake); },
         CountOf(Hub::OnSceneToolRewardRequested)},
    };
    return cases;
}

void RaiseAll() {
    for (const ChannelCase& c : AllChannels()) c.raise();
}

// What a listener with this label logs for one raise of every channel.
std::vector<std::string> OneOfEach(const std::string& label) {
    // Because this follows the same order as RaiseAll, comparing the two catches a missing,
    // repeated, misplaced or wrongly filled delivery in one step. For label "L" the first entry is
    // "L:OnLeafSelected()".
    std::vector<std::string> out;
    for (const ChannelCase& c : AllChannels()) out.push_back(label + ":" + c.logged);
    return out;
}

// A fresh world per test. The channels are program-wide, so every test must leave them as it
// found them: empty once its world is gone.
class HubTest : public ::testing::Test {
protected:
    void SetUp() override { _world = std::make_unique<engine::World>(); }
    void TearDown() override {
        // The world has to go first: its destruction disables the remaining listeners, and only
        // then should the counts be zero. A test that has already reset the world is fine, since
        // resetting an empty pointer does nothing.
        _world.reset();
        for (const ChannelCase& c : AllChannels()) EXPECT_EQ(c.subscribers(), 0u) << c.logged;
    }

    // Without an object it makes an active one named after the label, so the listener is
    // subscribed on return. On an inactive object it stays unsubscribed until that object is
    // switched on.
    HubListener* MakeListener(const std::string& label, engine::GameObject* object = nullptr) {
        if (!object) object = _world->CreateGameObject(label);
        auto* listener = object->AddComponent<HubListener>();
        listener->log = &log;
        listener->label = label;
        return listener;
    }

    std::unique_ptr<engine::World> _world;
    // Members are destroyed in reverse order, so this would go before the world, but TearDown has
    // already reset the world and no listener is left holding the pointer.
    std::vector<std::string> log;
};

TEST_F(HubTest, ChannelsWithoutSubscribersDoNothing) {
    // Listeners that never became active hold no subscription.
    engine::GameObject* inactive = _world->CreateGameObject("inactive");
    // Switched off before the component is added, so this listener's OnEnable does not run at all.
    inactive->SetActive(false);
    MakeListener("I", inactive);
    HubListener* disabled = MakeListener("D");
    // This object is active, so the listener was subscribed when it was added; disabling it has to
    // take back all of its subscriptions.
    disabled->SetEnabled(false);

    for (const ChannelCase& c : AllChannels()) EXPECT_EQ(c.subscribers(), 0u) << c.logged;
    RaiseAll();
    EXPECT_TRUE(log.empty());
    // An empty result means nobody answered, which a caller can tell apart from an answer of
    // false.
    EXPECT_EQ(Hub::OnSceneToolRewardRequested.Invoke(ToolType::ChuiYeJi), std::nullopt);
}

// No frame is run between adding the listener and raising, so the subscription must take effect at
// once.
TEST_F(HubTest, ActiveListenerGetsEachChannelWithItsArguments) {
    MakeListener("L");
    RaiseAll();
    EXPECT_EQ(log, OneOfEach("L"));
}

TEST_F(HubTest, ListenerSwitchedOffAndOnGetsEachLaterRaiseExactlyOnce) {
    struct Case {
        const char* name;
        std::function<void(HubListener&, bool on)> toggle;
    };
    // Three ways to make a component inactive: through its object, through its own switch and
    // through an ancestor. Each must lead to the same OnEnable and OnDisable calls.
    const std::vector<Case> cases = {
        {"own object", [](HubListener& l, bool on) { l.GetGameObject().SetActive(on); }},
        {"component", [](HubListener& l, bool on) { l.SetEnabled(on); }},
        {"parent object", [](HubListener& l, bool on) { l.GetGameObject().Parent()->SetActive(on); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The log is shared by the three cases, and entries from the previous one would break the
        // comparison.
        log.clear();
        engine::GameObject* parent = _world->CreateGameObject("parent");
        engine::GameObject* child = _world->CreateGameObject("child", &parent->GetTransform());
        HubListener* listener = MakeListener("L", child);

        // Two rounds expose a removal that does nothing. The count should go 1, 0, 1, 0, 1;
        // without removal, each switching on would add another and it would end at 3.
        for (int round = 0; round < 2; ++round) {
            c.toggle(*listener, false);
            RaiseAll();  // inactive: nothing arrives
            c.toggle(*listener, true);
        }
        // Checked apart from the log so that a failure names the channel whose subscription was
        // lost or doubled.
        for (const ChannelCase& channel : AllChannels()) EXPECT_EQ(channel.subscribers(), 1u) << channel.logged;
        RaiseAll();
        EXPECT_EQ(log, OneOfEach("L"));

        // Takes the child and its listener along at once. If they stayed, the next case would
        // count two subscribers per channel.
        _world->DestroyImmediate(*parent);
    }
}

// Switches another object on or off from inside a coin-count raise.
class CoinSwitch final : public engine::Component {
    ENGINE_COMPONENT(CoinSwitch)

    engine::GameObject* target = nullptr;
    // The state given to the target on every raise; it is set, not toggled, so a second raise with
    // the same value asks for what already holds.
    bool activate = false;
    std::vector<std::string>* log = nullptr;

    // Subscribes as soon as the component is added, so its place in the channel depends on whether
    // a test creates it before or after the listener.
    void OnEnable() override { Hub::OnCoinCountChanged.Add(this, &CoinSwitch::Flip); }
    void OnDisable() override { Hub::OnCoinCountChanged.Remove(this, &CoinSwitch::Flip); }

private:
    // Logs before switching, so "switch" comes ahead of anything the change sets off. Both
    // pointers are used unchecked and must be set before the first coin raise.
    void Flip(float) {
        log->push_back("switch");
        target->SetActive(activate);
    }
};

TEST_F(HubTest, ListenerSwitchedOffDuringARaiseGetsThatRaiseAndNoLaterOne) {
    // The order matters: had the listener subscribed first, it would get the first raise before
    // being switched off, and the test would show nothing about a removal during a raise.
    auto* flipper = _world->CreateGameObject("switch")->AddComponent<CoinSwitch>();  // subscribed first
    HubListener* victim = MakeListener("B");
    flipper->log = &log;
    flipper->target = &victim->GetGameObject();
    flipper->activate = false;

    // In the first raise the switch removes B, yet B is still called because that raise keeps the
    // subscribers it started with. In the second only the switch is left.
    Hub::OnCoinCountChanged.Invoke(1.0f);
    Hub::OnCoinCountChanged.Invoke(2.0f);
    EXPECT_EQ(log, (std::vector<std::string>{"switch", "B:OnCoinCountChanged(1)", "switch"}));
    EXPECT_EQ(Hub::OnCoinCountChanged.Count(), 1u);  // only the switch is left
}

TEST_F(HubTest, ListenerSwitchedOnDuringARaiseGetsOnlyLaterRaises) {
    auto* flipper = _world->CreateGameObject("switch")->AddComponent<CoinSwitch>();
    engine::GameObject* late = _world->CreateGameObject("late");
    late->SetActive(false);
    // The object is already inactive, so B first subscribes when the switch turns the object on in
    // the middle of a raise.
    MakeListener("B", late);
    flipper->log = &log;
    flipper->target = late;
    flipper->activate = true;

    // B joins during the first raise and is not called by it. The second raise activates an object
    // that is already active, which must not subscribe B again, so B logs once.
    Hub::OnCoinCountChanged.Invoke(1.0f);
    Hub::OnCoinCountChanged.Invoke(2.0f);
    EXPECT_EQ(log, (std::vector<std::string>{"switch", "switch", "B:OnCoinCountChanged(2)"}));
}

TEST_F(HubTest, DestroyedListenersGetNothing) {
    HubListener* gone = MakeListener("A");
    MakeListener("B");
    // Destroy alone leaves the removal for later; the flush carries it out now, since no frame is
    // run here.
    _world->Destroy(gone->GetGameObject());
    _world->FlushDestroyed();
    RaiseAll();
    EXPECT_EQ(log, OneOfEach("B"));

    // The world's own destruction disables what is left, which unsubscribes it.
    log.clear();
    // B is still subscribed at this point, so an empty log afterwards depends on the world's
    // destructor having disabled it.
    _world.reset();
    RaiseAll();
    EXPECT_TRUE(log.empty());
}

// A plain subscriber, for order checks without a world.
struct Recorder {
    std::string name;
    std::vector<std::string>* log;
    // Not a component, so nothing unsubscribes it automatically; whoever adds it must also remove
    // it.
    void Hide() { log->push_back(name); }
};

TEST_F(HubTest, DuplicateSubscriptionRunsTwiceAndRemovalTakesTheMostRecent) {
    // These live on the test's stack while the channel is program-wide, so each subscription must
    // be removed before the test returns.
    Recorder a{"A", &log};
    Recorder b{"B", &log};
    Recorder c{"C", &log};
    // A reference, so the calls below act on the hub's own channel, the one TearDown inspects.
    auto& channel = Hub::HideMessageEvent;
    channel.Add(&a, &Recorder::Hide);
    channel.Add(&b, &Recorder::Hide);
    channel.Add(&a, &Recorder::Hide);
    channel.Invoke();
    EXPECT_EQ(log, (std::vector<std::string>{"A", "B", "A"}));

    // Removing the most recent A leaves A, B; removing the first would have left B, A.
    log.clear();
    // The result tells whether a matching subscription was found. One call takes away one of A's
    // two subscriptions, not both.
    EXPECT_TRUE(channel.Remove(&a, &Recorder::Hide));
    EXPECT_FALSE(channel.Remove(&c, &Recorder::Hide));  // never subscribed: no change
    channel.Invoke();
    EXPECT_EQ(log, (std::vector<std::string>{"A", "B"}));

    // Removes the two that are left; this is the cleanup the stack objects need as well as the
    // final check that the channel is empty.
    channel.Remove(&a, &Recorder::Hide);
    channel.Remove(&b, &Recorder::Hide);
    EXPECT_FALSE(channel.HasSubscribers());
}

TEST_F(HubTest, RewardRequestYieldsTheLastSubscribersResult) {
    struct Case {
        std::vector<bool> answers;  // in subscription order
        std::optional<bool> expected;
    };
    // The two mixed cases rule out other ways of combining: true then false gives false, so it is
    // not "any true"; false then true gives true, so it is neither "all true" nor the first
    // answer.
    const std::vector<Case> cases = {
        {{}, std::nullopt},
        {{true}, true},
        {{false}, false},
        {{true, false}, false},
        {{false, true}, true},
    };
    for (const Case& c : cases) {
        int calls = 0;
        // Lambdas have no object and method to be matched by, so the token returned by Add is kept
        // for removing them.
        std::vector<engine::DelegateToken> tokens;
        for (bool answer : c.answers) {
            // The counter is shared by reference, while the answer is copied because the loop
            // variable is gone by the time the channel is raised.
            tokens.push_back(Hub::OnSceneToolRewardRequested.Add([&calls, answer](ToolType tool) {
                EXPECT_EQ(tool, ToolType::HighLeafBag);
                ++calls;
                return answer;
            }));
        }
        EXPECT_EQ(Hub::OnSceneToolRewardRequested.Invoke(ToolType::HighLeafBag), c.expected);
        EXPECT_EQ(calls, static_cast<int>(c.answers.size()));  // every subscriber runs, not only the last
        // Must happen within the same pass: the lambdas refer to this pass's counter, and leftover
        // subscribers would also answer in the next case.
        for (auto token : tokens) Hub::OnSceneToolRewardRequested.Remove(token);
    }
}

}  // namespace
}  // namespace game
