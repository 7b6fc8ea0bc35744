/*
 * Sets the static cursor and touch state, runs one frame for the crosshair to react, and reads the
 * alpha of its canvas group; the placement test reads its rectangle straight from the HUD template
 * copy, without a frame.
 */
#include "tests/gameui/HudTestSupport.h"

#include "engine/input/Input.h"

namespace game::hudtest {
namespace {

class CrosshairTest : public HudTest {
protected:
    void TearDown() override {
        // Touch support is static and the base TearDown does not put it back, so a value left on
        // would carry over into later tests of the same process.
        engine::Input::SetTouchSupported(false);
        HudTest::TearDown();
    }
    float Alpha() const { return crosshair->canvasGroup.Get()->Alpha(); }
};

TEST_F(CrosshairTest, IsFullWhileAimingAndDimWhileTheDesktopCursorIsFree) {
    MakeHud();
    engine::Input::SetTouchSupported(false);
    RunFrames(1);
    EXPECT_FLOAT_EQ(Alpha(), 0.5f) << "free cursor before the first click";

    engine::Cursor::SetLockState(engine::CursorLockMode::Locked);
    RunFrames(1);
    EXPECT_FLOAT_EQ(Alpha(), 1);

    engine::Cursor::ReleaseForEscape();
    RunFrames(1);
    EXPECT_FLOAT_EQ(Alpha(), 0.5f) << "after Escape";

    // Touch play never locks the cursor, and aims with the centre all the same.
    engine::Input::SetTouchSupported(true);
    RunFrames(1);
    EXPECT_FLOAT_EQ(Alpha(), 1);
}

TEST_F(CrosshairTest, SitsAtTheScreenCentre) {
    MakeHud();
    const engine::RectTransform* rect = crosshair->GetGameObject().GetComponent<engine::RectTransform>();
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->anchorMin, engine::Vector2(0.5f, 0.5f));
    EXPECT_EQ(rect->anchorMax, engine::Vector2(0.5f, 0.5f));
    EXPECT_EQ(rect->AnchoredPosition(), engine::Vector2(0, 0));
}

}  // namespace
}  // namespace game::hudtest
