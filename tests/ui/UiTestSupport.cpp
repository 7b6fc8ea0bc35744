/*
 * Builds and tears down the fixture behind the UI tests, and turns simple calls into input events.
 * Input, Cursor and Screen are global state, so they are reset on both sides of a test. A test
 * adds canvases, boxes and recorders, feeds events, runs Frame to have them routed, then compares
 * what TakeEvents returns.
 */
#include "tests/ui/UiTestSupport.h"

#include "engine/input/InputEvent.h"

namespace uitest {

using engine::Vector2;

namespace {
// Input events use the window's top-left origin.
Vector2 TopLeft(Vector2 p) { return {p.x, static_cast<float>(ScreenHeight) - p.y}; }
// Platform finger ids: anything; Input hands out small ids in the order fingers go down.
std::int64_t PlatformFinger(int finger) { return 1000 + finger; }
}  // namespace

UiTest::UiTest() {
    engine::Log::SetEcho(false);
    engine::Log::Clear();
    engine::Input::Reset();
    engine::Cursor::Reset();
    // Input and Screen each keep a size; both must match ScreenHeight, which the helpers use to
    // flip y.
    engine::Input::SetScreenSize(ScreenWidth, ScreenHeight);
    engine::Screen::SetSize(ScreenWidth, ScreenHeight);
    world.AddFrameHook(engine::FramePhase::Input, [] { engine::Input::BeginFrame(); });
    ui = &engine::UiSystem::Install(world, nullptr);
    // The mouse starts in the bottom-left corner, away from every box of the tests.
    MouseTo({1, 1});
}

// Runs before the members are destroyed, so the world still exists while the global state is
// reset.
UiTest::~UiTest() {
    engine::Input::Reset();
    engine::Cursor::Reset();
    engine::Screen::SetSize(engine::Screen::DefaultWidth, engine::Screen::DefaultHeight);
}

engine::GameObject* UiTest::AddCanvas(const char* name, int sortOrder) {
    engine::GameObject* g = world.CreateGameObject(name);
    g->AddComponent<engine::RectTransform>();
    g->AddComponent<engine::Canvas>()->sortOrder = sortOrder;
    g->AddComponent<engine::CanvasScaler>();
    return g;
}

// A null parent makes the box a root object.
engine::GameObject* UiTest::AddBox(const char* name, engine::GameObject* parent, Vector2 position, Vector2 size) {
    engine::GameObject* g = world.CreateGameObject(name, parent ? &parent->GetTransform() : nullptr);
    auto* rect = g->AddComponent<engine::RectTransform>();
    rect->anchoredPosition = position;
    rect->sizeDelta = size;
    g->AddComponent<engine::Image>();
    return g;
}

// Every recorder writes to the fixture's one list, so notifications to different objects keep
// their relative order.
Recorder* UiTest::AddRecorder(engine::GameObject* object) {
    auto* r = object->AddComponent<Recorder>();
    r->log = &events;
    return r;
}

DragRecorder* UiTest::AddDragRecorder(engine::GameObject* object) {
    auto* r = object->AddComponent<DragRecorder>();
    r->log = &events;
    return r;
}

// The same finger number always maps to the same platform id, which lets a move or release
// continue its touch. Finger 0 at (10, 20) is sent as id 1000 at (10, 1060).
void UiTest::TouchDown(int finger, Vector2 p) { engine::Input::Feed(engine::InputEvent::TouchDown(PlatformFinger(finger), TopLeft(p))); }
void UiTest::TouchMove(int finger, Vector2 p) { engine::Input::Feed(engine::InputEvent::TouchMove(PlatformFinger(finger), TopLeft(p))); }
void UiTest::TouchUp(int finger, Vector2 p) { engine::Input::Feed(engine::InputEvent::TouchUp(PlatformFinger(finger), TopLeft(p))); }
void UiTest::TouchCancel(int finger) { engine::Input::Feed(engine::InputEvent::TouchCancel(PlatformFinger(finger))); }
void UiTest::MouseTo(Vector2 p) { engine::Input::Feed(engine::InputEvent::MousePlace(TopLeft(p))); }
// Button events carry no position, so call MouseTo first to choose where the press lands.
void UiTest::MouseDown(int button) { engine::Input::Feed(engine::InputEvent::MouseButtonDown(button)); }
void UiTest::MouseUp(int button) { engine::Input::Feed(engine::InputEvent::MouseButtonUp(button)); }

void UiTest::Frame() { world.RunFrame(1.0f / 30.0f); }

std::vector<Event> UiTest::TakeEvents() {
    std::vector<Event> taken = std::move(events);
    // A moved-from vector has unspecified contents, so it is cleared explicitly. The list object
    // itself stays in place, and the recorders' pointers to it remain valid.
    events.clear();
    return taken;
}

}  // namespace uitest
