#include "tests/physics/PhysicsTestSupport.h"

#include "engine/physics/CharacterController.h"

#include <array>
#include <cstddef>
#include <cstdlib>

// Counts every heap allocation of the test program, Bullet's included (it allocates through
// malloc), by standing in for malloc itself in front of the C library's. The sanitizers bring
// their own allocator, so under them the count is not taken and the tests are skipped.

#if defined(__SANITIZE_ADDRESS__)
#define PHYSICS_COUNTS_ALLOCATIONS 0
#else
#define PHYSICS_COUNTS_ALLOCATIONS 1
#endif

namespace {
long g_allocations = 0;
}  // namespace

#if PHYSICS_COUNTS_ALLOCATIONS
extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* p, std::size_t size);
void __libc_free(void* p);

void* malloc(std::size_t size) {
    ++g_allocations;
    return __libc_malloc(size);
}
void* calloc(std::size_t count, std::size_t size) {
    ++g_allocations;
    return __libc_calloc(count, size);
}
void* realloc(void* p, std::size_t size) {
    ++g_allocations;
    return __libc_realloc(p, size);
}
void free(void* p) { __libc_free(p); }
}
#endif

using namespace engine;

namespace {

class PhysicsAllocationTest : public physicstest::PhysicsFixture {
protected:
    void SetUp() override {
        if (!PHYSICS_COUNTS_ALLOCATIONS) GTEST_SKIP() << "allocations are not counted under the sanitizers";
    }

    // A yard in small: ground, a wall, a trigger, resting and sleeping leaves, a kinematic
    // mover passing through the trigger, a walking controller.
    void BuildYard() {
        Ground();
        Box("Wall", {0, 1, 8}, {20, 2, 1});
        Box("Zone", {0, 0.5f, -4}, {4, 1, 4}).SetIsTrigger(true);
        for (int i = 0; i < 20; ++i) {
            DynamicBox("Leaf" + std::to_string(i), {static_cast<float>(i % 5) - 2.0f, 0.5f, static_cast<float>(i / 5)},
                       {0.3f, 0.05f, 0.3f});
        }
        mover = &DynamicBox("Mover", {-6, 0.5f, -4}, {0.5f, 0.5f, 0.5f});
        mover->SetIsKinematic(true);
        player = Make("Player", {0, 1.1f, -8}).AddComponent<CharacterController>();
    }

    void Frame(int i) {
        const float x = -6.0f + 12.0f * static_cast<float>(i % 120) / 120.0f;
        mover->MovePosition({x, 0.5f, -4});
        player->Move({i % 60 < 30 ? 0.05f : -0.05f, -0.07f, 0});
        RunFrames(1);
    }

    Rigidbody* mover = nullptr;
    CharacterController* player = nullptr;
};

TEST_F(PhysicsAllocationTest, SteadyFramesAllocateNothing) {
    BuildYard();
    for (int i = 0; i < 240; ++i) Frame(i);  // everything settles; the mover makes its round

    const long before = g_allocations;
    for (int i = 240; i < 480; ++i) Frame(i);
    EXPECT_EQ(g_allocations - before, 0);
}

TEST_F(PhysicsAllocationTest, BufferQueriesAllocateNothing) {
    BuildYard();
    RunFrames(30);
    std::array<RaycastHit, 8> hits;
    std::array<Collider*, 8> overlaps{};
    RaycastHit hit;
    // The first round may size Bullet's scratch lists.
    Physics::SphereCastNonAlloc({0, 3, -10}, 0.3f, {0, -0.3f, 1}, hits, 20);
    Physics::RaycastNonAlloc({0, 3, -10}, {0, -0.3f, 1}, hits, 20);

    const long before = g_allocations;
    int found = 0;
    for (int i = 0; i < 100; ++i) {
        const Vector3 origin{static_cast<float>(i % 10) - 5.0f, 3, -10};
        found += Physics::SphereCastNonAlloc(origin, 0.3f, {0, -0.3f, 1}, hits, 20, Physics::AllLayers,
                                             QueryTriggerInteraction::Collide);
        found += Physics::RaycastNonAlloc(origin, {0, -0.3f, 1}, hits, 20);
        found += Physics::Raycast(origin, {0, -1, 0}, hit, 10) ? 1 : 0;
        found += Physics::SphereCast(origin, 0.3f, {0, 0, 1}, hit, 30) ? 1 : 0;
        found += Physics::OverlapSphereNonAlloc({0, 0.2f, 0}, 2, overlaps);
        found += Physics::OverlapBoxNonAlloc({0, 0.2f, 0}, {2, 1, 2}, overlaps);
    }
    EXPECT_EQ(g_allocations - before, 0);
    EXPECT_GT(found, 500);
}

}  // namespace
