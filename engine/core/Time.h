#pragma once

#include <cstdint>

namespace engine {

// The frame clock. Game time is the engine clock scaled by the time scale; real (unscaled)
// time ignores the scale. Advanced once per frame by the world; read by everyone.
class Time {
public:
    // Game time in seconds since the world started; stands still while the time scale is 0.
    static double GameTime() { return _time; }
    // This frame's game-time step in seconds (real step × time scale).
    static float DeltaTime() { return _deltaTime; }
    // Real time in seconds since the world started, unaffected by the time scale.
    static double UnscaledTime() { return _unscaledTime; }
    // This frame's real step in seconds (capped at MaximumDeltaTime).
    static float UnscaledDeltaTime() { return _unscaledDeltaTime; }
    static float TimeScale() { return _timeScale; }
    // Negative values are treated as 0.
    static void SetTimeScale(float scale) { _timeScale = scale < 0 ? 0 : scale; }
    // Frames started since the world started; the first frame is frame 1.
    static std::uint64_t FrameCount() { return _frameCount; }
    // Physics step length in seconds.
    static float FixedDeltaTime() { return _fixedDeltaTime; }
    static void SetFixedDeltaTime(float step) { _fixedDeltaTime = step < 0.001f ? 0.001f : step; }

    // A long stall (a breakpoint, a slow load) never turns into one huge step.
    static constexpr float MaximumDeltaTime = 1.0f / 3.0f;

    // Called by the world: start a new frame that took `realDelta` seconds of real time.
    static void BeginFrame(float realDelta);
    // Called by the world when it is made: everything back to zero, time scale 1.
    static void Reset();

private:
    static inline double _time = 0;
    static inline double _unscaledTime = 0;
    static inline float _deltaTime = 0;
    static inline float _unscaledDeltaTime = 0;
    static inline float _timeScale = 1;
    static inline float _fixedDeltaTime = 1.0f / 60.0f;
    static inline std::uint64_t _frameCount = 0;
};

}  // namespace engine
