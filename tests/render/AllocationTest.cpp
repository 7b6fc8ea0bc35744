/*
 * Draws one lit scene repeatedly and checks that, after three warm-up frames, ten more frames
 * count no allocations. A plane, an outlined box and 3000 instanced leaves share the scene, so
 * plain, outline and instanced drawing all run inside the counted frames.
 */
#include "engine/render/Graphics.h"
#include "engine/render/OutlineHighlight.h"
#include "tests/render/RenderTestSupport.h"
#include "tests/support/CountingAllocator.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using engine::Matrix4;
namespace math = engine::math;

class SteadyFrameTest : public rendertest::RenderTest {};

TEST_F(SteadyFrameTest, SteadyFramesAllocateNothing) {
    AddCamera({0, 3, -10}, {15, 0, 0});
    AddLight({50, 30, 0}, 1.0f);
    AddMesh(engine::MeshFactory::CreatePlane(), LitMaterial({0.3f, 0.6f, 0.3f}), {0, 0, 0});
    engine::MeshRenderer* target = AddMesh(box, LitMaterial({0.8f, 0.2f, 0.2f}), {0, 1, 0});
    target->GetGameObject().AddComponent<engine::OutlineHighlight>()->SetHighlighted(true);
    const auto leaf = engine::MeshFactory::CreateLeaf();
    auto leafMaterial = LitMaterial({0.9f, 0.6f, 0.1f});
    leafMaterial->alphaCutoff = 0.5f;
    std::vector<Matrix4> leaves;
    for (int i = 0; i < 3000; ++i) {
        // Lays the leaves out 60 to a row in 50 rows, 0.2 apart: leaf 61 is column 1 of row 1, at
        // x -5.8 and z -4.8.
        leaves.push_back(math::TRS({static_cast<float>(i % 60) * 0.2f - 6, 0.02f, static_cast<float>(i / 60) * 0.2f - 5},
                                   math::Euler(0, static_cast<float>(i) * 37.0f, 0), engine::Vector3(0.2f)));
    }
    const std::span<const Matrix4> all(leaves);
    // Instanced requests last for one frame, so they are issued again before each RenderFrame.
    auto frame = [&] {
        for (std::size_t first = 0; first < all.size(); first += engine::Graphics::MaxInstancesPerCall) {
            engine::Graphics::DrawMeshInstanced(*leaf, 0, *leafMaterial,
                                                all.subspan(first, std::min(engine::Graphics::MaxInstancesPerCall, all.size() - first)));
        }
        renderer->RenderFrame();
    };
    for (int i = 0; i < 3; ++i) frame();  // first uploads, driver warm-up

    engine::testing::g_countedAllocations = 0;
    engine::testing::t_countAllocations = true;
    for (int i = 0; i < 10; ++i) frame();
    // Counting stops before the checks, so allocations made by the test framework stay out of the
    // total.
    engine::testing::t_countAllocations = false;
    EXPECT_EQ(engine::testing::g_countedAllocations.load(), 0);
    EXPECT_EQ(renderer->LastFrameStats().instancedDrawCalls, 3);  // 1023 + 1023 + 954
    EXPECT_EQ(renderer->LastFrameStats().outlinesDrawn, 1);
}

}  // namespace
