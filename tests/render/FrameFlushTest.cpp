// Handing a frame to the driver in parts (RenderSettings::flushEveryTriangles): the renderer
// flushes after a draw once that many scene triangles have gone out since the last flush,
// whichever way they were drawn (a mesh renderer, grouped small meshes, instanced
// requests), and the picture is the same however often it does.

#include "engine/render/Graphics.h"
#include "tests/render/RenderTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using engine::Matrix4;
namespace math = engine::math;

class FrameFlushTest : public rendertest::RenderTest {
protected:
    void SetUp() override {
        AddCamera({0, 3, -10}, {15, 0, 0});
        AddLight({50, 30, 0}, 0.9f);
        // A plane of 3,200 triangles drawn by its renderer, ten boxes drawn grouped, and
        // 1,500 leaves of 6 triangles drawn as instanced requests.
        AddMesh(engine::MeshFactory::CreatePlane(12.0f, 40), LitMaterial({0.3f, 0.6f, 0.3f}), {0, 0, 0});
        for (int i = 0; i < 10; ++i) {
            AddMesh(box, LitMaterial({0.8f, 0.2f, 0.2f}), {static_cast<float>(i) - 4.5f, 0.5f, 2});
        }
        leafMaterial->alphaCutoff = 0.5f;
        for (int i = 0; i < 1500; ++i) {
            leaves.push_back(math::TRS({static_cast<float>(i % 50) * 0.2f - 5, 0.02f, static_cast<float>(i / 50) * 0.2f - 4},
                                       math::Euler(0, static_cast<float>(i) * 37.0f, 0), engine::Vector3(0.25f)));
        }
        world.AddFrameHook(engine::FramePhase::Tweens, [this] {
            const std::span<const Matrix4> all(leaves);
            for (std::size_t first = 0; first < all.size(); first += engine::Graphics::MaxInstancesPerCall) {
                engine::Graphics::DrawMeshInstanced(
                    *leaf, 0, *leafMaterial, all.subspan(first, std::min(engine::Graphics::MaxInstancesPerCall, all.size() - first)));
            }
        });
    }

    std::shared_ptr<engine::Mesh> leaf = engine::MeshFactory::CreateLeaf();
    std::shared_ptr<engine::Material> leafMaterial = LitMaterial({0.9f, 0.6f, 0.1f});
    std::vector<Matrix4> leaves;
};

TEST_F(FrameFlushTest, FlushesAsOftenAsItsTrianglesSayAndPaintsTheSamePicture) {
    engine::RenderSettings::flushEveryTriangles = 0;
    RenderFrame();
    const std::vector<std::uint8_t> whole = pixels;
    const engine::RenderStats unflushed = renderer->LastFrameStats();
    EXPECT_EQ(unflushed.flushes, 0);
    ASSERT_GT(unflushed.triangles, 3200 + 9000);
    ASSERT_GE(unflushed.batchedDrawCalls, 1);
    ASSERT_GE(unflushed.instancedDrawCalls, 1);

    const struct {
        int every;
        int least, most;  // flushes
    } cases[] = {
        // After every draw, whichever kind.
        {1, unflushed.drawCalls, unflushed.drawCalls},
        // After the plane's 3,200 and in the leaves' 9,000.
        {3000, 2, static_cast<int>(unflushed.triangles / 3000)},
        {engine::RenderSettings::DefaultFlushEveryTriangles, 0,
         static_cast<int>(unflushed.triangles / engine::RenderSettings::DefaultFlushEveryTriangles)},
        // More than the frame holds: handed over at its end only.
        {1'000'000, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.every);
        engine::RenderSettings::flushEveryTriangles = c.every;
        RenderFrame();
        const engine::RenderStats& stats = renderer->LastFrameStats();
        EXPECT_GE(stats.flushes, c.least);
        EXPECT_LE(stats.flushes, c.most);
        EXPECT_EQ(stats.triangles, unflushed.triangles);
        EXPECT_TRUE(pixels == whole);
    }
}

}  // namespace
