#pragma once

// Shared pieces of the tween tests: a fixture with a fresh world stepped at a fixed rate, and
// a widget component with the accessors UI widgets offer, standing in for them here.

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/core/World.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace glm {
inline void PrintTo(const vec2& v, std::ostream* os) { *os << "(" << v.x << ", " << v.y << ")"; }
inline void PrintTo(const vec3& v, std::ostream* os) { *os << "(" << v.x << ", " << v.y << ", " << v.z << ")"; }
inline void PrintTo(const quat& q, std::ostream* os) {
    *os << "quat(w " << q.w << ", x " << q.x << ", y " << q.y << ", z " << q.z << ")";
}
}  // namespace glm

namespace tweentest {

inline ::testing::AssertionResult Near(const engine::Vector3& actual, const engine::Vector3& expected,
                                       float tolerance = 1e-4f) {
    const engine::Vector3 d = glm::abs(actual - expected);
    if (d.x <= tolerance && d.y <= tolerance && d.z <= tolerance) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << ::testing::PrintToString(actual) << " is not within " << tolerance
                                         << " of " << ::testing::PrintToString(expected);
}

// The same rotation within `degrees` (q and -q count as one).
inline ::testing::AssertionResult SameRotation(const engine::Quaternion& actual, const engine::Quaternion& expected,
                                               float degrees = 0.05f) {
    const float angle = engine::math::Angle(actual, expected);
    if (angle <= degrees) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << ::testing::PrintToString(actual) << " is " << angle << " degrees from "
                                         << ::testing::PrintToString(expected);
}

// A widget as the UI module will offer them: an anchored position and an opacity. Counts the
// writes so tests can see a stopped tween leave it alone.
class FakeWidget : public engine::Component {
    ENGINE_COMPONENT(FakeWidget)

    engine::Vector2 AnchoredPosition() const { return anchored; }
    void SetAnchoredPosition(engine::Vector2 p) {
        anchored = p;
        ++writes;
    }
    float Alpha() const { return alpha; }
    void SetAlpha(float a) {
        alpha = a;
        ++writes;
    }

    engine::Vector2 anchored{0, 0};
    float alpha = 1;
    int writes = 0;
};

// A fresh world per test with the engine log emptied and kept quiet. Frames are a quarter
// second unless a test says otherwise, so times in the tests add up exactly.
class WorldFixture : public ::testing::Test {
protected:
    static constexpr float Step = 0.25f;

    WorldFixture() {
        engine::Log::SetEcho(false);
        engine::Log::Clear();
        world = std::make_unique<engine::World>();
    }

    void RunFrames(int count, float step = Step) {
        for (int i = 0; i < count; ++i) world->RunFrame(step);
    }

    engine::Transform& MakeTransform(const std::string& name = "Mover") {
        return world->CreateGameObject(name)->GetTransform();
    }

    FakeWidget& MakeWidget(const std::string& name = "Widget") {
        return *world->CreateGameObject(name)->AddComponent<FakeWidget>();
    }

    std::unique_ptr<engine::World> world;
};

}  // namespace tweentest
