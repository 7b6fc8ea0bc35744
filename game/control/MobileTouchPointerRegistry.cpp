#include "game/control/MobileTouchPointerRegistry.h"

#include "engine/core/OrderedMap.h"

// A handful of pointers at most are down at once, so a short list searched in order beats a
// hash map, and with its room made once claiming and releasing never allocate.

namespace game {

namespace {
engine::OrderedMap<int, MobileTouchPointerOwner>& Owners() {
    static engine::OrderedMap<int, MobileTouchPointerOwner> owners = [] {
        engine::OrderedMap<int, MobileTouchPointerOwner> made;
        made.Entries().reserve(MobileTouchPointerRegistry::ExpectedPointerCount);
        return made;
    }();
    return owners;
}
}  // namespace

bool MobileTouchPointerRegistry::TryClaim(int id, MobileTouchPointerOwner newOwner) {
    if (const MobileTouchPointerOwner* owner = Owners().Find(id)) return *owner == newOwner;
    Owners().TryAdd(id, newOwner);
    return true;
}

bool MobileTouchPointerRegistry::IsOwner(int id, MobileTouchPointerOwner expectedOwner) {
    const MobileTouchPointerOwner* owner = Owners().Find(id);
    return owner && *owner == expectedOwner;
}

void MobileTouchPointerRegistry::Release(int id, MobileTouchPointerOwner expectedOwner) {
    if (IsOwner(id, expectedOwner)) Owners().Remove(id);
}

MobileTouchPointerOwner MobileTouchPointerRegistry::OwnerOf(int id) {
    const MobileTouchPointerOwner* owner = Owners().Find(id);
    return owner ? *owner : MobileTouchPointerOwner::None;
}

std::size_t MobileTouchPointerRegistry::Count() { return Owners().Size(); }

}  // namespace game
