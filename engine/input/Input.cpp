#include "engine/input/Input.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/input/Cursor.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Design notes.
//
// Events are queued and applied in BeginFrame rather than as they arrive. Applying at once
// would make the frame boundary depend on when the window layer happens to be pumped: an event
// fed after the frame's readers ran would flip "down this frame" in a frame nobody looks at any
// more, and BeginFrame would then clear it. With the queue the rule is simply "everything fed
// before BeginFrame belongs to that frame".
//
// One state change per key (and per finger) per frame: an event that would change a key a
// second time in the same frame stays in the queue, and so does every later event for that key,
// so order is kept and a tap inside one frame still reads as one frame down, then one frame up.
// Focus loss releases everything at once; it waits, and everything after it waits too, while
// any key or finger already changed in this frame or any event was held back, so a key that
// comes down after the loss can never be left stuck.
//
// "Down this frame" is kept as the number of the frame the key went down in, so starting a
// frame is one counter increment instead of clearing the tables.

namespace engine {

namespace {

// Fingers that may have events held back in one pass; more than this holds back everything
// after (it needs more fingers than the screen tracks changing twice in one frame).
constexpr int MaxDeferredFingers = 2 * Input::MaxTouches;

struct TouchSlot {
    std::int64_t finger = 0;
    int id = 0;
    Vector2 position{0, 0};       // top-left pixels, as fed
    Vector2 framePosition{0, 0};  // where it was when this frame started
    TouchPhase phase = TouchPhase::Began;
    bool changedThisFrame = false;
};

enum class Outcome { Applied, Deferred, DeferRest };

struct InputState {
    InputState() { queue.reserve(Input::MaxQueuedEvents); }

    std::vector<InputEvent> queue;
    bool queueFullWarned = false;

    // Frame 0 is "never"; the first BeginFrame starts frame 2 so that nothing reads as pressed
    // before it.
    std::uint64_t frame = 1;
    std::array<bool, KeyCodeCount> held{};
    std::array<std::uint64_t, KeyCodeCount> downFrame{};
    std::array<std::uint64_t, KeyCodeCount> upFrame{};
    std::array<std::uint64_t, KeyCodeCount> changedFrame{};
    std::array<std::uint64_t, KeyCodeCount> deferredFrame{};

    Vector2 mouse{640, 360};  // top-left pixels
    Vector2 mouseDelta{0, 0};
    Vector2 scroll{0, 0};

    std::array<TouchSlot, Input::MaxTouches> touches{};
    int touchCount = 0;
    std::array<std::int64_t, MaxDeferredFingers> deferredFingers{};
    int deferredFingerCount = 0;
    bool anyDeferred = false;

    float horizontal = 0;
    float vertical = 0;

    Vector2Int screen{1280, 720};
    bool hasWindow = false;
    bool escapeFreesCursor = true;
    bool touchSupported = false;
    std::vector<std::string> warnedAxes;
    std::function<bool(Vector2)> pointerOverUi;

    // Game controllers: how many are plugged in, their buttons and axes merged.
    int pads = 0;
    std::array<bool, PadButtonCount> padHeld{};
    std::array<std::uint64_t, PadButtonCount> padDownFrame{};
    std::array<std::uint64_t, PadButtonCount> padUpFrame{};
    std::array<float, PadAxisCount> padAxes{};
    std::array<KeyCode, PadButtonCount> padBindings{};
    bool padInUse = false;
};

InputState& State() {
    static InputState state;
    return state;
}

std::size_t Index(KeyCode key) { return static_cast<std::size_t>(key); }

bool Held(const InputState& s, KeyCode key) { return s.held[Index(key)]; }

float RawAxis(const InputState& s, KeyCode positive, KeyCode positiveArrow, KeyCode negative, KeyCode negativeArrow) {
    const bool plus = Held(s, positive) || Held(s, positiveArrow);
    const bool minus = Held(s, negative) || Held(s, negativeArrow);
    return static_cast<float>(plus) - static_cast<float>(minus);
}

float KeyHorizontal(const InputState& s) { return RawAxis(s, KeyCode::D, KeyCode::RightArrow, KeyCode::A, KeyCode::LeftArrow); }
float KeyVertical(const InputState& s) { return RawAxis(s, KeyCode::W, KeyCode::UpArrow, KeyCode::S, KeyCode::DownArrow); }
float PadStick(const InputState& s, PadAxis axis);
// The keys, or the left stick while no key of the axis is held (stick up is forward).
float RawHorizontal(const InputState& s) {
    const float keys = KeyHorizontal(s);
    return keys != 0 ? keys : PadStick(s, PadAxis::LeftX);
}
float RawVertical(const InputState& s) {
    const float keys = KeyVertical(s);
    return keys != 0 ? keys : -PadStick(s, PadAxis::LeftY);
}

float Smooth(float value, float target, float dt) {
    if (target == 0) return math::MoveTowards(value, 0, Input::AxisGravity * dt);
    if (value * target < 0) value = 0;  // reversing starts from rest, not from the far side
    return math::MoveTowards(value, target, Input::AxisSensitivity * dt);
}

Vector2 ClampToScreen(const InputState& s, Vector2 p) {
    return {math::Clamp(p.x, 0.0f, static_cast<float>(s.screen.x)), math::Clamp(p.y, 0.0f, static_cast<float>(s.screen.y))};
}

Vector2 ToBottomLeft(const InputState& s, Vector2 topLeft) {
    return {topLeft.x, static_cast<float>(s.screen.y) - topLeft.y};
}

bool FingerDeferred(const InputState& s, std::int64_t finger) {
    for (int i = 0; i < s.deferredFingerCount; ++i) {
        if (s.deferredFingers[static_cast<std::size_t>(i)] == finger) return true;
    }
    return false;
}

Outcome DeferFinger(InputState& s, std::int64_t finger) {
    if (FingerDeferred(s, finger)) return Outcome::Deferred;
    if (s.deferredFingerCount == MaxDeferredFingers) return Outcome::DeferRest;
    s.deferredFingers[static_cast<std::size_t>(s.deferredFingerCount++)] = finger;
    return Outcome::Deferred;
}

TouchSlot* FindTouch(InputState& s, std::int64_t finger) {
    for (int i = 0; i < s.touchCount; ++i) {
        if (s.touches[static_cast<std::size_t>(i)].finger == finger) return &s.touches[static_cast<std::size_t>(i)];
    }
    return nullptr;
}

bool IdInUse(const InputState& s, int id) {
    for (int i = 0; i < s.touchCount; ++i) {
        if (s.touches[static_cast<std::size_t>(i)].id == id) return true;
    }
    return false;
}

// The platform's own id when it is already small and free (phones number fingers 0, 1, ...;
// scripts do too), else the lowest free one.
int PickTouchId(const InputState& s, std::int64_t finger) {
    if (finger >= 0 && finger < Input::MaxTouches && !IdInUse(s, static_cast<int>(finger))) return static_cast<int>(finger);
    for (int id = 0; id < Input::MaxTouches; ++id) {
        if (!IdInUse(s, id)) return id;
    }
    return 0;  // not reached: a slot is free whenever this is asked
}

bool Ended(const TouchSlot& t) { return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled; }

// True when a left click at `topLeft` (window pixels) lands on the UI.
bool ClickLandsOnUi(const InputState& s, Vector2 topLeft) {
    return s.pointerOverUi && s.pointerOverUi(ToBottomLeft(s, ClampToScreen(s, topLeft)));
}

Outcome ApplyKey(InputState& s, KeyCode key, bool down, const Vector2* pointer = nullptr) {
    if (key == KeyCode::None) return Outcome::Applied;
    const std::size_t k = Index(key);
    if (s.deferredFrame[k] == s.frame) return Outcome::Deferred;
    if (s.held[k] == down) return Outcome::Applied;  // a repeat or a release of a key not held
    if (s.changedFrame[k] == s.frame) {
        s.deferredFrame[k] = s.frame;
        return Outcome::Deferred;
    }
    if (down && s.hasWindow && key == KeyCode::Mouse0 && Cursor::IsReleasedForEscape() &&
        !ClickLandsOnUi(s, pointer ? *pointer : s.mouse)) {
        // The click that takes the cursor back after Escape does only that: the button never
        // reads as held, so the game neither picks up nor presses anything with it, and its
        // release is one of a button not held. A click on the UI is an ordinary click and
        // leaves the cursor free, so the on-screen buttons work with a free mouse.
        Cursor::RestoreAfterEscape();
        s.changedFrame[k] = s.frame;
        return Outcome::Applied;
    }
    s.held[k] = down;
    s.changedFrame[k] = s.frame;
    (down ? s.downFrame[k] : s.upFrame[k]) = s.frame;
    if (down && s.hasWindow) {
        // Escape frees the cursor in a window; the next left click takes it back.
        if (key == KeyCode::Escape && s.escapeFreesCursor) Cursor::ReleaseForEscape();
    }
    return Outcome::Applied;
}

Outcome ApplyTouch(InputState& s, const InputEvent& e) {
    if (FingerDeferred(s, e.finger)) return Outcome::Deferred;
    TouchSlot* t = FindTouch(s, e.finger);
    switch (e.type) {
        case InputEventType::TouchDown:
            s.touchSupported = true;
            if (t && Ended(*t)) return DeferFinger(s, e.finger);  // same finger again: next frame
            if (t) {                                              // a second down: read it as a move
                InputEvent move = e;
                move.type = InputEventType::TouchMove;
                return ApplyTouch(s, move);
            }
            if (s.touchCount == Input::MaxTouches) return Outcome::Applied;  // ignored
            t = &s.touches[static_cast<std::size_t>(s.touchCount)];
            t->id = PickTouchId(s, e.finger);
            ++s.touchCount;
            t->finger = e.finger;
            t->position = e.position;
            t->framePosition = e.position;
            t->phase = TouchPhase::Began;
            t->changedThisFrame = true;
            return Outcome::Applied;
        case InputEventType::TouchMove:
            if (!t || Ended(*t)) return Outcome::Applied;  // a stray move
            if (t->phase == TouchPhase::Began) {
                t->position = e.position;
                t->framePosition = e.position;
            } else if (e.position != t->position) {
                t->position = e.position;
                t->phase = TouchPhase::Moved;
            }
            return Outcome::Applied;
        case InputEventType::TouchUp:
        case InputEventType::TouchCancel:
            if (!t || Ended(*t)) return Outcome::Applied;
            if (t->changedThisFrame) return DeferFinger(s, e.finger);  // went down this frame
            if (e.hasPosition) t->position = e.position;
            t->phase = e.type == InputEventType::TouchUp ? TouchPhase::Ended : TouchPhase::Canceled;
            t->changedThisFrame = true;
            return Outcome::Applied;
        default: return Outcome::Applied;
    }
}

Outcome ApplyFocusLost(InputState& s) {
    if (s.anyDeferred) return Outcome::DeferRest;
    for (int k = 0; k < KeyCodeCount; ++k) {
        if (s.held[static_cast<std::size_t>(k)] && s.changedFrame[static_cast<std::size_t>(k)] == s.frame) return Outcome::DeferRest;
    }
    for (int i = 0; i < s.touchCount; ++i) {
        const TouchSlot& t = s.touches[static_cast<std::size_t>(i)];
        if (!Ended(t) && t.changedThisFrame) return Outcome::DeferRest;
    }
    for (int k = 0; k < KeyCodeCount; ++k) {
        if (s.held[static_cast<std::size_t>(k)]) ApplyKey(s, static_cast<KeyCode>(k), false);
    }
    for (int i = 0; i < s.touchCount; ++i) {
        TouchSlot& t = s.touches[static_cast<std::size_t>(i)];
        if (Ended(t)) continue;
        t.phase = TouchPhase::Canceled;
        t.changedThisFrame = true;
    }
    return Outcome::Applied;
}

std::size_t PadIndex(PadButton b) { return static_cast<std::size_t>(b); }

// A pad button changes with the key it is bound to: the key reads as held while the button
// is, so everything a key does the button does too. A press waits for the next frame when its
// key already changed in this one, like any key.
Outcome ApplyPadButton(InputState& s, PadButton b, bool down) {
    const std::size_t i = PadIndex(b);
    if (s.padHeld[i] == down) return Outcome::Applied;
    const KeyCode key = s.padBindings[i];
    if (key != KeyCode::None) {
        const Outcome o = ApplyKey(s, key, down);
        if (o != Outcome::Applied) return o;
    }
    s.padHeld[i] = down;
    (down ? s.padDownFrame[i] : s.padUpFrame[i]) = s.frame;
    if (down) s.padInUse = true;
    return Outcome::Applied;
}

constexpr float TriggerPressPoint = 0.5f;

Outcome ApplyPadAxis(InputState& s, PadAxis axis, float value) {
    const bool trigger = axis == PadAxis::LeftTrigger || axis == PadAxis::RightTrigger;
    value = math::Clamp(value, trigger ? 0.0f : -1.0f, 1.0f);
    if (trigger) {
        const PadButton b = axis == PadAxis::LeftTrigger ? PadButton::LeftTrigger : PadButton::RightTrigger;
        const Outcome o = ApplyPadButton(s, b, value >= TriggerPressPoint);
        if (o != Outcome::Applied) return o;
    }
    s.padAxes[static_cast<std::size_t>(axis)] = value;
    if (std::fabs(value) > Input::PadDeadZone) s.padInUse = true;
    return Outcome::Applied;
}

// The last pad gone: its buttons are let go (and their keys) and the sticks come to rest.
void ReleasePads(InputState& s) {
    for (int b = 0; b < PadButtonCount; ++b) {
        if (s.padHeld[static_cast<std::size_t>(b)]) ApplyPadButton(s, static_cast<PadButton>(b), false);
    }
    s.padAxes.fill(0);
    s.padInUse = false;
}

float PadStick(const InputState& s, PadAxis axis) {
    const float v = s.padAxes[static_cast<std::size_t>(axis)];
    if (std::fabs(v) <= Input::PadDeadZone) return 0;
    // Rescaled past the dead zone, so the smallest tilt that counts starts from 0.
    const float sign = v < 0 ? -1.0f : 1.0f;
    return sign * (std::fabs(v) - Input::PadDeadZone) / (1 - Input::PadDeadZone);
}

Outcome Apply(InputState& s, const InputEvent& e) {
    switch (e.type) {
        case InputEventType::KeyDown:
            s.padInUse = false;
            return ApplyKey(s, e.key, true);
        case InputEventType::KeyUp: return ApplyKey(s, e.key, false);
        case InputEventType::MouseButtonDown:
        case InputEventType::MouseButtonUp: {
            if (e.type == InputEventType::MouseButtonDown) s.padInUse = false;
            const Outcome o = ApplyKey(s, e.key, e.type == InputEventType::MouseButtonDown, e.hasPosition ? &e.position : nullptr);
            if (o == Outcome::Applied && e.hasPosition) s.mouse = ClampToScreen(s, e.position);
            return o;
        }
        case InputEventType::MouseMove:
            s.mouse = ClampToScreen(s, e.hasPosition ? e.position : s.mouse + e.delta);
            s.mouseDelta += e.delta;
            return Outcome::Applied;
        case InputEventType::MouseWheel: s.scroll += e.delta; return Outcome::Applied;
        case InputEventType::TouchDown:
        case InputEventType::TouchMove:
        case InputEventType::TouchUp:
        case InputEventType::TouchCancel: return ApplyTouch(s, e);
        case InputEventType::FocusLost: return ApplyFocusLost(s);
        case InputEventType::PadAdded: ++s.pads; return Outcome::Applied;
        case InputEventType::PadRemoved:
            s.pads = s.pads > 0 ? s.pads - 1 : 0;
            if (s.pads == 0) ReleasePads(s);
            return Outcome::Applied;
        case InputEventType::PadButtonDown: return ApplyPadButton(s, e.padButton, true);
        case InputEventType::PadButtonUp: return ApplyPadButton(s, e.padButton, false);
        case InputEventType::PadAxisMotion: return ApplyPadAxis(s, e.padAxis, e.axisValue);
    }
    return Outcome::Applied;
}

// Consecutive motion folds into one event: the deltas add up and the later position wins.
bool MergeIntoLast(InputState& s, const InputEvent& e) {
    if (s.queue.empty()) return false;
    InputEvent& last = s.queue.back();
    if (last.type != e.type) return false;
    if (e.type == InputEventType::MouseWheel) {
        last.delta += e.delta;
        return true;
    }
    if (e.type == InputEventType::PadAxisMotion && last.padAxis == e.padAxis) {
        last.axisValue = e.axisValue;
        return true;
    }
    if (e.type == InputEventType::MouseMove && last.hasPosition == e.hasPosition) {
        last.delta += e.delta;
        last.position = e.position;
        return true;
    }
    return false;
}

void StartTouchFrame(InputState& s) {
    int kept = 0;
    for (int i = 0; i < s.touchCount; ++i) {
        TouchSlot t = s.touches[static_cast<std::size_t>(i)];
        if (Ended(t)) continue;
        t.phase = TouchPhase::Stationary;
        t.framePosition = t.position;
        t.changedThisFrame = false;
        s.touches[static_cast<std::size_t>(kept++)] = t;
    }
    s.touchCount = kept;
}

}  // namespace

void Input::Feed(const InputEvent& event) {
    auto& s = State();
    if (MergeIntoLast(s, event)) return;
    if (s.queue.size() >= MaxQueuedEvents) {
        if (!s.queueFullWarned) Log::Warning("Input queue is full; events are dropped until the next frame");
        s.queueFullWarned = true;
        return;
    }
    s.queue.push_back(event);
}

void Input::BeginFrame() {
    auto& s = State();
    ++s.frame;
    s.mouseDelta = {0, 0};
    s.scroll = {0, 0};
    s.queueFullWarned = false;
    s.deferredFingerCount = 0;
    s.anyDeferred = false;
    StartTouchFrame(s);

    std::size_t kept = 0;
    bool holdRest = false;
    for (std::size_t i = 0; i < s.queue.size(); ++i) {
        const InputEvent e = s.queue[i];
        const Outcome o = holdRest ? Outcome::DeferRest : Apply(s, e);
        if (o == Outcome::Applied) continue;
        s.anyDeferred = true;
        holdRest = holdRest || o == Outcome::DeferRest;
        s.queue[kept++] = e;
    }
    s.queue.resize(kept);

    const float dt = Time::UnscaledDeltaTime();
    // With the cursor free (menus, panels) the right stick moves the pointer, and the button
    // bound to the left mouse button clicks where it points.
    if (Cursor::LockState() != CursorLockMode::Locked) {
        const Vector2 stick{PadStick(s, PadAxis::RightX), PadStick(s, PadAxis::RightY)};
        if (stick.x != 0 || stick.y != 0) s.mouse = ClampToScreen(s, s.mouse + stick * (PadPointerSpeed * dt));
    }
    // The keys are smoothed; a stick is already gradual and is read as it is (GetAxis).
    s.horizontal = Smooth(s.horizontal, KeyHorizontal(s), dt);
    s.vertical = Smooth(s.vertical, KeyVertical(s), dt);
}

void Input::Reset() {
    auto& s = State();
    s.queue.clear();
    s.queueFullWarned = false;
    s.frame = 1;
    s.held.fill(false);
    s.downFrame.fill(0);
    s.upFrame.fill(0);
    s.changedFrame.fill(0);
    s.deferredFrame.fill(0);
    s.mouse = {static_cast<float>(s.screen.x) / 2, static_cast<float>(s.screen.y) / 2};
    s.mouseDelta = {0, 0};
    s.scroll = {0, 0};
    s.touchCount = 0;
    s.deferredFingerCount = 0;
    s.anyDeferred = false;
    s.horizontal = 0;
    s.vertical = 0;
    s.warnedAxes.clear();
    s.pads = 0;
    s.padHeld.fill(false);
    s.padDownFrame.fill(0);
    s.padUpFrame.fill(0);
    s.padAxes.fill(0);
    s.padInUse = false;
    Cursor::Reset();
}

void Input::SetScreenSize(int width, int height) {
    State().screen = {std::max(width, 1), std::max(height, 1)};
}

Vector2Int Input::ScreenSize() { return State().screen; }

void Input::SetPointerOverUiQuery(std::function<bool(Vector2)> query) { State().pointerOverUi = std::move(query); }

void Input::SetHasWindow(bool hasWindow) { State().hasWindow = hasWindow; }
bool Input::HasWindow() { return State().hasWindow; }
void Input::SetEscapeFreesCursor(bool frees) { State().escapeFreesCursor = frees; }
bool Input::EscapeFreesCursor() { return State().escapeFreesCursor; }

float Input::GetAxis(std::string_view axisName) {
    const auto& s = State();
    if (axisName == "Horizontal") return KeyHorizontal(s) == 0 && PadStick(s, PadAxis::LeftX) != 0 ? RawHorizontal(s) : s.horizontal;
    if (axisName == "Vertical") return KeyVertical(s) == 0 && PadStick(s, PadAxis::LeftY) != 0 ? RawVertical(s) : s.vertical;
    return GetAxisRaw(axisName);
}

float Input::GetAxisRaw(std::string_view axisName) {
    auto& s = State();
    if (axisName == "Horizontal") return RawHorizontal(s);
    if (axisName == "Vertical") return RawVertical(s);
    // The right stick looks at PadLookSpeed axis units per second at full tilt.
    const float padLook = PadLookSpeed * Time::UnscaledDeltaTime();
    if (axisName == "Mouse X") return s.mouseDelta.x * MouseSensitivity + PadStick(s, PadAxis::RightX) * padLook;
    if (axisName == "Mouse Y") return -s.mouseDelta.y * MouseSensitivity - PadStick(s, PadAxis::RightY) * padLook;
    if (axisName == "Mouse ScrollWheel") return s.scroll.y * MouseSensitivity;
    if (std::find(s.warnedAxes.begin(), s.warnedAxes.end(), axisName) == s.warnedAxes.end()) {
        s.warnedAxes.emplace_back(axisName);
        Log::Warning("Input axis '" + std::string(axisName) + "' is not set up; it reads 0");
    }
    return 0;
}

bool Input::GetKey(KeyCode key) { return key != KeyCode::None && State().held[Index(key)]; }

bool Input::GetKeyDown(KeyCode key) {
    const auto& s = State();
    return key != KeyCode::None && s.downFrame[Index(key)] == s.frame;
}

bool Input::GetKeyUp(KeyCode key) {
    const auto& s = State();
    return key != KeyCode::None && s.upFrame[Index(key)] == s.frame;
}

bool Input::GetMouseButton(int button) { return GetKey(MouseButtonKey(button)); }
bool Input::GetMouseButtonDown(int button) { return GetKeyDown(MouseButtonKey(button)); }
bool Input::GetMouseButtonUp(int button) { return GetKeyUp(MouseButtonKey(button)); }

Vector2 Input::MousePosition() {
    const auto& s = State();
    if (Cursor::LockState() == CursorLockMode::Locked) {
        return {static_cast<float>(s.screen.x) / 2, static_cast<float>(s.screen.y) / 2};
    }
    return ToBottomLeft(s, s.mouse);
}

Vector2 Input::MouseScrollDelta() { return State().scroll; }

int Input::TouchCount() { return State().touchCount; }

Touch Input::GetTouch(int index) {
    const auto& s = State();
    if (index < 0 || index >= s.touchCount) return Touch{};
    const TouchSlot& t = s.touches[static_cast<std::size_t>(index)];
    Touch out;
    out.fingerId = t.id;
    out.position = ToBottomLeft(s, t.position);
    const Vector2 moved = t.position - t.framePosition;
    out.deltaPosition = {moved.x, -moved.y};
    out.phase = t.phase;
    return out;
}

bool Input::TouchSupported() { return State().touchSupported; }
void Input::SetTouchSupported(bool supported) { State().touchSupported = supported; }

std::size_t Input::QueuedEventCount() { return State().queue.size(); }

int Input::PadCount() { return State().pads; }

bool Input::PadInUse() { return State().padInUse && State().pads > 0; }

bool Input::GetPadButton(PadButton button) { return State().padHeld[PadIndex(button)]; }

bool Input::GetPadButtonDown(PadButton button) { return State().padDownFrame[PadIndex(button)] == State().frame; }

bool Input::GetPadButtonUp(PadButton button) { return State().padUpFrame[PadIndex(button)] == State().frame; }

float Input::GetPadAxis(PadAxis axis) { return State().padAxes[static_cast<std::size_t>(axis)]; }

void Input::SetPadBinding(PadButton button, KeyCode key) { State().padBindings[PadIndex(button)] = key; }

KeyCode Input::PadBinding(PadButton button) { return State().padBindings[PadIndex(button)]; }

std::optional<PadButton> Input::PadButtonFor(KeyCode key) {
    if (key == KeyCode::None) return std::nullopt;
    for (int b = 0; b < PadButtonCount; ++b) {
        if (State().padBindings[static_cast<std::size_t>(b)] == key) return static_cast<PadButton>(b);
    }
    return std::nullopt;
}

}  // namespace engine
