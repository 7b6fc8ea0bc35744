#pragma once

namespace engine {

// Registers the physics components (colliders, rigid body, character controller) so scene
// files can name them.
void RegisterPhysicsComponentTypes();

}  // namespace engine
