#pragma once

#include "engine/core/Math.h"
#include "engine/input/InputEvent.h"
#include "engine/input/KeyCode.h"
#include "engine/input/Touch.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string_view>

namespace engine {

// What the player's keyboard, mouse and fingers are doing in the current frame.
//
// Events reach Input through Feed (from the window layer or an input script) and wait in a queue;
// BeginFrame, run once per frame in the world's input phase, applies them, so every reader sees
// the same input for the whole frame. Per frame the app feeds what arrived, then calls
// BeginFrame; whatever is fed after BeginFrame counts for the next frame.
//
// A key (or mouse button, or finger) changes state at most once per frame: a press and release
// that arrive together show as one frame pressed and the release in the next frame, so a quick
// tap is never lost and GetKeyDown is true in exactly one frame per press.
//
// Coordinates read from Input are pixels with the origin at the bottom-left corner of the screen
// and y up: the top edge is y = ScreenSize().y. Events use the window's top-left convention.
class Input {
public:
    // ---- feeding (the app, input scripts, tests)
    // Queues an event for the next BeginFrame.
    static void Feed(const InputEvent& event);
    // Starts a frame: clears the previous frame's presses, releases and motion, applies the queued
    // events, then moves the smoothed axes by this frame's real time step.
    static void BeginFrame();
    // Forgets all input state and queued events (tests, world restarts) and frees and shows the
    // cursor. Screen size, the window flag and the cursor's platform handler are the app's
    // settings and stay.
    static void Reset();

    // Screen size in pixels, for the centre of a locked pointer and the y flip. 1280 × 720 until
    // the app says otherwise.
    static void SetScreenSize(int width, int height);
    static Vector2Int ScreenSize();
    // Set by the app when the game runs in a desktop window: Escape then frees the cursor, and the
    // next left click into the window locks it again as the game had it.
    static void SetHasWindow(bool hasWindow);
    static bool HasWindow();
    // On by default. A game that gives Escape a meaning of its own (closing its panels) turns
    // it off and frees the cursor itself where it wants to; the next left click still takes
    // back a cursor that Cursor::ReleaseForEscape freed. Kept across Reset, like the window flag.
    static void SetEscapeFreesCursor(bool frees);
    static bool EscapeFreesCursor();
    // Tells Input whether a pointer at a screen point (bottom-left pixels) would land on the UI,
    // so a left click on the UI after an Escape stays a click instead of taking the cursor back.
    // Installed by the UI; empty: no point is on the UI.
    static void SetPointerOverUiQuery(std::function<bool(Vector2)> query);

    // ---- axes
    // "Horizontal" (D/Right minus A/Left), "Vertical" (W/Up minus S/Down), -1..1, smoothed: moves
    // towards the keys at Sensitivity per second, back to 0 at Gravity per second, and jumps to 0
    // first when the keys reverse. "Mouse X", "Mouse Y" (y up): pixels moved this frame ×
    // MouseSensitivity. "Mouse ScrollWheel": wheel turned this frame × MouseSensitivity. Any other
    // name reads 0 and logs one warning per name.
    static float GetAxis(std::string_view axisName);
    // The same without smoothing: keyboard axes are -1, 0 or 1.
    static float GetAxisRaw(std::string_view axisName);

    static constexpr float AxisSensitivity = 3.0f;  // units per second towards the keys
    static constexpr float AxisGravity = 3.0f;      // units per second back to 0
    static constexpr float MouseSensitivity = 0.1f; // axis units per pixel of mouse motion

    // ---- keys and buttons
    // Held now (the frame it went down counts).
    static bool GetKey(KeyCode key);
    // Went down in this frame.
    static bool GetKeyDown(KeyCode key);
    // Went up in this frame.
    static bool GetKeyUp(KeyCode key);
    // Mouse buttons: 0 left, 1 right, 2 middle (the same as KeyCode::Mouse0...).
    static bool GetMouseButton(int button);
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButtonUp(int button);
    // Pointer position in pixels, bottom-left origin; the screen centre while the cursor is locked.
    static Vector2 MousePosition();
    // Wheel turned in this frame (y positive away from the user).
    static Vector2 MouseScrollDelta();

    // ---- touches
    // Fingers of this frame, the ones lifted in this frame included.
    static int TouchCount();
    // Finger i of this frame, 0 <= i < TouchCount(), in the order they went down; out of range: a
    // Touch with fingerId -1.
    static Touch GetTouch(int index);
    // Whether the device has a touch screen: set by the app, and true after the first touch event.
    static bool TouchSupported();
    static void SetTouchSupported(bool supported);
    // Most fingers tracked at once; more are ignored.
    static constexpr int MaxTouches = 10;

    // ---- game controllers (SDL's game controller mapping; several pads are merged)
    // Pads plugged in now.
    static int PadCount();
    // The player is playing with a pad: its last input came from a pad (a button, or a stick or
    // trigger past the dead zone), not from the keyboard or mouse, and one is plugged in.
    static bool PadInUse();
    static bool GetPadButton(PadButton button);
    static bool GetPadButtonDown(PadButton button);
    static bool GetPadButtonUp(PadButton button);
    // The axis as reported, without dead zone. The left stick also drives "Horizontal" and
    // "Vertical" (while no key of that axis is held), the right stick "Mouse X" and "Mouse Y",
    // and, while the cursor is not locked, the pointer's position.
    static float GetPadAxis(PadAxis axis);
    // A pad button held holds `key`: GetKey(key) reads true and everything the key does, the
    // button does (KeyCode::None unbinds). Bindings are the game's and survive Reset.
    static void SetPadBinding(PadButton button, KeyCode key);
    static KeyCode PadBinding(PadButton button);
    // The first pad button bound to `key`, if any (for showing it on screen).
    static std::optional<PadButton> PadButtonFor(KeyCode key);

    static constexpr float PadDeadZone = 0.2f;   // stick travel ignored round the centre
    static constexpr float PadLookSpeed = 60.0f; // look axis units per second at full tilt
    // Pixels per second the right stick moves the pointer at full tilt while the cursor is free.
    static constexpr float PadPointerSpeed = 900.0f;

    // ---- diagnostics
    // Events fed and not yet applied.
    static std::size_t QueuedEventCount();
    // Most events held between two frames; when full, further events are dropped with a warning.
    // Consecutive mouse moves are merged, so only a flood of presses can fill it.
    static constexpr std::size_t MaxQueuedEvents = 1024;
};

}  // namespace engine
