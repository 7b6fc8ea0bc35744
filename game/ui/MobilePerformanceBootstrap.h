#pragma once

namespace game {

// The start-up settings for phones, applied once before the first scene loads: 30 frames per
// second, vertical sync off, the lowest quality level.
class MobilePerformanceBootstrap {
public:
    static constexpr int MobileTargetFrameRate = 30;
    static constexpr int MobileQualityLevel = 0;

    // Turns vertical sync off, aims for MobileTargetFrameRate and switches to quality level
    // MobileQualityLevel when another one is in use and any is defined.
    static void Apply();

    MobilePerformanceBootstrap() = delete;
};

}  // namespace game
