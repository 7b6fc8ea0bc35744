#pragma once

// Shared pieces of the input tests: a fresh world whose input phase plays an input script and
// starts Input's frame, the way the app wires it, and short text pictures of a frame's input.

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/input/Cursor.h"
#include "engine/input/Input.h"
#include "engine/input/InputScript.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace glm {
inline void PrintTo(const vec2& v, std::ostream* os) { *os << "(" << v.x << ", " << v.y << ")"; }
}  // namespace glm

namespace inputtest {

// Frames are a tenth of a second unless a test says otherwise, so script line "0.3" plays in
// frame 3. The screen is 800 × 600.
class InputFixture : public ::testing::Test {
protected:
    static constexpr float Step = 0.1f;
    static constexpr int ScreenWidth = 800;
    static constexpr int ScreenHeight = 600;

    InputFixture() {
        engine::Log::SetEcho(false);
        engine::Log::Clear();
        engine::Cursor::SetPlatformHandler({});
        engine::Input::SetHasWindow(false);
        engine::Input::SetTouchSupported(false);
        engine::Input::SetScreenSize(ScreenWidth, ScreenHeight);
        engine::Input::Reset();
        world = std::make_unique<engine::World>();
        world->AddFrameHook(engine::FramePhase::Input, [this] {
            if (script) script->Update(engine::Time::GameTime(), callbacks);
            engine::Input::BeginFrame();
        });
    }

    ~InputFixture() override {
        world.reset();
        engine::Cursor::SetPlatformHandler({});
        engine::Input::SetHasWindow(false);
        engine::Input::Reset();
    }

    void UseScript(std::string_view text) { script = engine::InputScript::Parse(text, "test.input"); }

    void RunFrames(int count, float step = Step) {
        for (int i = 0; i < count; ++i) world->RunFrame(step);
    }

    std::unique_ptr<engine::World> world;
    std::optional<engine::InputScript> script;
    engine::InputScript::Callbacks callbacks;
};

// One frame of a key as a letter: D went down (and is held), U went up, H held, - nothing.
inline char KeyLetter(engine::KeyCode key) {
    using engine::Input;
    if (Input::GetKeyDown(key)) return Input::GetKeyUp(key) ? '!' : (Input::GetKey(key) ? 'D' : '?');
    if (Input::GetKeyUp(key)) return Input::GetKey(key) ? '?' : 'U';
    return Input::GetKey(key) ? 'H' : '-';
}

// The frame's touches, "id:Phase" in list order, space separated.
inline std::string TouchPicture() {
    std::string out;
    for (int i = 0; i < engine::Input::TouchCount(); ++i) {
        const engine::Touch t = engine::Input::GetTouch(i);
        if (!out.empty()) out += ' ';
        out += std::to_string(t.fingerId) + ":" + engine::EnumName(t.phase);
    }
    return out.empty() ? "none" : out;
}

}  // namespace inputtest
