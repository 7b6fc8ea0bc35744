// The level of detail of the dormant drawing: which level a cell gets for its density and
// distance, which leaves a level keeps, and, through the leaf world's real drawing, that the
// same eye always draws the same instances (in two runs, and after the view turned away and
// back), that every leaf within the full-detail distance is drawn as without the level of
// detail, and that far cells draw fewer, larger leaves.

#include "tests/leafworld/LeafWorldTestSupport.h"

#include "game/leafworld/LeafDetailLevels.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace game::leafworldtest {
namespace {

using engine::Vector3;

TEST(LeafDetailLevelsTest, TheLevelFollowsDensityAndDistance) {
    LeafDetailSettings s;  // 15 m, 32 near, 12 far, 80 cover, 10 levels, scale at most 5
    struct Case {
        float distance;
        std::size_t leaves;  // in a 2 m cell (4 m²)
        int level;
        float scale;
    };
    const Case cases[] = {
        {10, 114, 0, 1.0f},      // 28.5/m², the shipped yard's densest cell, near: as it is
        {14.9f, 128, 0, 1.0f},   // 32/m² is still allowed near
        {10, 2585, 5, 1.9903f},  // 646/m² halved 5 times is 20.2 ≤ 32; they cover what 80 would: √(80 / 20.2)
        {16, 114, 2, 2.0f},      // allowed 12 · (15/16)² = 10.5: 28.5 → 14.25 → 7.1; all 28.5 covered: √(28.5 / 7.1)
        {30, 114, 4, 4.0f},      // allowed 3: 28.5 / 16 = 1.8; √(28.5 / 1.8) = 4
        {60, 2585, 10, 5.0f},    // allowed 0.75: 646 / 2¹⁰ = 0.63 (at most 10 levels); √(80 / 0.63) capped at 5
        {30, 0, 0, 1.0f},        // an empty cell
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.distance) + " m, " + std::to_string(c.leaves) + " leaves");
        const int level = LeafDetailLevels::LevelFor(s, c.distance, c.leaves, 4.0f);
        EXPECT_EQ(level, c.level);
        EXPECT_NEAR(LeafDetailLevels::ScaleFor(s, level, c.leaves, 4.0f), c.scale, 1e-3f);
    }
}

TEST(LeafDetailLevelsTest, EachLevelKeepsAboutHalfTheLeavesOfTheLevelBelow) {
    std::array<int, 4> kept{};
    std::uint32_t state = 12345;
    constexpr int Leaves = 40000;
    for (int i = 0; i < Leaves; ++i) {
        state = state * 1664525u + 1013904223u;
        const float x = static_cast<float>(state % 100000) * 0.001f;
        state = state * 1664525u + 1013904223u;
        const float z = static_cast<float>(state % 100000) * 0.001f;
        const engine::Matrix4 m = engine::math::TRS({x, 0, z}, engine::Quaternion(1, 0, 0, 0), Vector3(0.2f));
        for (int level = 0; level < 4; ++level) {
            const bool keeps = LeafDetailLevels::Keeps(m, level);
            kept[static_cast<std::size_t>(level)] += keeps ? 1 : 0;
            // Nested: a leaf a level keeps is kept by every level below it.
            if (level > 0 && keeps) {
                EXPECT_TRUE(LeafDetailLevels::Keeps(m, level - 1));
            }
        }
    }
    EXPECT_EQ(kept[0], Leaves);
    EXPECT_NEAR(kept[1], Leaves / 2, Leaves / 100);  // 20,000 ± 400
    EXPECT_NEAR(kept[2], Leaves / 4, Leaves / 100);  // 10,000 ± 400
    EXPECT_NEAR(kept[3], Leaves / 8, Leaves / 200);  // 5,000 ± 200
}

// Every instanced matrix of one frame, in a fixed order to compare frames by.
class MatrixRecorder {
public:
    MatrixRecorder() {
        engine::Graphics::SetInstancedDrawObserver(
            [this](const engine::Mesh&, int, const engine::Material&, std::span<const engine::Matrix4> m) {
                frame.insert(frame.end(), m.begin(), m.end());
            });
    }
    ~MatrixRecorder() { engine::Graphics::SetInstancedDrawObserver(nullptr); }
    MatrixRecorder(const MatrixRecorder&) = delete;
    MatrixRecorder& operator=(const MatrixRecorder&) = delete;
    std::vector<engine::Matrix4> Sorted() const {
        std::vector<engine::Matrix4> sorted = frame;
        std::sort(sorted.begin(), sorted.end(), [](const engine::Matrix4& a, const engine::Matrix4& b) {
            return std::memcmp(&a, &b, sizeof(engine::Matrix4)) < 0;
        });
        return sorted;
    }
    std::vector<engine::Matrix4> frame;
};

// A 20 × 60 m strip of ground (x -10..10, z 0..60) with 120 leaves in each 2 m cell (30 per
// square metre, about the shipped yard's densest), the eye at the near end 1.6 m up looking
// along +z and 10 degrees down.
class LeafDetailTest : public LeafWorldTest {
protected:
    static constexpr Vector3 Eye{0, 1.6f, 0.5f};

    Yard MakeYard(bool detail) {
        YardSetup setup;
        setup.grid = FlatGrid({-10, 0, 0}, 2, 10, 30);
        std::uint32_t state = 7;
        for (int cell = 0; cell < 300; ++cell) {
            const float x0 = -10.0f + 2.0f * static_cast<float>(cell % 10);
            const float z0 = 2.0f * static_cast<float>(cell / 10);
            for (int i = 0; i < 120; ++i) {
                state = state * 1664525u + 1013904223u;
                const float x = x0 + static_cast<float>(state % 2000) * 0.001f;
                state = state * 1664525u + 1013904223u;
                const float z = z0 + static_cast<float>(state % 2000) * 0.001f;
                setup.leaves.push_back(Leaf(x, z, LeafArea::MenLang, i % 2));
            }
        }
        setup.cameraPosition = Eye;
        setup.cameraEuler = {10, 0, 0};
        setup.manager = [detail](LeafManager& m) { m.detailSettings.enabled = detail; };
        Yard yard = Build(setup);
        recorder.frame.clear();
        RunFrames(1);
        return yard;
    }
    // The frame drawn after `frames` more frames.
    std::vector<engine::Matrix4> Frame(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            recorder.frame.clear();
            RunFrames(1);
        }
        return recorder.Sorted();
    }
    static float Scale(const engine::Matrix4& m) { return glm::length(Vector3(m[0])); }
    static float Distance(const engine::Matrix4& m) { return glm::length(Vector3(m[3]) - Eye); }

    MatrixRecorder recorder;
};

TEST_F(LeafDetailTest, TheSameEyeDrawsTheSameInstancesInTwoRunsAndAfterTurningAwayAndBack) {
    Yard first = MakeYard(true);
    const std::vector<engine::Matrix4> drawn = Frame();
    ASSERT_FALSE(drawn.empty());
    // Turned 40 degrees right for a second, then back.
    first.camera->GetTransform().SetEulerAngles({10, 40, 0});
    const std::vector<engine::Matrix4> turned = Frame(30);
    EXPECT_NE(turned, drawn);
    first.camera->GetTransform().SetEulerAngles({10, 0, 0});
    EXPECT_EQ(Frame(30), drawn);

    FreshWorld();
    MakeYard(true);
    EXPECT_EQ(Frame(), drawn);
}

TEST_F(LeafDetailTest, NearLeavesAreDrawnAsWithoutItAndFarCellsDrawFewerLargerLeaves) {
    MakeYard(false);
    const std::vector<engine::Matrix4> every = Frame();
    FreshWorld();
    MakeYard(true);
    const std::vector<engine::Matrix4> detailed = Frame();

    const auto nearOnes = [](const std::vector<engine::Matrix4>& all) {
        std::vector<engine::Matrix4> near;
        for (const engine::Matrix4& m : all) {
            if (Distance(m) < 15.0f) near.push_back(m);
        }
        return near;
    };
    // Within 15 m: the same leaves, the same matrices.
    ASSERT_FALSE(nearOnes(every).empty());
    EXPECT_EQ(nearOnes(detailed), nearOnes(every));
    // Beyond: fewer, and scaled up (30/m² past 15 m is over the allowance of at most 12).
    const std::size_t farEvery = every.size() - nearOnes(every).size();
    const std::size_t farDetailed = detailed.size() - nearOnes(detailed).size();
    ASSERT_GT(farEvery, 0u);
    EXPECT_LT(farDetailed, farEvery / 2);
    for (const engine::Matrix4& m : detailed) {
        if (Distance(m) > 20.0f) {
            EXPECT_GT(Scale(m), 0.2f * 1.5f);
        } else if (Distance(m) < 14.0f) {
            EXPECT_NEAR(Scale(m), 0.2f, 1e-5f);
        }
    }
}

}  // namespace
}  // namespace game::leafworldtest
