/*
 * Pushes fixed frame pacing and quality values into the engine's global settings, keeping no state
 * of its own.
 */
#include "game/ui/MobilePerformanceBootstrap.h"

#include "engine/app/Application.h"

namespace game {

void MobilePerformanceBootstrap::Apply() {
    engine::QualitySettings::SetVSyncCount(0);
    engine::Application::SetTargetFrameRate(MobileTargetFrameRate);
    // Skips the expensive switch when level 0 is already in use.
    if (engine::QualitySettings::GetQualityLevel() != MobileQualityLevel && !engine::QualitySettings::Names().empty()) {
        engine::QualitySettings::SetQualityLevel(MobileQualityLevel, engine::ApplyExpensiveChanges::Yes);
    }
}

}  // namespace game
