#pragma once

#include "engine/core/EnumInfo.h"

#include <cstddef>
#include <cstdint>

namespace game {

// Which touch control owns a pointer.
ENGINE_ENUM(MobileTouchPointerOwner, None, Joystick, Look)

// Which control owns which pointer, shared by every touch control of the program. The stick
// and the look area may overlap on screen and a drag can wander from one to the other, so a
// pointer belongs to the first control that claims it until that control releases it.
// Pointer ids are those of the UI's pointer events: fingers 0 and up, the mouse negative.
class MobileTouchPointerRegistry {
public:
    MobileTouchPointerRegistry() = delete;

    // True when `id` is free (it is then recorded for `newOwner`) or already belongs to
    // `newOwner`; false, changing nothing, when another owner holds it.
    static bool TryClaim(int id, MobileTouchPointerOwner newOwner);
    // `id` is recorded with exactly that owner.
    static bool IsOwner(int id, MobileTouchPointerOwner expectedOwner);
    // Forgets `id`, but only when `expectedOwner` holds it.
    static void Release(int id, MobileTouchPointerOwner expectedOwner);
    // The owner recorded for `id`, None when there is none.
    static MobileTouchPointerOwner OwnerOf(int id);
    // Pointers recorded now.
    static std::size_t Count();

    // Room made once for the records: ten fingers, the mouse buttons and a few spare. More
    // pointers still work; the list then grows.
    static constexpr std::size_t ExpectedPointerCount = 16;
};

}  // namespace game
