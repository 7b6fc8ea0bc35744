/*
 * Exercises the bridge between game and host in both directions: calls from the game go straight
 * to the installed host, while messages from a host are queued and handed to component methods
 * opened by name. Most tests open names on a Listener, queue messages with SendToGame, step the
 * world with RunFrames, then compare the shared received list, warnings and the pending and live
 * counts. The receiver is looked up when a message is delivered, not when it is sent, so what
 * happens between the two decides whether it runs or is refused.
 */
#include "tests/host/HostTestSupport.h"

#include "engine/host/HostBridge.h"
#include "engine/host/HostMethods.h"
#include "engine/host/IHost.h"

#include <atomic>
#include <stdexcept>
#include <thread>

namespace hosttest {
namespace {

using engine::HostBridge;
using engine::HostMethods;

// Records the calls it gets, nothing else.
class RecordingHost : public engine::IHost {
public:
    // The bridge takes ownership of the host, so the test keeps the list itself and reads results
    // there. The list is held by reference and has to outlive every Call.
    explicit RecordingHost(std::vector<std::string>& calls) : _calls(calls) {}
    // Builds an owned string from the view, so a record does not depend on the caller's buffer.
    void Call(std::string_view method) override { _calls.emplace_back(method); }

private:
    std::vector<std::string>& _calls;
};

// Writes "update" when stepped, to show where in the frame messages land.
class UpdateProbe : public engine::Component {
    ENGINE_COMPONENT(UpdateProbe)
    void OnUpdate() override {
        // Writes to the same list as the listeners, which makes the order of deliveries and
        // updates comparable. The pointer is static and may be null, in which case the step leaves
        // no trace.
        if (Listener::received) Listener::received->push_back("update");
    }
};

using HostBridgeTest = HostTest;

TEST_F(HostBridgeTest, CallsGoToTheInstalledHostAndWarnOncePerMethodWithoutOne) {
    HostBridge::Call("GameVideo");
    HostBridge::Call("GameVideo");
    HostBridge::Call("More");
    EXPECT_EQ(engine::Log::Count(engine::LogLevel::Warning), 2u);  // one per method name
    EXPECT_TRUE(Warned({"GameVideo"}));
    EXPECT_TRUE(Warned({"More"}));

    std::vector<std::string> calls;
    HostBridge::Install(std::make_unique<RecordingHost>(calls));
    HostBridge::Call("GameVideo");
    HostBridge::Call("KeFu");
    EXPECT_EQ(calls, (std::vector<std::string>{"GameVideo", "KeFu"}));
    // Still the two warnings from before the install: a call that reaches a host adds none, even
    // for KeFu, which had not been called before.
    EXPECT_EQ(engine::Log::Count(engine::LogLevel::Warning), 2u);
}

TEST_F(HostBridgeTest, MessagesArriveAtTheStartOfTheNextFrameInArrivalOrder) {
    Listener& bridge = MakeListener("AdManager");
    bridge.Open("GetGameNameCallBack");
    bridge.Open("SetPalform");
    // A second component of the same object opening the same name hears it too, after the first.
    Listener& second = *bridge.GetGameObject().AddComponent<Listener>();
    second.Open("SetPalform", [](Listener&, const std::string&) { Listener::received->push_back("second"); });
    bridge.GetGameObject().AddComponent<UpdateProbe>();

    HostBridge::SendToGame("AdManager", "GetGameNameCallBack", "Leafyard");
    HostBridge::SendToGame("AdManager", "SetPalform", "Oppo");
    HostBridge::SendToGame("AdManager", "GetGameNameCallBack", "again");
    EXPECT_TRUE(received.empty()) << "nothing is delivered during the send";
    // Counts messages, not handler runs: SetPalform will reach two components but is pending once.
    EXPECT_EQ(HostBridge::PendingCount(), 3u);

    RunFrames(1);
    // Three messages give five entries. A Listener writes its own line before running its extra
    // handler, so SetPalform yields one line per component and then "second". "update" comes last
    // because delivery precedes OnUpdate in the frame.
    EXPECT_EQ(received, (Received{"AdManager.GetGameNameCallBack(Leafyard)", "AdManager.SetPalform(Oppo)",
                                  "AdManager.SetPalform(Oppo)", "second", "AdManager.GetGameNameCallBack(again)",
                                  "update"}));
    EXPECT_EQ(HostBridge::PendingCount(), 0u);

    received.clear();
    RunFrames(1);
    EXPECT_EQ(received, Received{"update"}) << "each message is delivered once";
}

TEST_F(HostBridgeTest, MessagesToAnythingNotRegisteredAreRefusedWithAWarningAndRunNothing) {
    Listener& bridge = MakeListener("AdManager");
    bridge.Open("GameVideoCallBack");
    Listener& sleeping = MakeListener("Sleeping");
    sleeping.Open("GameVideoCallBack");
    sleeping.GetGameObject().SetActive(false);
    world->CreateGameObject("Plain");

    struct Case {
        const char* object;
        const char* method;
    };
    const Case cases[] = {
        {"Nobody", "GameVideoCallBack"},     // no such object
        {"AdManager", "QuitGame"},           // a public method of the game never opened to the host
        {"AdManager", "gamevideocallback"},  // names are exact
        {"Sleeping", "GameVideoCallBack"},   // inactive objects are not found
        {"Plain", "GameVideoCallBack"},      // an object without host methods
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.object) + "." + c.method);
        // Cleared for each case, so a refusal logged by an earlier case cannot satisfy the check
        // below.
        engine::Log::Clear();
        HostBridge::SendToGame(c.object, c.method);
        RunFrames(1);
        EXPECT_TRUE(received.empty());
        EXPECT_TRUE(Warned({c.object, c.method, "refused"}));
    }
}

TEST_F(HostBridgeTest, DestroyedComponentsAreNeverCalled) {
    struct Case {
        const char* name;
        std::function<void(Listener&)> destroy;
    };
    // In the first two cases destruction is only requested, and delivery at the start of the frame
    // comes before it is carried out. The component still exists then, but must already count as
    // gone.
    const Case cases[] = {
        {"component destroyed, end of frame still ahead", [](Listener& l) { engine::Destroy(l); }},
        {"object destroyed, end of frame still ahead", [](Listener& l) { engine::Destroy(l.GetGameObject()); }},
        {"object destroyed at once",
         [](Listener& l) { engine::World::Current().DestroyImmediate(l.GetGameObject()); }},
        {"replaced by a component that opened nothing",
         [](Listener& l) {
             engine::GameObject& g = l.GetGameObject();
             engine::World::Current().DestroyImmediate(g);
             // The name resolves again, to a new object. A registration belongs to its component,
             // so the newcomer must not inherit the opened method.
             engine::World::Current().CreateGameObject("AdManager")->AddComponent<Listener>();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Listener& bridge = MakeListener("AdManager");
        bridge.Open("GameVideoCallBack");
        // Queued while the component lives, delivered after it was destroyed.
        HostBridge::SendToGame("AdManager", "GameVideoCallBack");
        c.destroy(bridge);
        RunFrames(1);
        EXPECT_TRUE(received.empty());
        EXPECT_EQ(HostMethods::LiveCount(), 0u);
        // Some cases leave an object behind, such as the replacement. It is removed so the next
        // case does not start with a leftover of the same name.
        if (engine::GameObject* left = world->Find("AdManager")) world->DestroyImmediate(*left);
    }
}

TEST_F(HostBridgeTest, AHandlerThatDestroysAnotherComponentStopsItsLaterMessages) {
    Listener& first = MakeListener("First");
    Listener& second = MakeListener("Second");
    second.Open("Ping");
    // Both messages are already queued when this runs, so the second is refused only if its
    // receiver is checked at its own turn, not once for the whole batch.
    first.Open("Ping", [&second](Listener&, const std::string&) { engine::Destroy(second); });

    HostBridge::SendToGame("First", "Ping");
    HostBridge::SendToGame("Second", "Ping");
    RunFrames(1);
    EXPECT_EQ(received, Received{"First.Ping()"});
    EXPECT_TRUE(Warned({"Second", "Ping", "refused"}));
}

TEST_F(HostBridgeTest, WithdrawnMethodsAreRefusedAndReRegisteringReplaces) {
    Listener& bridge = MakeListener("AdManager");
    bridge.Open("A");
    bridge.Open("B");
    bridge.Open("C");
    HostMethods::Unregister(bridge, "A");
    // Opening B again replaces the first handler instead of adding a second.
    engine::RegisterHostMethod(bridge, "B", [this](const std::string&) { received.push_back("new B"); });
    // A handler that withdraws every method of its component while it runs.
    bridge.Open("C", [](Listener& l, const std::string&) { HostMethods::UnregisterAll(l); });

    HostBridge::SendToGame("AdManager", "A");
    HostBridge::SendToGame("AdManager", "B");
    HostBridge::SendToGame("AdManager", "C");
    HostBridge::SendToGame("AdManager", "B");  // withdrawn by C just before
    RunFrames(1);
    // A was withdrawn before delivery. "new B" stands alone because that handler was registered
    // directly, bypassing the line a Listener writes. C is recorded before it withdraws
    // everything, so the last B finds nothing.
    EXPECT_EQ(received, (Received{"new B", "AdManager.C()"}));
    // The dot and space around A keep the match from being met by the first letter of AdManager.
    EXPECT_TRUE(Warned({"AdManager", ".A ", "refused"}));
    EXPECT_EQ(HostMethods::LiveCount(), 0u);
}

TEST_F(HostBridgeTest, AThrowingHandlerIsLoggedAndTheMessagesAfterItStillArrive) {
    Listener& bridge = MakeListener("AdManager");
    bridge.Open("Boom", [](Listener&, const std::string&) { throw std::runtime_error("reward table missing"); });
    bridge.Open("After");
    HostBridge::SendToGame("AdManager", "Boom");
    HostBridge::SendToGame("AdManager", "After");
    RunFrames(1);
    // Boom appears although its handler threw, since the line is written first.
    EXPECT_EQ(received, (Received{"AdManager.Boom()", "AdManager.After()"}));
    EXPECT_TRUE(engine::Log::Contains(engine::LogLevel::Error, "reward table missing"));
}

TEST_F(HostBridgeTest, MessagesSentDuringDeliveryWaitForTheNextFrame) {
    std::vector<std::string> hostCalls;
    HostBridge::Install(std::make_unique<RecordingHost>(hostCalls));
    Listener& bridge = MakeListener("AdManager");
    // Each answer asks the host again and answers itself again, as a host answering at once would.
    bridge.Open("GameVideoCallBack", [](Listener&, const std::string&) {
        HostBridge::Call("GameVideo");
        HostBridge::SendToGame("AdManager", "GameVideoCallBack");
    });
    HostBridge::SendToGame("AdManager", "GameVideoCallBack");

    RunFrames(3);
    // One delivery per frame: the message each answer sends is held for the frame after.
    EXPECT_EQ(received.size(), 3u);
    EXPECT_EQ(hostCalls.size(), 3u);
    // The third answer queued one more message that no frame has taken yet. Delivering until the
    // queue was empty would never finish here.
    EXPECT_EQ(HostBridge::PendingCount(), 1u);
}

TEST_F(HostBridgeTest, MessagesFromAnotherThreadAreDeliveredOnTheMainThreadInOrder) {
    constexpr int MessageCount = 2000;
    const std::thread::id mainThread = std::this_thread::get_id();
    std::vector<int> order;
    bool allOnMain = true;
    Listener& bridge = MakeListener("AdManager");
    // Captures locals by reference and changes them without a lock, which relies on handlers
    // running on the thread that steps the frames.
    bridge.Open("Count", [&](Listener&, const std::string& argument) {
        order.push_back(std::stoi(argument));
        allOnMain = allOnMain && std::this_thread::get_id() == mainThread;
    });

    std::atomic<bool> done{false};
    std::thread phoneHost([&] {
        for (int i = 0; i < MessageCount; ++i) HostBridge::SendToGame("AdManager", "Count", std::to_string(i));
        done = true;
    });
    // Frames run while the other thread sends, so the queue is read and written at once.
    while (!done) RunFrames(1);
    phoneHost.join();
    // The sender may queue its last messages after the loop's final delivery and then set done.
    // One more frame after the join collects them.
    RunFrames(1);

    ASSERT_EQ(order.size(), static_cast<std::size_t>(MessageCount));
    // With the size check, this rules out lost, repeated and swapped messages.
    for (int i = 0; i < MessageCount; ++i) ASSERT_EQ(order[static_cast<std::size_t>(i)], i);
    EXPECT_TRUE(allOnMain);
    EXPECT_EQ(received.size(), static_cast<std::size_t>(MessageCount));
}

TEST_F(HostBridgeTest, QueuedMessagesAndRegistrationsDieWithTheirWorld) {
    MakeListener("AdManager").Open("GameVideoCallBack");
    HostBridge::SendToGame("AdManager", "GameVideoCallBack");
    world.reset();
    EXPECT_EQ(HostBridge::PendingCount(), 0u);
    EXPECT_EQ(HostMethods::LiveCount(), 0u);

    world = std::make_unique<engine::World>();
    // Opens the same name again, so a surviving message would find a receiver and show up in the
    // list instead of just being refused.
    MakeListener("AdManager").Open("GameVideoCallBack");
    RunFrames(1);
    EXPECT_TRUE(received.empty()) << "the old world's message is not delivered in the new one";

    HostBridge::SendToGame("AdManager", "GameVideoCallBack");
    RunFrames(1);
    EXPECT_EQ(received, Received{"AdManager.GameVideoCallBack()"}) << "the bridge follows the new world";
}

}  // namespace
}  // namespace hosttest
