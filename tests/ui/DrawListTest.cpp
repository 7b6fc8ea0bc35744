#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Font.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "tests/ui/UiTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace uitest {
namespace {

using engine::FillMethod;
using engine::Image;
using engine::UiVertex;
using engine::Vector2;

// The image of these tests: 200 × 100 at the screen centre, pixels x 860..1060, y 490..590.
class DrawListTest : public UiTest {
protected:
    DrawListTest() {
        canvas = AddCanvas();
        image = AddBox("Image", canvas, {0, 0}, {200, 100})->GetComponent<Image>();
    }
    void Build() { ui->BuildDrawList(); }
    const std::vector<UiVertex>& Vertices() const { return ui->DrawList().Vertices(); }
    // Summed area of the triangles, square pixels.
    double Area() const {
        double area = 0;
        const auto& v = Vertices();
        for (std::size_t i = 0; i + 2 < v.size(); i += 3) {
            const Vector2 a = v[i].position, b = v[i + 1].position, c = v[i + 2].position;
            area += std::abs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) / 2.0;
        }
        return area;
    }
    // Area-weighted centre of the triangles.
    Vector2 Centroid() const {
        Vector2 sum{0, 0};
        double total = 0;
        const auto& v = Vertices();
        for (std::size_t i = 0; i + 2 < v.size(); i += 3) {
            const Vector2 a = v[i].position, b = v[i + 1].position, c = v[i + 2].position;
            const float area = std::abs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) / 2.0f;
            sum += (a + b + c) / 3.0f * area;
            total += area;
        }
        return total > 0 ? sum / static_cast<float>(total) : sum;
    }
    Vector2 Min() const {
        Vector2 lo{1e9f, 1e9f};
        for (const UiVertex& v : Vertices()) lo = glm::min(lo, v.position);
        return lo;
    }
    Vector2 Max() const {
        Vector2 hi{-1e9f, -1e9f};
        for (const UiVertex& v : Vertices()) hi = glm::max(hi, v.position);
        return hi;
    }
    engine::GameObject* canvas = nullptr;
    Image* image = nullptr;
};

TEST_F(DrawListTest, LinearFillsCutTheRectangleFromTheirOrigin) {
    image->type = engine::ImageType::Filled;
    struct Case {
        FillMethod method;
        int origin;
        float amount;
        Vector2 min, max;
    };
    const Case cases[] = {
        {FillMethod::Horizontal, Image::OriginLeft, 0.25f, {860, 490}, {910, 590}},
        {FillMethod::Horizontal, Image::OriginRight, 0.25f, {1010, 490}, {1060, 590}},
        {FillMethod::Vertical, Image::OriginBottom, 0.5f, {860, 490}, {1060, 540}},
        {FillMethod::Vertical, Image::OriginTop, 0.3f, {860, 560}, {1060, 590}},
    };
    for (const Case& c : cases) {
        image->fillMethod = c.method;
        image->fillOrigin = c.origin;
        image->fillAmount = c.amount;
        Build();
        ASSERT_EQ(Vertices().size(), 6u);
        EXPECT_NEAR(Min().x, c.min.x, 1e-3f);
        EXPECT_NEAR(Min().y, c.min.y, 1e-3f);
        EXPECT_NEAR(Max().x, c.max.x, 1e-3f);
        EXPECT_NEAR(Max().y, c.max.y, 1e-3f);
    }
    // The texture is cut with the rectangle: a quarter from the left shows u 0..0.25.
    auto texture = std::make_shared<engine::Texture>(8, 8, std::vector<std::uint8_t>(8 * 8 * 4, 255));
    image->sprite = std::make_shared<engine::Sprite>(engine::AssetRef<engine::Texture>(texture), engine::Vector4{0, 0, 8, 8});
    image->fillMethod = FillMethod::Horizontal;
    image->fillOrigin = Image::OriginLeft;
    image->fillAmount = 0.25f;
    Build();
    float uMax = 0;
    for (const UiVertex& v : Vertices()) uMax = std::max(uMax, v.uv.x);
    EXPECT_FLOAT_EQ(uMax, 0.25f);
}

// Each eighth of a turn covers an eighth of the rectangle (the sweep is taken in the
// rectangle's normalised square), so the areas below are exact: 20 000 × amount.
TEST_F(DrawListTest, RadialFillsSweepFromTheirOriginInTheirDirection) {
    image->type = engine::ImageType::Filled;
    image->fillMethod = FillMethod::Radial360;
    struct Case {
        int origin;
        bool clockwise;
        float amount;
        int quadrantX, quadrantY;  // where the filled part's centre lies from the rectangle's centre
    };
    const Case cases[] = {
        {Image::OriginRadialTop, true, 0.25f, 1, 1},       // top, clockwise: the top-right quarter
        {Image::OriginRadialTop, false, 0.25f, -1, 1},     // counter-clockwise: top-left
        {Image::OriginRadialBottom, true, 0.25f, -1, -1},  // bottom, clockwise: bottom-left
        {Image::OriginRadialRight, true, 0.25f, 1, -1},    // right, clockwise: bottom-right
        {Image::OriginRadialLeft, true, 0.5f, 0, 1},       // left, clockwise, half: the top half
        {Image::OriginRadialBottom, false, 0.125f, 1, -1},
        // All but the eighth just left of the top: the centre moves right and down by
        // 1/21 of the half-size (4.8 pixels each way).
        {Image::OriginRadialTop, true, 0.875f, 1, -1},
    };
    for (const Case& c : cases) {
        image->fillOrigin = c.origin;
        image->fillClockwise = c.clockwise;
        image->fillAmount = c.amount;
        Build();
        EXPECT_NEAR(Area(), 20000.0 * c.amount, 1.0) << "origin " << c.origin << " amount " << c.amount;
        EXPECT_LE(Vertices().size(), 18u) << "one triangle per side part: at most six";
        const Vector2 centre = Centroid() - Vector2{960, 540};
        auto sign = [](float v) { return std::abs(v) < 1 ? 0 : (v > 0 ? 1 : -1); };
        EXPECT_EQ(sign(centre.x), c.quadrantX) << "origin " << c.origin << " amount " << c.amount;
        EXPECT_EQ(sign(centre.y), c.quadrantY) << "origin " << c.origin << " amount " << c.amount;
    }
    image->fillAmount = 0;
    Build();
    EXPECT_TRUE(Vertices().empty());
    image->fillAmount = 1;
    Build();
    EXPECT_EQ(Vertices().size(), 6u);  // full: one plain quad
}

TEST_F(DrawListTest, PreserveAspectCentresTheSpriteInsideTheRectangle) {
    auto texture = std::make_shared<engine::Texture>(64, 32, std::vector<std::uint8_t>(64 * 32 * 4, 255));
    image->sprite = std::make_shared<engine::Sprite>(engine::AssetRef<engine::Texture>(texture), engine::Vector4{0, 0, 32, 32});
    image->preserveAspect = true;
    Build();
    // A square sprite in a 200 × 100 rectangle: 100 × 100 in the middle.
    EXPECT_NEAR(Min().x, 910, 1e-3f);
    EXPECT_NEAR(Max().x, 1010, 1e-3f);
    // The sprite is the left half of its texture: u 0..0.5.
    float uMax = 0;
    for (const UiVertex& v : Vertices()) uMax = std::max(uMax, v.uv.x);
    EXPECT_FLOAT_EQ(uMax, 0.5f);
    ASSERT_EQ(ui->DrawList().Batches().size(), 1u);
    EXPECT_EQ(ui->DrawList().Batches()[0].texture.texture, texture.get());
}

TEST_F(DrawListTest, GroupAlphaMultipliesDownTheTree) {
    image->color = {1, 0.5f, 0, 0.8f};
    auto* outer = canvas->AddComponent<engine::CanvasGroup>();
    outer->alpha = 0.5f;
    Build();
    ASSERT_FALSE(Vertices().empty());
    EXPECT_EQ(Vertices()[0].a, 102);  // 0.8 × 0.5 = 0.4 of 255
    EXPECT_EQ(Vertices()[0].g, 128) << "colour channels are not premultiplied";

    auto* inner = image->GetGameObject().AddComponent<engine::CanvasGroup>();
    inner->alpha = 0.5f;
    Build();
    EXPECT_EQ(Vertices()[0].a, 51);  // 0.8 × 0.5 × 0.5 = 0.2
    inner->ignoreParentGroups = true;
    Build();
    EXPECT_EQ(Vertices()[0].a, 102);  // 0.8 × 0.5: the outer group no longer counts

    // Invisible is not gone: nothing is drawn, yet it still catches pointers.
    inner->alpha = 0;
    Build();
    EXPECT_TRUE(Vertices().empty());
    EXPECT_EQ(ui->RaycastTop(AtCanvas(0, 0)), &image->GetGameObject());
}

TEST_F(DrawListTest, SiblingsDrawInOrderWithChildrenOverTheirParent) {
    image->color = {1, 0, 0, 1};
    auto* second = AddBox("Second", canvas, {0, 0}, {50, 50})->GetComponent<Image>();
    second->color = {0, 1, 0, 1};
    auto* child = AddBox("Child", &image->GetGameObject(), {0, 0}, {20, 20})->GetComponent<Image>();
    child->color = {0, 0, 1, 1};
    auto order = [&] {
        std::string colours;
        for (std::size_t i = 0; i < Vertices().size(); i += 6) colours += Vertices()[i].r ? 'r' : Vertices()[i].g ? 'g' : 'b';
        return colours;
    };
    Build();
    EXPECT_EQ(order(), "rbg");
    second->GetGameObject().GetTransform().SetAsFirstSibling();
    Build();
    EXPECT_EQ(order(), "grb");
    // One batch: they all sample the same plain colour.
    EXPECT_EQ(ui->DrawList().Batches().size(), 1u);
    EXPECT_EQ(ui->LastFrameStats().graphics, 3);
}

TEST_F(DrawListTest, TextGlyphsComeFromTheAtlasInTheTextColour) {
    auto* text = AddBox("Label", canvas, {0, 200}, {400, 100})->AddComponent<engine::Text>();
    text->text = "金币 12";
    text->fontSize = 40;
    text->color = {1, 0.84f, 0.3f, 1};
    Build();
    // Plain colour is drawn from a solid spot of the glyph atlas, so the image and the text
    // share one batch: one draw call.
    const auto& batches = ui->DrawList().Batches();
    ASSERT_EQ(batches.size(), 1u);
    EXPECT_GE(batches[0].texture.atlasPage, 0);
    // Two images (the test's and the label's), then four glyphs with pixels: the space has none.
    ASSERT_EQ(Vertices().size(), 2u * 6u + 4u * 6u);
    const UiVertex& v = Vertices()[12];
    EXPECT_EQ(v.r, 255);
    EXPECT_EQ(v.g, 214);
    // The glyphs lie inside the label's rectangle (x 760..1160, y 690..790).
    for (std::size_t i = 12; i < Vertices().size(); ++i) {
        EXPECT_GE(Vertices()[i].position.x, 760);
        EXPECT_LE(Vertices()[i].position.x, 1160);
        EXPECT_GE(Vertices()[i].position.y, 690);
        EXPECT_LE(Vertices()[i].position.y, 790);
    }
}

TEST_F(DrawListTest, ScaledTextIsStretchedNotRasterisedAgain) {
    engine::GameObject* label = AddBox("Label", canvas, {0, 200}, {400, 100});
    auto* text = label->AddComponent<engine::Text>();
    text->text = "已满级";
    text->fontSize = 40;
    text->alignment = engine::TextAnchor::MiddleCenter;
    Build();
    const auto glyphs = [&] {  // after the two images
        return std::vector<UiVertex>(Vertices().begin() + 12, Vertices().end());
    };
    const std::vector<UiVertex> plain = glyphs();
    ASSERT_EQ(plain.size(), 3u * 6u);
    const std::size_t cached = engine::Font::Default()->CachedGlyphCount();

    label->GetTransform().SetLocalScale({1.5f, 1.5f, 1});  // about the pivot, the label's centre (960, 740)
    Build();
    const std::vector<UiVertex> scaled = glyphs();
    ASSERT_EQ(scaled.size(), plain.size());
    for (std::size_t i = 0; i < plain.size(); ++i) {
        const Vector2 expected = Vector2{960, 740} + (plain[i].position - Vector2{960, 740}) * 1.5f;
        EXPECT_NEAR(scaled[i].position.x, expected.x, 1e-3f);
        EXPECT_NEAR(scaled[i].position.y, expected.y, 1e-3f);
    }
    EXPECT_EQ(engine::Font::Default()->CachedGlyphCount(), cached);
    // Three ideographs of 40 units: a little under 120 canvas units on one line.
    EXPECT_NEAR(text->PreferredWidth(), 120, 8);
}

class SliderTest : public UiTest {
protected:
    SliderTest() {
        engine::GameObject* canvas = AddCanvas();
        engine::GameObject* bar = AddBox("Bar", canvas, {0, 0}, {400, 40});  // x 760..1160
        engine::GameObject* area = world.CreateGameObject("Fill Area", &bar->GetTransform());
        auto* areaRect = area->AddComponent<engine::RectTransform>();
        areaRect->anchorMin = {0, 0};
        areaRect->anchorMax = {1, 1};
        areaRect->sizeDelta = {0, 0};
        fill = AddBox("Fill", area, {0, 0}, {0, 0})->GetComponent<engine::RectTransform>();
        slider = bar->AddComponent<engine::Slider>();
        slider->fillRect = fill;
        slider->maxValue = 100;
        slider->onValueChanged.Add([this](float v) { changes.push_back(v); });
    }
    engine::RectTransform* fill = nullptr;
    engine::Slider* slider = nullptr;
    std::vector<float> changes;
};

TEST_F(SliderTest, TheFillCoversTheValuesShareOfTheBar) {
    slider->SetValue(25);  // a quarter of 0..100: 100 of the bar's 400 units
    ui->BuildDrawList();
    EXPECT_FLOAT_EQ(fill->ScreenRect().x, 760);
    EXPECT_FLOAT_EQ(fill->ScreenRect().width, 100);
    slider->SetValue(250);
    EXPECT_FLOAT_EQ(slider->Value(), 100);
    EXPECT_FLOAT_EQ(fill->ScreenRect().width, 400);
    slider->direction = engine::SliderDirection::RightToLeft;
    slider->SetValue(25);
    EXPECT_FLOAT_EQ(fill->ScreenRect().x, 1060);
    EXPECT_EQ(changes, (std::vector<float>{25, 100, 25}));
    slider->SetValue(25);
    EXPECT_EQ(changes.size(), 3u) << "no notice without a change";
}

TEST_F(SliderTest, OnlyAnInteractableSliderFollowsThePointer) {
    slider->SetValueWithoutNotify(10);
    EXPECT_TRUE(changes.empty());
    TouchDown(0, {1060, 540});  // 300 of 400 units: 75
    Frame();
    EXPECT_FLOAT_EQ(slider->Value(), 10) << "a progress bar ignores fingers";
    EXPECT_EQ(ui->Events().FindPointer(0)->pointerPress.Get(), &slider->GetGameObject()) << "but still takes the press";
    TouchUp(0, {1060, 540});
    Frame();

    slider->interactable = true;
    TouchDown(0, {1060, 540});
    Frame();
    EXPECT_FLOAT_EQ(slider->Value(), 75);
    TouchMove(0, {861, 540});  // drags at once (no threshold): 101 of 400 units
    Frame();
    EXPECT_NEAR(slider->Value(), 25.25f, 1e-3f);
    TouchMove(0, {600, 540});  // past the left end
    Frame();
    EXPECT_FLOAT_EQ(slider->Value(), 0);
}

}  // namespace
}  // namespace uitest
