#include "engine/tween/TweenCore.h"

#include "engine/core/Log.h"
#include "engine/tween/TweenManager.h"

#include <cmath>
#include <exception>
#include <limits>
#include <string>

// Positions exactly on a cycle boundary belong to the cycle that ends there, so a tween shows
// its end values at exactly its duration and a restart loop only jumps back once time has
// moved on. Start values are read once, when the tween first leaves its delay; later loops
// and sequence restarts reuse them.

namespace engine {

float TweenCore::Span() const {
    const int loops = PlayedLoops();
    if (loops < 0) return std::numeric_limits<float>::infinity();
    return _delay + _duration * static_cast<float>(loops);
}

const TweenCore& TweenCore::Root() const {
    const TweenCore* t = this;
    while (t->_parent) t = t->_parent;
    return *t;
}

TweenCore& TweenCore::Root() {
    TweenCore* t = this;
    while (t->_parent) t = t->_parent;
    return *t;
}

void TweenCore::Call(std::function<void()>& slot) {
    if (!slot) return;
    std::function<void()> fn = std::move(slot);
    slot = nullptr;
    try {
        fn();
    } catch (const std::exception& e) {
        Log::Error(std::string("A tween callback failed: ") + e.what());
    } catch (...) {
        Log::Error("A tween callback failed");
    }
    // Kept for the next call unless the callback set a new one or the tween ended.
    if (!slot && !IsDead()) slot = std::move(fn);
}

bool TweenCore::CheckTarget() {
    if (_target.IsUnset() || _target.GetObject() != nullptr) return true;
    TweenManager::KillQuietly(Root());
    return false;
}

bool TweenCore::Goto(float position, InnerCallbacks callbacks) {
    _position = position;
    if (position < _delay) {
        _atEnd = false;
        if (!_started || _atStart) return Alive();
        if (!CheckTarget()) return false;
        _atStart = true;
        return RewindToStart() && Alive();
    }
    if (!CheckTarget()) return false;
    if (!_started) {
        _started = true;
        Startup();
    }

    const int loops = PlayedLoops();
    const float t = position - _delay;
    int cycle = 0;
    float fraction = 1;
    bool finished = false;
    if (_duration <= 0) {
        finished = true;
    } else if (loops >= 0 && t >= _duration * static_cast<float>(loops)) {
        cycle = loops - 1;
        finished = true;
    } else {
        float whole = std::floor(t / _duration);
        float within = t - whole * _duration;
        if (within <= 0 && whole > 0) {
            whole -= 1;
            within = _duration;
        }
        cycle = static_cast<int>(whole);
        fraction = within / _duration;
        fraction = fraction < 0 ? 0 : (fraction > 1 ? 1 : fraction);
    }
    const bool backward = _loopType == LoopType::Yoyo && cycle % 2 == 1;
    if (!ApplyCycle(cycle, backward ? 1 - fraction : fraction, callbacks)) return false;
    _atStart = false;

    // A top-level tween's own callbacks are the manager's to call.
    if (_parent && callbacks == InnerCallbacks::Fire) {
        Call(_onUpdate);
        if (!Alive()) return false;
        if (finished && !_atEnd) {
            _atEnd = true;
            Call(_onComplete);
            if (!Alive()) return false;
        }
    }
    _atEnd = finished;
    return Alive();
}

}  // namespace engine
