#pragma once

namespace game {

// Registers the leaf-handling components (physics leaf, bin, hold buttons, discard, leaf bags,
// inlet) by name, so scenes and templates can name them. Calling it again changes nothing.
void RegisterHandlingTypes();

}  // namespace game
