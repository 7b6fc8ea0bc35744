#pragma once

#include "engine/core/Math.h"

namespace engine {

// Scene-wide lighting and background. Colours are linear and reach the picture as they are
// (no gamma step), so a value written here is the value read back from a screenshot.
class RenderSettings {
public:
    static constexpr Color DefaultSkyColor{0.53f, 0.72f, 0.90f, 1.0f};
    static constexpr Color DefaultAmbientColor{0.35f, 0.35f, 0.38f, 1.0f};

    // What cameras with CameraClearFlags::Sky clear to.
    static inline Color skyColor = DefaultSkyColor;
    // Light every lit surface gets whatever way it faces.
    static inline Color ambientColor = DefaultAmbientColor;

    // Back to the defaults (tests, scene loads that want a clean slate).
    static void Reset() {
        skyColor = DefaultSkyColor;
        ambientColor = DefaultAmbientColor;
    }
};

}  // namespace engine
