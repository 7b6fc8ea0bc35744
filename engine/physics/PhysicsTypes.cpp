/*
 * Adds the physics component classes to the engine's ComponentTypes registry, one template call
 * per class.
 */
#include "engine/physics/PhysicsTypes.h"

#include "engine/core/ComponentTypes.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"

namespace engine {

// Has to run before any scene file naming one of these types is loaded.
void RegisterPhysicsComponentTypes() {
    // The list is kept by hand, so a new physics component needs its own line.
    ComponentTypes::Register<BoxCollider>();
    ComponentTypes::Register<SphereCollider>();
    ComponentTypes::Register<CapsuleCollider>();
    ComponentTypes::Register<MeshCollider>();
    ComponentTypes::Register<Rigidbody>();
    ComponentTypes::Register<CharacterController>();
}

}  // namespace engine
