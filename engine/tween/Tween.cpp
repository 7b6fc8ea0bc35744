/*
 * Implements the Tween handle, which holds only an id and looks its record up on every call.
 * Settings and commands go through Controllable, so they do nothing for a dead or nested tween.
 * Queries use the record directly and therefore also answer for tweens inside a sequence.
 */
#include "engine/tween/Tween.h"

#include "engine/tween/TweenCore.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {

TweenCore* Tween::Controllable() const {
    TweenCore* core = TweenManager::Find(_id);
    return core && !core->IsNested() ? core : nullptr;
}

Tween& Tween::SetEase(Ease ease) {
    if (TweenCore* c = Controllable()) c->_ease = ease;
    return *this;
}

Tween& Tween::SetDelay(float seconds) {
    // Goto measures cycles from the end of the delay, so changing it after the start would shift
    // the tween's place in its cycles.
    if (TweenCore* c = Controllable(); c && !c->_started) c->_delay = std::max(seconds, 0.0f);
    return *this;
}

Tween& Tween::SetUpdate(TweenTime time) {
    if (TweenCore* c = Controllable()) c->_time = time;
    return *this;
}

Tween& Tween::SetLoops(int count, LoopType type) {
    if (TweenCore* c = Controllable()) {
        // Any negative count means endless, and 0 becomes 1.
        c->_loops = count < 0 ? -1 : std::max(count, 1);
        c->_loopType = type;
    }
    return *this;
}

Tween& Tween::SetRelative() {
    // Startup reads this flag once, so it has to be set before then.
    if (TweenCore* c = Controllable(); c && !c->_started) c->_relative = true;
    return *this;
}

Tween& Tween::SetTarget(const Object& target) {
    if (TweenCore* c = Controllable()) {
        // A reference to an object being destroyed would read as never set.
        if (target.IsDestroyRequested()) {
            TweenManager::KillQuietly(*c);
        } else {
            c->_target.Set(&target);
        }
    }
    return *this;
}

Tween& Tween::OnComplete(std::function<void()> callback) {
    if (TweenCore* c = Controllable()) c->_onComplete = std::move(callback);
    return *this;
}

Tween& Tween::OnUpdate(std::function<void()> callback) {
    if (TweenCore* c = Controllable()) c->_onUpdate = std::move(callback);
    return *this;
}

Tween& Tween::OnKill(std::function<void()> callback) {
    if (TweenCore* c = Controllable()) c->_onKill = std::move(callback);
    return *this;
}

void Tween::Kill(KillMode mode) {
    if (TweenCore* c = Controllable()) TweenManager::Kill(*c, mode);
}

void Tween::Complete(InnerCallbacks inner) {
    if (TweenCore* c = Controllable()) TweenManager::Complete(*c, inner);
}

Tween& Tween::Pause() {
    if (TweenCore* c = Controllable()) c->_playing = false;
    return *this;
}

Tween& Tween::Play() {
    if (TweenCore* c = Controllable()) c->_playing = true;
    return *this;
}

bool Tween::IsActive() const { return TweenManager::Find(_id) != nullptr; }

bool Tween::IsPlaying() const {
    const TweenCore* c = TweenManager::Find(_id);
    // A nested tween cannot be paused by itself, so the outermost sequence's flag answers for it.
    return c && c->Root()._playing;
}

float Tween::Elapsed(CountLoops loops) const {
    const TweenCore* c = TweenManager::Find(_id);
    if (!c) return 0;
    // A nested tween's time is the position its sequence last moved it to, which is -1 until
    // reached; the clamp below turns that into 0.
    const double position = c->IsNested() ? c->_position : c->_elapsed;
    const float played = static_cast<float>(std::max(position - c->_delay, 0.0));
    if (loops == CountLoops::Yes || c->_duration <= 0) return played;
    // Within the cycle, a boundary counting as the end of the cycle before it.
    const float within = played - std::floor(played / c->_duration) * c->_duration;
    // With a duration of 2 and 4 seconds played, the remainder is 0 and the result is 2; at 5
    // seconds it is 1. Only a tween that has not yet played reports 0.
    return within <= 0 && played > 0 ? c->_duration : within;
}

float Tween::Duration(CountLoops loops) const {
    const TweenCore* c = TweenManager::Find(_id);
    if (!c) return 0;
    if (loops == CountLoops::No) return c->_duration;
    // A tween without duration counts as one loop, so it gives 0 even when set to loop endlessly.
    const int played = c->PlayedLoops();
    return played < 0 ? std::numeric_limits<float>::infinity() : c->_duration * static_cast<float>(played);
}

}  // namespace engine
