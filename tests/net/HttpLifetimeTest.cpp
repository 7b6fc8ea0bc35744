#include "tests/net/NetTestSupport.h"

#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "engine/core/Time.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace engine;
using nettest::NetTest;

namespace {

// Fetches one URL in a routine and notes what it saw when it resumed.
class Fetcher : public Component {
    ENGINE_COMPONENT(Fetcher)

public:
    std::string url;
    bool resumed = false;
    bool doneWhenResumed = false;
    std::string text;
    std::uint64_t doneFrame = 0;     // the first frame the request read as done
    std::uint64_t resumedFrame = 0;  // the frame the routine went on

    Routine Fetch() {
        request = HttpRequest::Get(url, 2.0f);
        co_await WaitUntil{[this] {
            if (request.IsDone() && doneFrame == 0) doneFrame = Time::FrameCount();
            return request.IsDone();
        }};
        resumed = true;
        resumedFrame = Time::FrameCount();
        doneWhenResumed = request.IsDone();
        text = request.Text();
    }

    HttpRequest request;
};

TEST_F(NetTest, RoutineWaitingOnARequestResumesOnceItIsDone) {
    Fetcher* fetcher = world.CreateGameObject("Fetcher")->AddComponent<Fetcher>();
    fetcher->url = server.Url("/hello");
    fetcher->StartRoutine(fetcher->Fetch());
    EXPECT_FALSE(fetcher->resumed);

    RunFramesUntil(world, [fetcher] { return fetcher->resumed; });
    ASSERT_TRUE(fetcher->resumed);
    EXPECT_TRUE(fetcher->doneWhenResumed);
    EXPECT_EQ(fetcher->text, "hello leafyard");
    // Polled at the start of the frame, so the routine step of that same frame sees it.
    EXPECT_EQ(fetcher->resumedFrame, fetcher->doneFrame);
}

TEST_F(NetTest, DroppingARunningRequestCancelsIt) {
    {
        HttpRequest neverPolled = HttpRequest::Get(server.Url("/silent"), 5.0f);
        EXPECT_EQ(HttpClient::ActiveCount(), 1u);
    }
    EXPECT_EQ(HttpClient::ActiveCount(), 0u);
    {
        HttpRequest connected = HttpRequest::Get(server.Url("/silent"), 5.0f);
        for (int i = 0; i < 5; ++i) world.RunFrame(1.0f / 30.0f);
        EXPECT_FALSE(connected.IsDone());
    }
    EXPECT_EQ(HttpClient::ActiveCount(), 0u);
    // Frames after the drop poll nothing that is gone.
    for (int i = 0; i < 5; ++i) world.RunFrame(1.0f / 30.0f);
    HttpRequest later = HttpRequest::Get(server.Url("/hello"), 2.0f);
    RunUntilDone(later);
    EXPECT_EQ(later.Text(), "hello leafyard");
}

TEST_F(NetTest, AssigningOverARunningRequestCancelsTheOldOne) {
    HttpRequest request = HttpRequest::Get(server.Url("/silent"), 5.0f);
    request = HttpRequest::Get(server.Url("/hello"), 2.0f);
    EXPECT_EQ(HttpClient::ActiveCount(), 1u);
    RunUntilDone(request);
    EXPECT_EQ(request.Text(), "hello leafyard");

    HttpRequest moved = std::move(request);
    EXPECT_EQ(moved.Text(), "hello leafyard");
    EXPECT_EQ(HttpClient::ActiveCount(), 0u);
}

TEST_F(NetTest, AbortEndsARunningRequestAtOnceAndLeavesAFinishedOneAlone) {
    HttpRequest running = HttpRequest::Get(server.Url("/silent"), 5.0f);
    world.RunFrame(1.0f / 30.0f);
    running.Abort();
    EXPECT_TRUE(running.IsDone());
    EXPECT_TRUE(running.IsNetworkError());
    EXPECT_EQ(running.Error(), "aborted");
    EXPECT_EQ(HttpClient::ActiveCount(), 0u);

    HttpRequest finished = HttpRequest::Get(server.Url("/hello"), 2.0f);
    RunUntilDone(finished);
    finished.Abort();
    EXPECT_FALSE(finished.IsNetworkError());
    EXPECT_EQ(finished.Text(), "hello leafyard");
}

TEST_F(NetTest, EmptyHandleReadsAsFailed) {
    const HttpRequest empty;
    EXPECT_TRUE(empty.IsDone());
    EXPECT_TRUE(empty.IsNetworkError());
    EXPECT_FALSE(empty.IsHttpError());
    EXPECT_EQ(empty.ResponseCode(), 0);
    EXPECT_EQ(empty.Text(), "");
    EXPECT_EQ(empty.Error(), "no request");
}

TEST_F(NetTest, ManyRequestsAtOnceAllFinish) {
    constexpr int Count = 20;
    std::vector<HttpRequest> requests;
    // The test server's listen backlog is short, so some of the connections opened at once
    // are retried by the kernel a second later; the timeout leaves room for that.
    for (int i = 0; i < Count; ++i) requests.push_back(HttpRequest::Get(server.Url("/item/" + std::to_string(i)), 10.0f));
    EXPECT_EQ(HttpClient::ActiveCount(), static_cast<std::size_t>(Count));

    RunFramesUntil(world, [&requests] {
        for (const HttpRequest& r : requests) {
            if (!r.IsDone()) return false;
        }
        return true;
    });
    for (int i = 0; i < Count; ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(requests[i].IsDone());
        EXPECT_FALSE(requests[i].IsNetworkError()) << requests[i].Error();
        EXPECT_EQ(requests[i].Text(), "item " + std::to_string(i));
    }
    EXPECT_EQ(HttpClient::ActiveCount(), 0u);
}

// Tests that make and destroy their own worlds.
using NetWorldTest = nettest::ServerTest;

TEST_F(NetWorldTest, DestroyingTheWorldAbortsItsRequestsAndTheNextWorldPollsAgain) {
    HttpRequest orphan;
    {
        World first;
        orphan = HttpRequest::Get(server.Url("/silent"), 5.0f);
        first.RunFrame(1.0f / 30.0f);
        EXPECT_FALSE(orphan.IsDone());
    }
    EXPECT_TRUE(orphan.IsDone());
    EXPECT_TRUE(orphan.IsNetworkError());
    EXPECT_EQ(orphan.Error(), "aborted: the world was closed");
    EXPECT_EQ(HttpClient::ActiveCount(), 0u);

    // The first world's hook went with it; the next world gets its own with its first request.
    World next;
    HttpRequest fresh = HttpRequest::Get(server.Url("/hello"), 2.0f);
    RunFramesUntil(next, [&fresh] { return fresh.IsDone(); });
    EXPECT_EQ(fresh.Text(), "hello leafyard");
}

TEST_F(NetWorldTest, WithoutAWorldRequestsArePolledByHand) {
    ASSERT_EQ(World::TryCurrent(), nullptr);
    HttpRequest request = HttpRequest::Get(server.Url("/hello"), 2.0f);
    for (int i = 0; i < nettest::FrameCap && !request.IsDone(); ++i) {
        std::this_thread::sleep_for(nettest::FramePause);
        HttpClient::Poll();
    }
    ASSERT_TRUE(request.IsDone());
    EXPECT_EQ(request.Text(), "hello leafyard");
}

}  // namespace
