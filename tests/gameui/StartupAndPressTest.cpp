// The start-up settings and the buttons' press effect.

#include "engine/app/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/ui/PointerEventData.h"
#include "engine/ui/RectTransform.h"
#include "game/ui/ButtonAnimation.h"
#include "game/ui/MobilePerformanceBootstrap.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// The settings in force before Apply() runs; the cases start above, below and at the wanted
// values, since the result must not depend on them.
struct StartState {
    int vsync;
    int level;
    int frameRate;
};

TEST(MobilePerformanceBootstrapTest, ThirtyFramesNoVerticalSyncLowestQuality) {
    const StartState cases[] = {{1, 2, -1}, {0, 0, 60}, {2, 1, 30}, {4, 0, 144}};
    for (const StartState& c : cases) {
        SCOPED_TRACE(testing::Message() << "vsync " << c.vsync << " level " << c.level << " fps " << c.frameRate);
        engine::QualitySettings::SetVSyncCount(c.vsync);
        engine::QualitySettings::SetQualityLevel(c.level);
        engine::Application::SetTargetFrameRate(c.frameRate);
        game::MobilePerformanceBootstrap::Apply();
        EXPECT_EQ(engine::QualitySettings::VSyncCount(), 0);
        // Frame rate and quality level are compared with the class's own constants, so changing a
        // constant does not break this test.
        EXPECT_EQ(engine::Application::TargetFrameRate(), game::MobilePerformanceBootstrap::MobileTargetFrameRate);
        EXPECT_EQ(engine::QualitySettings::GetQualityLevel(), game::MobilePerformanceBootstrap::MobileQualityLevel);
    }
    // These settings are static and outlive the test, so they are set again here for whatever runs
    // next in the same process.
    engine::QualitySettings::SetVSyncCount(1);
    engine::QualitySettings::SetQualityLevel(2);
    engine::Application::SetTargetFrameRate(-1);
}

// Holds a world with one button, whose presses are sent straight to the component's pointer
// handlers. The tests then count frames of a chosen length and read the scale, which is 1 plus the
// animation's timer in seconds.
class ButtonAnimationTest : public ::testing::Test {
protected:
    void SetUp() override {
        world = std::make_unique<engine::World>();
        engine::GameObject* g = world->CreateGameObject("Button");
        g->AddComponent<engine::RectTransform>();
        anim = g->AddComponent<game::ButtonAnimation>();
        // The growth added to the resting scale of 1, so the largest size is 1.1; as the timer
        // runs in seconds, it is also the 0.1 s a full press takes.
        anim->maxScale = 0.1f;
        // One frame passes before any press, so the tests count their frames from a button already
        // at rest in a running world.
        world->RunFrame(1.0f / 60.0f);
    }
    void TearDown() override {
        world.reset();
        // The time scale is static: left at 0 by a test that stops game time, it would carry over
        // into later tests.
        engine::Time::SetTimeScale(1);
    }
    void Down() { anim->OnPointerDown(data); }
    void Up() { anim->OnPointerUp(data); }
    // Reads x alone; the first test checks that y and z match it.
    float Scale() const { return anim->GetTransform().LocalScale().x; }
    void Frames(int count, float dt) {
        for (int i = 0; i < count; ++i) world->RunFrame(dt);
    }

    std::unique_ptr<engine::World> world;
    game::ButtonAnimation* anim = nullptr;
    engine::PointerEventData data;
};

// Frames of 1/60 s: a press reaches 1.1 after 6 frames (6 × 1/60 = 0.1 s) and stays there; a
// release takes it back to 1 as fast. Scale is uniform.
TEST_F(ButtonAnimationTest, APressGrowsToItsLargestSizeAndAReleaseShrinksBack) {
    constexpr float dt = 1.0f / 60.0f;
    Down();
    // The press itself does not change the size; the first step comes with the next frame.
    EXPECT_FLOAT_EQ(Scale(), 1.0f);
    const float expected[] = {1 + dt, 1 + 2 * dt, 1 + 3 * dt, 1 + 4 * dt, 1 + 5 * dt, 1.1f, 1.1f, 1.1f};
    for (float e : expected) {
        Frames(1, dt);
        EXPECT_NEAR(Scale(), e, 1e-4f);
    }
    EXPECT_FALSE(anim->IsPressing()) << "held: the press animation has ended";
    const engine::Vector3 s = anim->GetTransform().LocalScale();
    EXPECT_EQ(s.x, s.y);
    EXPECT_EQ(s.y, s.z);
    Up();
    Frames(6, dt);
    // Six float steps of 1/60 need not add up to exactly 0.1, so this check allows a tolerance;
    // exact rest and the end of the release are asked for one frame later.
    EXPECT_NEAR(Scale(), 1.0f, 1e-4f);
    Frames(1, dt);
    EXPECT_FLOAT_EQ(Scale(), 1.0f);
    EXPECT_FALSE(anim->IsReleasing());
}

// A release halfway shrinks from where the press got to.
TEST_F(ButtonAnimationTest, AReleaseHalfwayShrinksFromTheCurrentSize) {
    constexpr float dt = 1.0f / 60.0f;
    Down();
    Frames(3, dt);
    ASSERT_NEAR(Scale(), 1.05f, 1e-4f);
    Up();
    EXPECT_NEAR(Scale(), 1.05f, 1e-4f);
    Frames(1, dt);
    EXPECT_NEAR(Scale(), 1.05f - dt, 1e-4f);
    // Two more frames would cover the remaining 0.033 s; the third leaves room for rounding.
    Frames(3, dt);
    EXPECT_FLOAT_EQ(Scale(), 1.0f);
}

// One long frame (a stall of half a second) neither overshoots nor flips the button: the
// timer stays within 0 and maxScale, so the next press starts from rest.
TEST_F(ButtonAnimationTest, OneLongFrameNeitherOvershootsNorMirrors) {
    Down();
    Frames(1, 0.5f);
    // Unclamped, the timer would read 0.5 and the button would grow to 1.5. The size is checked
    // after one more short frame.
    EXPECT_FLOAT_EQ(anim->Timer(), 0.1f);
    Frames(1, 1.0f / 60.0f);
    EXPECT_FLOAT_EQ(Scale(), 1.1f);
    Up();
    Frames(1, 0.5f);
    // Unclamped, 0.1 − 0.5 would leave −0.4, a scale of 0.6 that the next press would start from.
    EXPECT_FLOAT_EQ(anim->Timer(), 0.0f);
    Frames(1, 1.0f / 60.0f);
    EXPECT_FLOAT_EQ(Scale(), 1.0f);
    Down();
    EXPECT_FLOAT_EQ(Scale(), 1.0f) << "not 1 - 0.4";
    Frames(1, 1.0f / 60.0f);
    EXPECT_GT(Scale(), 1.0f);
    EXPECT_LT(Scale(), 1.1f);
}

// Real time: the effect runs while game time stands still.
TEST_F(ButtonAnimationTest, ItRunsWhileGameTimeIsStopped) {
    engine::Time::SetTimeScale(0);
    Down();
    // Eight frames are 0.133 s, more than the 0.1 s a press needs; counted in game time the scale
    // would still be 1.
    Frames(8, 1.0f / 60.0f);
    EXPECT_FLOAT_EQ(Scale(), 1.1f);
}

}  // namespace
