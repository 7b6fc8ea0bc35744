#pragma once

// The window layer's side of input: SDL events in, InputEvents out. Only the app includes this;
// game code reads Input.

#include "engine/input/InputEvent.h"
#include "engine/input/KeyCode.h"

union SDL_Event;

namespace engine {

// Turns one SDL event into an input event; false for events that are not input or are ignored:
// key repeats, keys without a code, and mouse events SDL made up from touches (those arrive as
// finger events already, and touch controls want them as touches, not as a mouse).
// Keys are mapped by scancode, so WASD sits where it is on every keyboard layout. Finger
// positions (SDL gives 0..1 of the window) become pixels of a window of `windowWidth` ×
// `windowHeight`; pass the size in the same units as SDL's mouse coordinates (SDL_GetWindowSize).
bool TranslateSdlEvent(const SDL_Event& event, InputEvent& out, int windowWidth, int windowHeight);

// The key code at an SDL scancode (an SDL_Scancode value), or None.
KeyCode KeyCodeFromScancode(int scancode);

// Sets the SDL hints the translation expects: touches do not also arrive as mouse events, and
// the mouse does not also arrive as touches. Call before SDL_Init.
void SetSdlInputHints();
// Starts SDL's game controller support; pads then arrive (and leave) as events, opened by
// TranslateSdlEvent as they are plugged in. False when SDL refuses.
bool InitSdlGamepads();

}  // namespace engine
