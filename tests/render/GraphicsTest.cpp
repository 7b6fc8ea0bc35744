/*
 * Exercises the checks on instanced draw requests: the limit on matrices per call, the sub-mesh
 * index and the empty list. Results are read back through the return value, the warning log, the
 * counters and an observer callback. Those last three are global, so the fixture clears the log
 * and counters before each test and removes the observer after it.
 */
#include "engine/core/Log.h"
#include "engine/render/Graphics.h"
#include "engine/render/MeshFactory.h"
#include "engine/render/Renderer.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using engine::Graphics;
using engine::LogLevel;
using engine::Matrix4;

// Without a renderer the requests are only checked and counted, as in a headless run.
class GraphicsTest : public ::testing::Test {
protected:
    GraphicsTest() {
        engine::Log::SetEcho(false);
        engine::Log::Clear();
        Graphics::ResetCounters();
    }
    // The observer set by a test captures that test's locals by reference, so it must not stay
    // installed once the test is over.
    ~GraphicsTest() override { Graphics::SetInstancedDrawObserver(nullptr); }

    std::shared_ptr<engine::Mesh> mesh = engine::MeshFactory::CreateLeaf();
    engine::Material material;
};

TEST_F(GraphicsTest, CallsAboveTheInstanceLimitAreRefusedWithAWarningNamingIt) {
    // The counts below assume that no renderer is active.
    ASSERT_EQ(engine::Renderer::Current(), nullptr);
    // One matrix over the limit, 1024 in all. Such a call is refused whole and not cut down to
    // 1023, which is why the instance count stays at 1023 from the first call.
    const std::vector<Matrix4> matrices(Graphics::MaxInstancesPerCall + 1, Matrix4(1.0f));
    const std::span<const Matrix4> all(matrices);
    EXPECT_TRUE(Graphics::DrawMeshInstanced(*mesh, 0, material, all.first(1023)));
    EXPECT_FALSE(Graphics::DrawMeshInstanced(*mesh, 0, material, all));
    EXPECT_TRUE(engine::Log::Contains(LogLevel::Warning, "at most 1023"));
    EXPECT_TRUE(engine::Log::Contains(LogLevel::Warning, "1024 matrices refused"));
    EXPECT_EQ(Graphics::GetCounters().instancedCalls, 1u);
    EXPECT_EQ(Graphics::GetCounters().instances, 1023u);
    EXPECT_EQ(Graphics::GetCounters().refusedCalls, 1u);
}

TEST_F(GraphicsTest, MissingSubMeshIsRefusedAndAnEmptyListDoesNothing) {
    const Matrix4 one(1.0f);
    // The leaf has a single sub-mesh, so index 1 is just past the end and -1 just before the
    // start.
    EXPECT_FALSE(Graphics::DrawMeshInstanced(*mesh, 1, material, {&one, 1}));
    EXPECT_FALSE(Graphics::DrawMeshInstanced(*mesh, -1, material, {&one, 1}));
    EXPECT_TRUE(engine::Log::Contains(LogLevel::Warning, "no sub-mesh 1"));
    // An empty list succeeds, yet counts neither as a call nor as a refusal.
    EXPECT_TRUE(Graphics::DrawMeshInstanced(*mesh, 0, material, {}));
    EXPECT_EQ(Graphics::GetCounters().instancedCalls, 0u);
    EXPECT_EQ(Graphics::GetCounters().refusedCalls, 2u);
}

TEST_F(GraphicsTest, TheObserverSeesEveryAcceptedRequest) {
    std::vector<std::size_t> seen;
    Graphics::SetInstancedDrawObserver(
        [&](const engine::Mesh& m, int subMesh, const engine::Material& mat, std::span<const Matrix4> matrices) {
            EXPECT_EQ(&m, mesh.get());
            EXPECT_EQ(subMesh, 0);
            EXPECT_EQ(&mat, &material);
            seen.push_back(matrices.size());
        });
    const std::vector<Matrix4> matrices(2500, Matrix4(1.0f));
    // 2500 matrices in chunks of at most 1023: 1023 + 1023 + 454.
    for (std::size_t first = 0; first < matrices.size(); first += Graphics::MaxInstancesPerCall) {
        const std::size_t count = std::min(Graphics::MaxInstancesPerCall, matrices.size() - first);
        Graphics::DrawMeshInstanced(*mesh, 0, material, std::span<const Matrix4>(matrices).subspan(first, count));
    }
    Graphics::DrawMeshInstanced(*mesh, 0, material, matrices);  // refused: not seen
    EXPECT_EQ(seen, (std::vector<std::size_t>{1023, 1023, 454}));
}

}  // namespace
