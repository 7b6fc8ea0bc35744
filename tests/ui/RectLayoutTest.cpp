#include "engine/ui/CanvasScaler.h"
#include "engine/ui/RectTransformUtility.h"
#include "tests/ui/UiTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace uitest {
namespace {

using engine::Rect;
using engine::RectTransform;
using engine::Vector2;

::testing::AssertionResult RectNear(const Rect& actual, const Rect& expected, float tolerance = 0.01f) {
    if (std::abs(actual.x - expected.x) <= tolerance && std::abs(actual.y - expected.y) <= tolerance &&
        std::abs(actual.width - expected.width) <= tolerance && std::abs(actual.height - expected.height) <= tolerance) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "(" << actual.x << ", " << actual.y << ", " << actual.width << ", "
                                         << actual.height << ") is not (" << expected.x << ", " << expected.y << ", "
                                         << expected.width << ", " << expected.height << ")";
}

TEST(CanvasScalerTest, MatchBlendsWidthAndHeightInLogSpace) {
    engine::CanvasScaler scaler;
    struct Case {
        Vector2 screen;
        float match;
        float expected;
    };
    const Case cases[] = {
        {{1920, 1080}, 0.0f, 1.0f},
        {{1280, 720}, 0.0f, 2.0f / 3.0f},
        {{1280, 720}, 1.0f, 2.0f / 3.0f},         // same aspect: width and height agree
        {{2560, 1080}, 0.0f, 4.0f / 3.0f},        // wide screen, width kept: 2560 / 1920
        {{2560, 1080}, 1.0f, 1.0f},               // height kept: 1080 / 1080
        {{2560, 1080}, 0.5f, 1.1547005f},         // sqrt(4/3 · 1)
        {{1280, 1024}, 0.5f, 0.7950464f},         // sqrt(1280/1920 · 1024/1080)
        {{3840, 540}, 0.5f, 1.0f},                // 2 · 0.5 cancel out
    };
    for (const Case& c : cases) {
        scaler.matchWidthOrHeight = c.match;
        EXPECT_NEAR(scaler.ScaleFactorFor(c.screen), c.expected, 1e-5f) << c.screen.x << "x" << c.screen.y << " match " << c.match;
    }
    scaler.uiScaleMode = engine::CanvasScaleMode::ConstantPixelSize;
    scaler.scaleFactor = 1.5f;
    EXPECT_FLOAT_EQ(scaler.ScaleFactorFor({800, 600}), 1.5f);
}

struct LayoutCase {
    const char* name;
    Vector2 screen;
    float match;
    Vector2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
    Rect expectedCanvas;  // canvas units, from the canvas's bottom-left
    float expectedScale;
};

class RectLayout : public UiTest, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(RectLayout, RectanglesFollowAnchorsPivotAndScale) {
    const LayoutCase& c = GetParam();
    engine::Screen::SetSize(static_cast<int>(c.screen.x), static_cast<int>(c.screen.y));
    engine::GameObject* canvas = AddCanvas();
    canvas->GetComponent<engine::CanvasScaler>()->matchWidthOrHeight = c.match;
    engine::GameObject* g = world.CreateGameObject("Box", &canvas->GetTransform());
    auto* rect = g->AddComponent<RectTransform>();
    rect->anchorMin = c.anchorMin;
    rect->anchorMax = c.anchorMax;
    rect->pivot = c.pivot;
    rect->anchoredPosition = c.anchoredPosition;
    rect->sizeDelta = c.sizeDelta;

    EXPECT_NEAR(canvas->GetComponent<engine::Canvas>()->ScaleFactor(), c.expectedScale, 1e-5f);
    EXPECT_TRUE(RectNear(rect->CanvasRect(), c.expectedCanvas));
    const float s = c.expectedScale;
    const Rect& e = c.expectedCanvas;
    EXPECT_TRUE(RectNear(rect->ScreenRect(), {e.x * s, e.y * s, e.width * s, e.height * s}));
    // Local: the same size with the pivot at the origin.
    EXPECT_TRUE(RectNear(rect->LocalRect(), {-c.pivot.x * e.width, -c.pivot.y * e.height, e.width, e.height}));
}

// The canvas is 1920 × 1080 units at 16:9 (any match), 1920 × 1536 at 1280 × 1024 with the
// width kept, and 1350 × 1080 there with the height kept.
INSTANTIATE_TEST_SUITE_P(
    Table, RectLayout,
    ::testing::Values(
        LayoutCase{"CentredAt1080p", {1920, 1080}, 0, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100},
                   {860, 490, 200, 100}, 1.0f},
        LayoutCase{"CentredAt720p", {1280, 720}, 0, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100},
                   {860, 490, 200, 100}, 2.0f / 3.0f},
        // Stretched with a margin of 50 and 25 units each side: size = 1920 - 100, 1080 - 50.
        LayoutCase{"StretchWithMargins", {1920, 1080}, 0, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-100, -50},
                   {50, 25, 1820, 1030}, 1.0f},
        // Top-left corner, pivot top-left, 20 in and 30 down: x 20, top 1050, bottom 970.
        LayoutCase{"TopLeftAt720p", {1280, 720}, 1, {0, 1}, {0, 1}, {0, 1}, {20, -30}, {300, 80}, {20, 970, 300, 80},
                   2.0f / 3.0f},
        // Bottom-right, pivot bottom-right, 10 in from each edge.
        LayoutCase{"BottomRight", {1920, 1080}, 0, {1, 0}, {1, 0}, {1, 0}, {-10, 10}, {100, 100}, {1810, 10, 100, 100},
                   1.0f},
        // A bar across the middle, 100 units in from each side, 100 up: 1720 wide, centre y 640.
        LayoutCase{"HorizontalStretch", {1920, 1080}, 0, {0, 0.5f}, {1, 0.5f}, {0.5f, 0.5f}, {0, 100}, {-200, 60},
                   {100, 610, 1720, 60}, 1.0f},
        // 1280 × 1024, width kept: scale 2/3, canvas 1920 × 1536; a centred box sits at
        // (960 - 100, 768 - 50).
        LayoutCase{"WidthKeptAt5by4", {1280, 1024}, 0, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100},
                   {860, 718, 200, 100}, 2.0f / 3.0f},
        // Height kept: scale 1024 / 1080, canvas 1350 × 1080; a top-right box, pivot centre.
        LayoutCase{"HeightKeptAt5by4", {1280, 1024}, 1, {1, 1}, {1, 1}, {0.5f, 0.5f}, {-100, -100}, {200, 100},
                   {1350 - 200, 1080 - 150, 200, 100}, 1024.0f / 1080.0f},
        // Pivot off-centre on a stretched axis: the pivot point is anchor-blended, so the
        // rectangle still spans the anchors; 30 right shifts it.
        LayoutCase{"StretchedPivotShift", {1920, 1080}, 0, {0.25f, 0.5f}, {0.75f, 0.5f}, {0, 0}, {30, 0}, {0, 40},
                   {510, 540, 960, 40}, 1.0f}),
    [](const ::testing::TestParamInfo<LayoutCase>& item) { return std::string(item.param.name); });

TEST_F(UiTest, ChildrenLayOutInTheirParentsRectangleAndScale) {
    engine::GameObject* canvas = AddCanvas();
    engine::GameObject* panel = AddBox("Panel", canvas, {100, 0}, {400, 200});  // x 660..1060, y 440..640
    auto* panelRect = panel->GetComponent<RectTransform>();
    panelRect->pivot = {0, 0};  // its pivot at the anchors' point: (960 + 100, 540)
    engine::GameObject* child = AddBox("Child", panel, {0, 0}, {0, 0});
    auto* childRect = child->GetComponent<RectTransform>();
    childRect->anchorMin = {0.5f, 0};
    childRect->anchorMax = {1, 1};  // the right half of the panel
    EXPECT_TRUE(RectNear(panelRect->ScreenRect(), {1060, 540, 400, 200}));
    EXPECT_TRUE(RectNear(childRect->ScreenRect(), {1260, 540, 200, 200}));

    // Scale 2 about the panel's pivot (its bottom-left corner) doubles both.
    panel->GetTransform().SetLocalScale({2, 2, 1});
    EXPECT_TRUE(RectNear(panelRect->ScreenRect(), {1060, 540, 800, 400}));
    EXPECT_TRUE(RectNear(childRect->ScreenRect(), {1460, 540, 400, 400}));
    // Canvas units and local units keep the unscaled sizes of the layout.
    EXPECT_TRUE(RectNear(childRect->LocalRect(), {-100, -100, 200, 200}));

    // An object without a RectTransform takes its parent's rectangle.
    engine::GameObject* plain = world.CreateGameObject("Plain", &panel->GetTransform());
    EXPECT_TRUE(RectNear(RectTransform::FrameOf(*plain).ScreenRect(), panelRect->ScreenRect()));
}

TEST_F(UiTest, ScreenPointsAgainstRectangles) {
    engine::Screen::SetSize(1280, 720);  // scale 2/3: 1.5 canvas units a pixel
    engine::GameObject* canvas = AddCanvas();
    engine::GameObject* stick = AddBox("Stick", canvas, {0, 0}, {300, 300});  // pixels 540..740, 260..460
    const auto& rect = *stick->GetComponent<RectTransform>();
    using engine::RectTransformUtility;
    EXPECT_TRUE(RectTransformUtility::RectangleContainsScreenPoint(rect, {640, 360}));
    EXPECT_TRUE(RectTransformUtility::RectangleContainsScreenPoint(rect, {540, 260}));   // left and bottom edges in
    EXPECT_FALSE(RectTransformUtility::RectangleContainsScreenPoint(rect, {740, 360}));  // right edge out
    EXPECT_FALSE(RectTransformUtility::RectangleContainsScreenPoint(rect, {640, 460}));  // top edge out
    EXPECT_FALSE(RectTransformUtility::RectangleContainsScreenPoint(rect, {539.9f, 360}));

    Vector2 local;
    // 100 pixels right of the centre is 150 canvas units: a stick of radius 100 is pushed
    // past full deflection.
    ASSERT_TRUE(RectTransformUtility::ScreenPointToLocalPointInRectangle(rect, {740, 360}, nullptr, local));
    EXPECT_NEAR(local.x, 150.0f, 1e-3f);
    EXPECT_NEAR(local.y, 0.0f, 1e-3f);
    // Local points are relative to the pivot.
    stick->GetComponent<RectTransform>()->pivot = {0, 0};  // pivot now at the screen centre, box up-right of it
    ASSERT_TRUE(RectTransformUtility::ScreenPointToLocalPointInRectangle(rect, {640, 380}, nullptr, local));
    EXPECT_NEAR(local.y, 30.0f, 1e-3f);

    stick->GetTransform().SetLocalScale({0, 1, 1});
    EXPECT_FALSE(RectTransformUtility::ScreenPointToLocalPointInRectangle(rect, {640, 380}, nullptr, local));
    EXPECT_FALSE(RectTransformUtility::RectangleContainsScreenPoint(rect, {640, 380}));
}

}  // namespace
}  // namespace uitest
