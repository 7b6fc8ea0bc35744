#include "engine/render/Graphics.h"
#include "engine/render/OutlineHighlight.h"
#include "tests/render/RenderTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

// Counts the C++ allocations the test's own thread makes while `t_counting` is set (the GL
// driver's worker threads and its C allocations are not ours to count).

namespace {
thread_local bool t_counting = false;
std::atomic<long> g_allocations{0};
}  // namespace

// Every plain form is replaced, so whatever one form allocates another can free.
namespace {
void* Allocate(std::size_t size) noexcept {
    if (t_counting) ++g_allocations;
    return std::malloc(size ? size : 1);
}
void* AllocateOrThrow(std::size_t size) {
    if (void* p = Allocate(size)) return p;
    throw std::bad_alloc();
}
}  // namespace

void* operator new(std::size_t size) { return AllocateOrThrow(size); }
void* operator new[](std::size_t size) { return AllocateOrThrow(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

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
        leaves.push_back(math::TRS({static_cast<float>(i % 60) * 0.2f - 6, 0.02f, static_cast<float>(i / 60) * 0.2f - 5},
                                   math::Euler(0, static_cast<float>(i) * 37.0f, 0), engine::Vector3(0.2f)));
    }
    const std::span<const Matrix4> all(leaves);
    auto frame = [&] {
        for (std::size_t first = 0; first < all.size(); first += engine::Graphics::MaxInstancesPerCall) {
            engine::Graphics::DrawMeshInstanced(*leaf, 0, *leafMaterial,
                                                all.subspan(first, std::min(engine::Graphics::MaxInstancesPerCall, all.size() - first)));
        }
        renderer->RenderFrame();
    };
    for (int i = 0; i < 3; ++i) frame();  // first uploads, driver warm-up

    g_allocations = 0;
    t_counting = true;
    for (int i = 0; i < 10; ++i) frame();
    t_counting = false;
    EXPECT_EQ(g_allocations.load(), 0);
    EXPECT_EQ(renderer->LastFrameStats().instancedDrawCalls, 3);  // 1023 + 1023 + 954
    EXPECT_EQ(renderer->LastFrameStats().outlinesDrawn, 1);
}

}  // namespace
