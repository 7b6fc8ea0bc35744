#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/ui/PointerEventData.h"

#include <cstddef>
#include <vector>

namespace game {

// A pointer driven by code: it goes down on the centre of a UI object and stays there until
// released, and the UI objects under it get the notifications a finger held still at that
// spot would give them, routed the same way (enter, down to the nearest down handler, the
// potential drag; then up, the click when released over the same object, exit). A pointer
// could not press what it cannot hit, so neither can this one: an inactive object, one hidden
// from pointers by a canvas group, or one covered by another widget is not pressed.
class SyntheticPointer {
public:
    // `pointerId` must differ from every finger (0 and up) and mouse button (-1 to -3).
    explicit SyntheticPointer(int pointerId);

    // Goes down on the centre of `target`. False, with nothing sent, when a pointer there
    // would not land on `target` or one of its children, or when already pressed.
    bool Press(engine::GameObject& target);
    // Lifts the pointer; nothing when it is not down.
    void Release();
    bool IsPressed() const { return _pressed; }
    const engine::PointerEventData& Data() const { return _data; }

    // Objects entered and not yet left, at most this many (the depth of a UI tree).
    static constexpr std::size_t HoverChainCapacity = 16;

private:
    // The topmost UI object a pointer at `screenPoint` would hit now, or none.
    static engine::GameObject* HitAt(engine::Vector2 screenPoint, engine::GameObject& fallback);

    engine::PointerEventData _data;
    std::vector<engine::Ref<engine::GameObject>> _hovered;
    engine::Ref<engine::GameObject> _target;
    bool _pressed = false;
};

}  // namespace game
