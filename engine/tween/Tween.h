#pragma once

#include "engine/core/Object.h"
#include "engine/tween/Ease.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/TweenOptions.h"

#include <functional>

namespace engine {

class TweenCore;

// A handle to a running tween or sequence, the kind a component keeps in a field:
//
//     _tween.Kill();
//     _tween = Tweens::DoFade(*_panel, 0, 0.25f).SetEase(Ease::InQuad).OnComplete([this] { Hide(); });
//
// Cheap to copy; never owns anything. Once the tween ended or was killed, or for a handle that
// was never set, every call does nothing and the queries answer as for no tween.
//
// Settings are meant for right after the tween is made: the delay, relative mode and loops
// count from the first frame it plays; a tween inside a sequence is driven by the sequence
// and takes no more settings or commands of its own.
class Tween {
public:
    Tween() = default;
    explicit Tween(TweenId id) : _id(id) {}

    // ---- settings
    // The easing curve (Unset: OutQuad for tweens, Linear for sequences).
    Tween& SetEase(Ease ease);
    // Seconds to wait before playing; the start values are read when it is over.
    Tween& SetDelay(float seconds);
    // Game time (the default) or real time, which runs while the time scale is 0.
    Tween& SetUpdate(TweenTime time);
    // Plays `count` cycles (-1: forever), each from the start or back and forth.
    Tween& SetLoops(int count, LoopType type = LoopType::Restart);
    // The end value becomes an offset from the start value read when the tween starts.
    Tween& SetRelative();
    // Ties the tween to an object: once that object is destroyed the tween stops without
    // setting anything more or calling OnComplete. Transform and widget tweens are tied to
    // their transform or widget already; tie tweens whose callbacks use a component to it.
    Tween& SetTarget(const Object& target);

    // ---- callbacks (run on the main thread, in the frame's tween step)
    // After the last loop reached its end, or when completed by hand.
    Tween& OnComplete(std::function<void()> callback);
    // After every step that moved the values.
    Tween& OnUpdate(std::function<void()> callback);
    // When the tween dies in any way, after OnComplete; not when its world is destroyed.
    Tween& OnKill(std::function<void()> callback);

    // ---- control
    // Ends the tween. KillMode::Complete jumps to the end values and calls OnComplete first.
    void Kill(KillMode mode = KillMode::Stop);
    // Jumps to the end values, calls OnComplete and ends the tween. Endless loops stop at the
    // end of the current cycle. A sequence skips its inner callbacks unless asked to fire them.
    void Complete(InnerCallbacks inner = InnerCallbacks::Skip);
    // Holds the tween where it is until Play; its target is still watched meanwhile.
    Tween& Pause();
    // Resumes a paused tween (tweens play from the start unless paused).
    Tween& Play();

    // ---- queries
    // Alive: neither ended nor killed (a tween inside a sequence: while the sequence lives).
    bool IsActive() const;
    // Alive and not paused.
    bool IsPlaying() const;
    // Seconds played after the delay: over every loop, or within the current cycle.
    float Elapsed(CountLoops loops = CountLoops::Yes) const;
    // Seconds of every loop (infinite for endless loops) or of one cycle, without the delay.
    float Duration(CountLoops loops = CountLoops::Yes) const;

    TweenId Id() const { return _id; }
    friend bool operator==(const Tween&, const Tween&) = default;

protected:
    // The record when it is alive and still takes commands of its own (not nested).
    TweenCore* Controllable() const;

    TweenId _id;
};

}  // namespace engine
