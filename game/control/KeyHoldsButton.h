#pragma once

#include "engine/core/Component.h"
#include "engine/core/FieldVisitor.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/input/KeyCode.h"
#include "engine/ui/Text.h"
#include "game/control/SyntheticPointer.h"

#include <string>

namespace game {

// Lets a key hold an on-screen button exactly as a pointer held on it would: while the key is
// down, the button has a pointer pressed at its centre (its down, up, enter and exit handlers
// run as for a finger), and the key does nothing that a pointer on the button could not do (a
// hidden or covered button is not pressed; a key held while its button is hidden presses it
// once it shows). In desktop mode a text on the button shows the key, or the game
// controller's button for it while a pad is in use.
//
//     discard button: KeyHoldsButton{key: Q, target: the button, keyLabel: its "Key" text}
//
// Each key drives its own pointer, with an id no finger or mouse button can have.
class KeyHoldsButton final : public engine::Component {
    ENGINE_COMPONENT(KeyHoldsButton)

    // ---- settings from the scene
    engine::KeyCode key = engine::KeyCode::None;
    engine::Ref<engine::GameObject> target;  // the button; this object when empty
    engine::Ref<engine::Text> keyLabel;      // shows the key in desktop mode; may be empty

    // Pointer ids of keys: KeyPointerIdBase - the key's number, far below the mouse's ids.
    static constexpr int KeyPointerIdBase = -1000;
    static int PointerIdFor(engine::KeyCode key) { return KeyPointerIdBase - static_cast<int>(key); }
    // The key as a player reads it on a button ("Shift", "Q", "Tab", "Space").
    static std::string KeyDisplayName(engine::KeyCode key);

    void VisitFields(engine::FieldVisitor& v) override;
    void OnEnable() override;
    void OnDisable() override;

    // The key holds the button now.
    bool IsHolding() const { return _pointer.IsPressed(); }
    // One step: press on the key going down, release once it is up, refresh the label. Runs
    // in the input phase, right after the UI routed the real pointers, so the button's own
    // per-frame step sees a key press in the same frame a pointer press would show.
    void Step();

private:
    void RefreshLabel(bool desktopMode);
    // What the label shows on the desktop: the key, or the pad button bound to it while a pad
    // is in use.
    std::string LabelText() const;

    SyntheticPointer _pointer{engine::PointerEventData::NoPointerId};
    engine::World* _world = nullptr;
    engine::FrameHookId _hook = 0;
    int _labelShown = -1;  // -1 not yet set, else whether the label was last shown
    bool _labelForPad = false;  // the label last named a pad button
};

}  // namespace game
