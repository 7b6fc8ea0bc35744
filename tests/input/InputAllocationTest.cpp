#include "tests/input/InputTestSupport.h"

#include <cstdlib>
#include <new>

// Counts every allocation of the test program, so a test can check that frames full of input
// allocate nothing.

namespace {
long g_allocations = 0;
}  // namespace

void* operator new(std::size_t size) {
    ++g_allocations;
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

using namespace engine;

namespace {

class InputAllocationTest : public inputtest::InputFixture {};

TEST_F(InputAllocationTest, SteadyFramesAllocateNothing) {
    // Every frame: the mouse moves, a finger drags, W toggles and a tap lands on E.
    std::string text;
    for (int frame = 1; frame <= 200; ++frame) {
        const std::string t = std::to_string(frame / 10.0);
        text += t + " mouse-move 3 -2\n";
        text += t + " touch-move 0 " + std::to_string(100 + frame) + " 200\n";
        text += t + (frame % 2 ? " key-down w\n" : " key-up w\n");
        text += t + " key-down e\n" + t + " key-up e\n";
        if (frame == 1) text += t + " touch-down 0 100 200\n";
    }
    UseScript(text);
    float sink = 0;
    const auto readAll = [&] {
        sink += Input::GetAxis("Horizontal") + Input::GetAxis("Vertical") + Input::GetAxis("Mouse X") +
                Input::GetAxisRaw("Mouse Y") + Input::MousePosition().x + static_cast<float>(Input::GetKeyDown(KeyCode::E));
        for (int i = 0; i < Input::TouchCount(); ++i) sink += Input::GetTouch(i).position.x;
    };
    for (int i = 0; i < 5; ++i) {
        RunFrames(1);
        readAll();
    }

    const long before = g_allocations;
    for (int i = 0; i < 150; ++i) {
        RunFrames(1);
        readAll();
    }
    EXPECT_EQ(g_allocations - before, 0);
    EXPECT_EQ(Input::TouchCount(), 1);
    EXPECT_NE(sink, 0.0f);
}

}  // namespace
