/*
 * Keeps the held ids, unordered, in the first _count slots and finds them by linear scan.
 */
#include "game/handling/HoldPointerSet.h"

namespace game {

bool HoldPointerSet::Press(int pointerId) {
    // An id stored twice would still be held after its one release.
    if (Contains(pointerId) || _count == Capacity) return false;
    _ids[_count++] = pointerId;
    return _count == 1;
}

bool HoldPointerSet::Release(int pointerId) {
    for (std::size_t i = 0; i < _count; ++i) {
        if (_ids[i] != pointerId) continue;
        // The last id fills the gap: releasing 1 from {1, 2, 3} leaves {3, 2}.
        _ids[i] = _ids[--_count];
        return _count == 0;
    }
    return false;
}

bool HoldPointerSet::Contains(int pointerId) const {
    for (std::size_t i = 0; i < _count; ++i) {
        if (_ids[i] == pointerId) return true;
    }
    return false;
}

}  // namespace game
