#pragma once

// Shared pieces of the engine core tests: a fixture with a fresh world and a component that
// writes every lifecycle hook it receives into one list, so tests can assert the order.

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/core/World.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace glm {
// Readable failure messages for vectors and rotations.
inline void PrintTo(const vec3& v, std::ostream* os) { *os << "(" << v.x << ", " << v.y << ", " << v.z << ")"; }
inline void PrintTo(const quat& q, std::ostream* os) {
    *os << "quat(w " << q.w << ", x " << q.x << ", y " << q.y << ", z " << q.z << ")";
}
}  // namespace glm

namespace coretest {

// Each component within `tolerance` of the expected one.
inline ::testing::AssertionResult Near(const engine::Vector3& actual, const engine::Vector3& expected,
                                       float tolerance = 1e-4f) {
    const engine::Vector3 d = glm::abs(actual - expected);
    if (d.x <= tolerance && d.y <= tolerance && d.z <= tolerance) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << ::testing::PrintToString(actual) << " is not within " << tolerance
                                         << " of " << ::testing::PrintToString(expected);
}

// The same rotation within `degrees` (q and -q count as one).
inline ::testing::AssertionResult SameRotation(const engine::Quaternion& actual, const engine::Quaternion& expected,
                                               float degrees = 0.01f) {
    const float angle = engine::math::Angle(actual, expected);
    if (angle <= degrees) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << ::testing::PrintToString(actual) << " is " << angle << " degrees from "
                                         << ::testing::PrintToString(expected);
}

// Hook calls in the order they happened, each as "<label>.<hook>".
using CallLog = std::vector<std::string>;

// Records its hooks into HookRecorder::log under its label (the object's name unless set).
// A test may hang extra behaviour on any hook to change things in the middle of a cascade.
class HookRecorder : public engine::Component {
    ENGINE_COMPONENT(HookRecorder)

    using Action = std::function<void(HookRecorder&)>;

    static inline CallLog* log = nullptr;

    std::string label;
    Action onCreate, onEnable, onStart, onUpdate, onLateUpdate, onDisable, onDestroy;

    std::string Label() const { return label.empty() ? GetGameObject().GetName() : label; }

    void OnCreate() override { Note("OnCreate", onCreate); }
    void OnEnable() override { Note("OnEnable", onEnable); }
    void OnStart() override { Note("OnStart", onStart); }
    void OnUpdate() override { Note("OnUpdate", onUpdate); }
    void OnLateUpdate() override { Note("OnLateUpdate", onLateUpdate); }
    void OnDisable() override { Note("OnDisable", onDisable); }
    void OnDestroy() override { Note("OnDestroy", onDestroy); }

private:
    void Note(const char* hook, const Action& extra) {
        if (log) log->push_back(Label() + "." + hook);
        if (extra) {
            const Action run = extra;  // the action may replace itself
            run(*this);
        }
    }
};

// A fresh world per test, the hook list empty and the engine log emptied and kept quiet.
class WorldTest : public ::testing::Test {
protected:
    static constexpr float FrameStep = 1.0f / 30;

    WorldTest() {
        engine::Log::SetEcho(false);
        engine::Log::Clear();
        HookRecorder::log = &calls;
    }
    // The world's own teardown is not recorded; tests of teardown make their own world.
    ~WorldTest() override { HookRecorder::log = nullptr; }

    void RunFrames(int count) {
        for (int i = 0; i < count; ++i) world.RunFrame(FrameStep);
    }

    // A root object of the active scene carrying a recorder.
    HookRecorder* MakeRecorded(const std::string& name, engine::Transform* parent = nullptr) {
        engine::GameObject* g = world.CreateGameObject(name, parent);
        return g->AddComponent<HookRecorder>();
    }

    // The calls whose text ends with `hook` (".OnEnable"), in order.
    std::vector<std::string> CallsOf(std::string_view hook) const {
        std::vector<std::string> out;
        for (const auto& c : calls) {
            if (c.size() >= hook.size() && c.compare(c.size() - hook.size(), hook.size(), hook) == 0) out.push_back(c);
        }
        return out;
    }
    std::size_t CountOf(std::string_view call) const {
        return static_cast<std::size_t>(std::count(calls.begin(), calls.end(), call));
    }

    CallLog calls;
    engine::World world;
};

}  // namespace coretest
