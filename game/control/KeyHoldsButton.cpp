#include "game/control/KeyHoldsButton.h"

#include "engine/input/Input.h"
#include "game/control/InputModeSwitcher.h"

// The key drives a pointer of its own instead of calling the button's handlers directly, so
// any hold button (discard, rake, tie, mode switch) works with a key without knowing about
// keys, and each keeps the rules it applies to pointers, the dash button's earned-ability
// rule among them.

namespace game {

std::string KeyHoldsButton::KeyDisplayName(engine::KeyCode key) {
    using engine::KeyCode;
    switch (key) {
        case KeyCode::LeftShift:
        case KeyCode::RightShift: return "Shift";
        case KeyCode::LeftControl:
        case KeyCode::RightControl: return "Ctrl";
        case KeyCode::LeftAlt:
        case KeyCode::RightAlt: return "Alt";
        case KeyCode::Return: return "Enter";
        case KeyCode::Escape: return "Esc";
        case KeyCode::Backspace: return "Back";
        case KeyCode::UpArrow: return "Up";
        case KeyCode::DownArrow: return "Down";
        case KeyCode::LeftArrow: return "Left";
        case KeyCode::RightArrow: return "Right";
        case KeyCode::Mouse0: return "LMB";
        case KeyCode::Mouse1: return "RMB";
        case KeyCode::Mouse2: return "MMB";
        case KeyCode::None: return "";
        default: break;
    }
    const int code = static_cast<int>(key);
    if (code >= static_cast<int>(KeyCode::Alpha0) && code <= static_cast<int>(KeyCode::Alpha9)) {
        return std::string(1, static_cast<char>('0' + code - static_cast<int>(KeyCode::Alpha0)));
    }
    return engine::EnumName(key);
}

void KeyHoldsButton::VisitFields(engine::FieldVisitor& v) {
    engine::Visit(v, "key", key);
    engine::Visit(v, "target", target);
    engine::Visit(v, "keyLabel", keyLabel);
}

void KeyHoldsButton::OnEnable() {
    _pointer = SyntheticPointer(PointerIdFor(key));
    _labelShown = -1;
    _world = &engine::World::Current();
    _hook = _world->AddFrameHook(engine::FramePhase::Input, [this] { Step(); });
    RefreshLabel(!InputModeSwitcher::IsTouchMode());
}

void KeyHoldsButton::OnDisable() {
    // A pointer lifts when the thing holding it goes away.
    _pointer.Release();
    if (_world && _hook) _world->RemoveFrameHook(_hook);
    _hook = 0;
    _world = nullptr;
}

void KeyHoldsButton::Step() {
    RefreshLabel(!InputModeSwitcher::IsTouchMode());
    if (key == engine::KeyCode::None) return;
    if (_pointer.IsPressed()) {
        if (!engine::Input::GetKey(key)) _pointer.Release();
        return;
    }
    // Held, not only just pressed: a key already down when its button shows (Q held while
    // turning to the bin) presses the button as soon as a pointer there could.
    if (!engine::Input::GetKey(key)) return;
    engine::GameObject* button = target.Get();
    if (!button && target.IsUnset()) button = &GetGameObject();
    if (button) _pointer.Press(*button);
}

std::string KeyHoldsButton::LabelText() const {
    // With a pad in hand, the pad's button that holds the key.
    if (engine::Input::PadInUse()) {
        if (const auto pad = engine::Input::PadButtonFor(key)) return std::string(engine::PadButtonDisplayName(*pad));
    }
    return KeyDisplayName(key);
}

void KeyHoldsButton::RefreshLabel(bool desktopMode) {
    engine::Text* label = keyLabel.Get();
    if (!label) return;
    if (desktopMode) {
        const bool pad = engine::Input::PadInUse();
        if (_labelShown == 1 && _labelForPad == pad) return;
        _labelForPad = pad;
        label->SetText(LabelText());
    } else if (_labelShown == 0) {
        return;
    }
    _labelShown = static_cast<int>(desktopMode);
    label->GetGameObject().SetActive(desktopMode);
}

}  // namespace game
