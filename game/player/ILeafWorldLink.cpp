/*
 * Holds the registered leaf world as a plain pointer without owning it; a late Unregister spares a
 * newer one.
 */
#include "game/player/ILeafWorldLink.h"

namespace game {

namespace {
ILeafWorldLink* g_current = nullptr;
}  // namespace

void ILeafWorldLink::Register(ILeafWorldLink* link) { g_current = link; }

void ILeafWorldLink::Unregister(ILeafWorldLink* link) {
    if (g_current == link) g_current = nullptr;
}

ILeafWorldLink* ILeafWorldLink::Current() { return g_current; }

}  // namespace game
