#pragma once

#include <array>
#include <cstddef>

namespace game {

// The pointers holding a hold-to-act button down: fingers, mouse buttons and the keys that
// hold buttons (each has a pointer id of its own). A hold starts with the first pointer and
// ends only when the last of them is lifted or leaves, so a second finger resting on the
// button, or the mouse passing over it while a key holds it, neither cuts the hold short nor
// ends it twice.
class HoldPointerSet {
public:
    // Pointers tracked at once: five fingers, three mouse buttons and two keys. A pointer past
    // this many is not counted (it cannot start or end a hold).
    static constexpr std::size_t Capacity = 10;

    // Adds a pointer going down; true when it is the first one holding.
    bool Press(int pointerId);
    // Removes a pointer lifted or gone; true when it was holding and was the last.
    bool Release(int pointerId);
    bool Contains(int pointerId) const;
    bool Empty() const { return _count == 0; }
    std::size_t Count() const { return _count; }
    void Clear() { _count = 0; }

private:
    std::array<int, Capacity> _ids{};
    std::size_t _count = 0;
};

}  // namespace game
