/*
 * Forwards building calls from a Sequence handle to its SequenceCore, which lays the parts out in
 * time. Each call looks the record up again through Buildable and does nothing when there is none,
 * yet still returns the handle so that chaining goes on.
 */
#include "engine/tween/Sequence.h"

#include "engine/tween/SequenceCore.h"

#include <utility>

namespace engine {

SequenceCore* Sequence::Buildable() const {
    TweenCore* core = TweenManager::Find(_id);
    SequenceCore* sequence = core ? core->AsSequence() : nullptr;
    return sequence && TweenManager::CanBuild(*sequence) ? sequence : nullptr;
}

Sequence& Sequence::Append(Tween tween) {
    SequenceCore* s = Buildable();
    TweenCore* child = TweenManager::Find(tween.Id());
    // The sequence is tested first, so a closed one never adopts the child; placing it requires
    // adoption to have succeeded.
    if (s && child && TweenManager::Adopt(*s, *child)) s->Append(*child);
    return *this;
}

// After a 1 s tween and AppendInterval(0.5f), the joined tween starts at 1, alongside the pause,
// not at 1.5.
Sequence& Sequence::Join(Tween tween) {
    SequenceCore* s = Buildable();
    TweenCore* child = TweenManager::Find(tween.Id());
    if (s && child && TweenManager::Adopt(*s, *child)) s->Join(*child);
    return *this;
}

Sequence& Sequence::Insert(float seconds, Tween tween) {
    SequenceCore* s = Buildable();
    TweenCore* child = TweenManager::Find(tween.Id());
    if (s && child && TweenManager::Adopt(*s, *child)) s->Insert(seconds, *child);
    return *this;
}

Sequence& Sequence::AppendInterval(float seconds) {
    if (SequenceCore* s = Buildable()) s->AppendInterval(seconds);
    return *this;
}

Sequence& Sequence::PrependInterval(float seconds) {
    if (SequenceCore* s = Buildable()) s->PrependInterval(seconds);
    return *this;
}

Sequence& Sequence::AppendCallback(std::function<void()> callback) {
    if (SequenceCore* s = Buildable()) s->AppendCallback(std::move(callback));
    return *this;
}

// Leaves the start time used by Join unchanged; a time past the end lengthens the timeline.
Sequence& Sequence::InsertCallback(float seconds, std::function<void()> callback) {
    if (SequenceCore* s = Buildable()) s->InsertCallback(seconds, std::move(callback));
    return *this;
}

}  // namespace engine
