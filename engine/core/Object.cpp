/*
 * Keeps the process-wide slot table through which safe references find their objects. The
 * constructor of an object takes a slot, and a reference copies that slot's index and generation;
 * Resolve hands the object out only while the generations match. A requested destruction first
 * goes through Invalidate, which cuts the references off, and the destructor later frees the slot
 * through Remove.
 */
#include "engine/core/Object.h"

namespace engine {

namespace {

struct Slot {
    Object* object = nullptr;
    std::uint32_t generation = 1;  // 0 is reserved for "never set"
    bool inUse = false;
};

struct RegistryState {
    std::vector<Slot> slots{Slot{}};  // slot 0 is never handed out
    std::vector<std::uint32_t> freeSlots;
    std::size_t live = 0;
    std::uint64_t nextInstanceId = 1;
};

RegistryState& State() {
    static RegistryState state;
    return state;
}

void BumpGeneration(Slot& slot) {
    ++slot.generation;
    // Wrapping past the largest value skips 0, which RefBase reads as a reference that was never
    // set.
    if (slot.generation == 0) slot.generation = 1;
}

}  // namespace

Object::Object() : _instanceId(State().nextInstanceId++), _slot(ObjectRegistry::Add(this)) {}

Object::~Object() { ObjectRegistry::Remove(_slot); }

std::uint32_t Object::RegistryGeneration() const { return ObjectRegistry::Generation(_slot); }

void Object::MarkDestroyRequested() {
    if (_destroyRequested) return;
    _destroyRequested = true;
    ObjectRegistry::Invalidate(_slot);
}

std::uint32_t ObjectRegistry::Add(Object* object) {
    auto& s = State();
    std::uint32_t index;
    if (!s.freeSlots.empty()) {
        index = s.freeSlots.back();
        s.freeSlots.pop_back();
    } else {
        index = static_cast<std::uint32_t>(s.slots.size());
        s.slots.emplace_back();
    }
    // Bound only now because emplace_back may move the slots and leave an earlier reference
    // dangling.
    Slot& slot = s.slots[index];
    slot.object = object;
    slot.inUse = true;
    ++s.live;
    return index;
}

void ObjectRegistry::Remove(std::uint32_t index) {
    auto& s = State();
    Slot& slot = s.slots[index];
    if (!slot.inUse) return;
    // The generation rises once per occupant: an object at generation 1 that was invalidated left
    // the slot at 2, and it stays 2 for the next object.
    if (slot.object != nullptr) BumpGeneration(slot);  // not invalidated before
    slot.object = nullptr;
    slot.inUse = false;
    s.freeSlots.push_back(index);
    --s.live;
}

void ObjectRegistry::Invalidate(std::uint32_t index) {
    Slot& slot = State().slots[index];
    if (slot.object == nullptr) return;
    slot.object = nullptr;
    BumpGeneration(slot);
}

Object* ObjectRegistry::Resolve(std::uint32_t index, std::uint32_t generation) {
    auto& s = State();
    if (index >= s.slots.size()) return nullptr;
    const Slot& slot = s.slots[index];
    return slot.generation == generation ? slot.object : nullptr;
}

std::uint32_t ObjectRegistry::Generation(std::uint32_t index) { return State().slots[index].generation; }

std::size_t ObjectRegistry::LiveCount() { return State().live; }

void RefBase::Set(const Object* object) {
    // An invalidated slot already carries the generation its next occupant will have, so storing
    // it here would later make this reference resolve to an unrelated object.
    if (object == nullptr || object->IsDestroyRequested()) {
        Reset();
        return;
    }
    _slot = object->RegistrySlot();
    _generation = object->RegistryGeneration();
}

}  // namespace engine
