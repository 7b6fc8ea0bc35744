#pragma once

#include "engine/tween/Tween.h"

#include <functional>

namespace engine {

class SequenceCore;

// A handle to a sequence: tweens, pauses and callbacks on one timeline, played as one tween.
//
//     Sequence s = Tweens::Sequence();
//     s.Append(Tweens::DoScale(t, 1.2f, 0.1f))
//         .Append(Tweens::DoScale(t, 1.0f, 0.1f))
//         .Join(Tweens::DoFade(*label, 0, 0.1f))
//         .AppendCallback([this] { OnPopped(); });
//
// Built right after it is made, before its first frame: once it played (or was put in another
// sequence) it takes no more parts. A tween added to it belongs to it from then on: its
// handle stays active while the sequence lives but takes no commands, and its delay counts
// as part of its place on the timeline. Everything a Tween handle does works on a sequence as
// a whole; a Sequence converts to a Tween for keeping in the same field.
class Sequence : public Tween {
public:
    Sequence() = default;
    explicit Sequence(TweenId id) : Tween(id) {}

    // ---- building
    // Adds a tween at the end of the timeline.
    Sequence& Append(Tween tween);
    // Adds a tween starting with the one appended or inserted last.
    Sequence& Join(Tween tween);
    // Adds a tween at `seconds` from the start (the timeline grows if needed).
    Sequence& Insert(float seconds, Tween tween);
    // A pause at the end of the timeline.
    Sequence& AppendInterval(float seconds);
    // A pause at the start: everything already placed moves later.
    Sequence& PrependInterval(float seconds);
    // A callback at the end of the timeline / at `seconds` from the start.
    Sequence& AppendCallback(std::function<void()> callback);
    Sequence& InsertCallback(float seconds, std::function<void()> callback);

    // ---- the Tween settings, returning the sequence for chaining
    Sequence& SetEase(Ease ease) { return Chain(Tween::SetEase(ease)); }
    Sequence& SetDelay(float seconds) { return Chain(Tween::SetDelay(seconds)); }
    Sequence& SetUpdate(TweenTime time) { return Chain(Tween::SetUpdate(time)); }
    Sequence& SetLoops(int count, LoopType type = LoopType::Restart) { return Chain(Tween::SetLoops(count, type)); }
    Sequence& SetTarget(const Object& target) { return Chain(Tween::SetTarget(target)); }
    Sequence& OnComplete(std::function<void()> callback) { return Chain(Tween::OnComplete(std::move(callback))); }
    Sequence& OnUpdate(std::function<void()> callback) { return Chain(Tween::OnUpdate(std::move(callback))); }
    Sequence& OnKill(std::function<void()> callback) { return Chain(Tween::OnKill(std::move(callback))); }
    Sequence& Pause() { return Chain(Tween::Pause()); }
    Sequence& Play() { return Chain(Tween::Play()); }

private:
    Sequence& Chain(Tween&) { return *this; }
    // The record when it can still take parts (with a warning when it cannot).
    SequenceCore* Buildable() const;
};

}  // namespace engine
