#pragma once

namespace game {

// Makes the configuration asset types of the foundation loadable by name and path
// (GameInfo, PlayerSkill, SceneToolInfoSO, AudioInfoSO) and its components (AudioManager,
// AudioEffect) loadable by name from scenes and templates. Called once at start-up, before
// the first scene loads; calling it again changes nothing.
void RegisterFoundationTypes();

}  // namespace game
