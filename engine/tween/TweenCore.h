#pragma once

#include "engine/core/Object.h"
#include "engine/tween/Ease.h"
#include "engine/tween/TweenOptions.h"

#include <cstdint>
#include <functional>

namespace engine {

class SequenceCore;

// One tween or sequence as the tween manager keeps it. Game code never holds these: it keeps
// Tween / Sequence handles, which find the record again by slot and generation and so read as
// inactive once it is gone.
//
// A record's timeline is its position in seconds: before 0 it has not been reached (only
// possible inside a sequence), then the delay, then `loops` cycles of `duration`. Goto moves
// it to a position and applies the values there; everything else (the manager's frame step,
// sequences driving their children, Complete) is built on it.
class TweenCore {
public:
    TweenCore() = default;
    virtual ~TweenCore() = default;
    TweenCore(const TweenCore&) = delete;
    TweenCore& operator=(const TweenCore&) = delete;

    // Delay plus every loop; infinite for endless loops.
    float Span() const;
    // Loops as they are played: a tween without duration runs once whatever it asks for.
    int PlayedLoops() const { return _duration > 0 ? _loops : 1; }
    // Last position gone to (-1 until a sequence reaches it).
    float Position() const { return _position; }
    bool IsDead() const { return Root()._dead; }
    bool IsNested() const { return _parent != nullptr; }
    const TweenCore& Root() const;
    TweenCore& Root();

    // Moves to `position` and applies the values there. False when the tween (or the sequence
    // it belongs to) died on the way: a callback killed it or a target was found destroyed.
    bool Goto(float position, InnerCallbacks callbacks);

    virtual SequenceCore* AsSequence() { return nullptr; }
    // The tweens directly inside this one (sequences only), for the manager's bookkeeping.
    virtual std::size_t ChildCount() const { return 0; }
    virtual TweenCore* Child(std::size_t) const { return nullptr; }

    // Calls a callback held in `slot`, catching what it throws. The callback is moved out
    // while it runs so that it may replace itself through its handle.
    void Call(std::function<void()>& slot);

protected:
    // Reads the start values: the first time the tween leaves its delay.
    virtual void Startup() {}
    // Applies cycle `cycle` at time fraction 0..1 (already reversed for yoyo's backward
    // cycles, not yet eased).
    virtual bool ApplyCycle(int cycle, float timeFraction, InnerCallbacks callbacks) = 0;
    // Puts the start values back (a sequence playing backwards over it, or restarting).
    virtual bool RewindToStart() = 0;

    bool Alive() const { return !IsDead(); }
    // False (and the whole tween silently killed) when its target object was destroyed.
    bool CheckTarget();

    friend class TweenManager;
    friend class Tween;

    // ---- settings
    Ease _ease = Ease::Unset;
    float _delay = 0;
    float _duration = 0;
    int _loops = 1;  // -1: endless
    LoopType _loopType = LoopType::Restart;
    TweenTime _time = TweenTime::Scaled;
    RefBase _target;
    bool _relative = false;
    std::function<void()> _onComplete;
    std::function<void()> _onUpdate;
    std::function<void()> _onKill;

    // ---- state
    TweenCore* _parent = nullptr;    // the sequence it was added to
    std::uint32_t _slot = 0;
    std::uint64_t _worldTag = 0;
    double _elapsed = 0;             // top-level tweens: time played, delay included
    float _position = -1;            // last position gone to
    bool _started = false;           // start values read
    bool _atStart = true;            // values at the start values since the last rewind
    bool _atEnd = false;             // last position was the end of the last loop
    bool _playing = true;
    bool _dead = false;
};

}  // namespace engine
