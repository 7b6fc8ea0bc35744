/*
 * Advances the static real and game clocks by one step per frame; the step is clamped first, so a
 * two-second stall adds only 1/3 second to real time too.
 */
#include "engine/core/Time.h"

namespace engine {

void Time::BeginFrame(float realDelta) {
    if (realDelta < 0) realDelta = 0;
    if (realDelta > MaximumDeltaTime) realDelta = MaximumDeltaTime;
    _unscaledDeltaTime = realDelta;
    _deltaTime = realDelta * _timeScale;
    _unscaledTime += realDelta;
    _time += _deltaTime;
    ++_frameCount;
}

void Time::Reset() {
    _time = 0;
    _unscaledTime = 0;
    _deltaTime = 0;
    _unscaledDeltaTime = 0;
    _timeScale = 1;
    _fixedDeltaTime = 1.0f / 60.0f;
    _frameCount = 0;
}

}  // namespace engine
