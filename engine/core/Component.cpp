/*
 * Ties a component to the current world, which hears of enabled changes and whose scheduler starts
 * and stops routines; without one, the flag still changes, stops do nothing and starts are
 * refused.
 */
#include "engine/core/Component.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace engine {

Component::~Component() = default;

Transform& Component::GetTransform() const { return _gameObject->GetTransform(); }

void Component::SetEnabled(bool enabled) {
    // Setting the value it already has must not notify the world again.
    if (_enabled == enabled) return;
    // Stored before the world is told, so IsEnabled already gives the new value during that call.
    _enabled = enabled;
    if (auto* world = World::TryCurrent()) world->OnComponentEnabledChanged(*this);
}

RoutineHandle Component::StartRoutine(Routine routine) {
    World* world = World::TryCurrent();
    if (!world || IsDestroyRequested() || !_gameObject->IsActiveInHierarchy() || !world->IsLive(*_gameObject)) {
        Log::Warning("Routine not started: " + _gameObject->GetName() + " (" + std::string(TypeName()) +
                     ") is inactive");
        return {};
    }
    return world->Routines().Start(*this, std::move(routine));
}

void Component::StopRoutine(RoutineHandle handle) {
    if (auto* world = World::TryCurrent()) world->Routines().Stop(handle);
}

void Component::StopAllRoutines() {
    if (auto* world = World::TryCurrent()) world->Routines().StopAllOf(*this);
}

}  // namespace engine
