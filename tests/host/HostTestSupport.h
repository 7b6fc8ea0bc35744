#pragma once

// Shared pieces of the host tests: a fixture with a fresh world and a bridge with nothing
// installed, a listener component whose host methods write into one list, and a stand-in for
// the game's ad bridge that opens the three answers the hosts send.

#include "engine/app/Application.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/host/HostBridge.h"
#include "engine/host/HostMethods.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace hosttest {

// Host messages received, each as "<object>.<method>(<argument>)".
using Received = std::vector<std::string>;

// Opens host methods on request; each call is written into Listener::received.
class Listener : public engine::Component {
    ENGINE_COMPONENT(Listener)

    static inline Received* received = nullptr;

    // Extra behaviour when `method` arrives, after it is written down.
    using Action = std::function<void(Listener&, const std::string& argument)>;

    void Open(const std::string& method, Action action = {}) {
        engine::RegisterHostMethod(*this, method, [this, method, action](const std::string& argument) {
            if (received) received->push_back(GetGameObject().GetName() + "." + method + "(" + argument + ")");
            if (action) action(*this, argument);
        });
    }
};

// The game's ad bridge as the hosts see it: three methods opened in OnCreate.
class FakeAdBridge : public engine::Component {
    ENGINE_COMPONENT(FakeAdBridge)

    void OnCreate() override {
        engine::RegisterHostMethod(*this, "GameVideoCallBack",
                                   [this](const std::string&) { answerFrames.push_back(engine::Time::FrameCount()); });
        engine::RegisterHostMethod(*this, "GetGameNameCallBack", [this](const std::string& name) { gameName = name; });
        engine::RegisterHostMethod(*this, "SetPalform", [this](const std::string& name) { channel = name; });
    }

    std::vector<std::uint64_t> answerFrames;  // frame of each GameVideoCallBack
    std::string gameName;
    std::string channel;
};

// A fresh world per test; the bridge starts and ends without host or queued messages, and
// headless, as test runs are. Frames are a quarter second of real time unless a test says
// otherwise (under the engine's cap on one step), so times add up exactly.
class HostTest : public ::testing::Test {
protected:
    static constexpr float Step = 0.25f;

    HostTest() {
        engine::Log::SetEcho(false);
        engine::Log::Clear();
        engine::HostBridge::Reset();
        engine::Application::SetHeadless(true);
        Listener::received = &received;
        world = std::make_unique<engine::World>();
    }
    ~HostTest() override {
        engine::HostBridge::Reset();
        world.reset();
        Listener::received = nullptr;
        engine::Application::SetHeadless(true);
    }

    void RunFrames(int count, float step = Step) {
        for (int i = 0; i < count; ++i) world->RunFrame(step);
    }

    Listener& MakeListener(const std::string& objectName) {
        return *world->CreateGameObject(objectName)->AddComponent<Listener>();
    }

    // Warning lines that mention every fragment.
    static bool Warned(std::initializer_list<std::string_view> fragments) {
        for (const engine::LogLine& line : engine::Log::Lines()) {
            if (line.level != engine::LogLevel::Warning) continue;
            bool all = true;
            for (std::string_view f : fragments) all = all && line.text.find(f) != std::string::npos;
            if (all) return true;
        }
        return false;
    }

    Received received;
    std::unique_ptr<engine::World> world;
};

}  // namespace hosttest
