#include "engine/tween/SequenceCore.h"

#include <algorithm>

// Children are kept sorted by start time and visited in the order of travel: forwards
// from the first, backwards from the last. So when one frame carries the playhead over two
// tweens of the same value, the later one wins going forwards and reads its start values
// after the earlier one has finished, and the earlier one wins going backwards.
//
// A child is moved only when its own position changes, so tweens the playhead has left behind
// are not touched again until it comes back: a sequence whose first tween's object was
// destroyed after that tween ended plays on. A callback fires when the playhead passes over it
// in either direction (at the start of the travel it is left out, at the end it is counted),
// so each pass fires it once and a restart loop fires it again.

namespace engine {

void SequenceCore::Place(Entry entry) {
    auto it = std::upper_bound(_entries.begin(), _entries.end(), entry.at,
                               [](float at, const Entry& e) { return at < e.at; });
    _length = std::max(_length, entry.at + entry.span);
    _entries.insert(it, std::move(entry));
    _duration = _length;
}

void SequenceCore::Append(TweenCore& child) { Insert(_length, child); }

void SequenceCore::Join(TweenCore& child) {
    const float at = _lastInsert;
    Insert(at, child);
}

void SequenceCore::Insert(float at, TweenCore& child) {
    at = std::max(at, 0.0f);
    _lastInsert = at;
    Entry e;
    e.at = at;
    e.span = child.Span();
    e.tween = &child;
    Place(std::move(e));
}

void SequenceCore::AppendInterval(float seconds) {
    _lastInsert = _length;
    _length += std::max(seconds, 0.0f);
    _duration = _length;
}

void SequenceCore::PrependInterval(float seconds) {
    seconds = std::max(seconds, 0.0f);
    for (Entry& e : _entries) e.at += seconds;
    _lastInsert += seconds;
    _length += seconds;
    _duration = _length;
}

void SequenceCore::InsertCallback(float at, std::function<void()> callback) {
    Entry e;
    e.at = std::max(at, 0.0f);
    e.callback = std::move(callback);
    Place(std::move(e));
}

float SequenceCore::CycleStart(int cycle) const {
    return _loopType == LoopType::Yoyo && cycle % 2 == 1 ? _duration : 0.0f;
}

float SequenceCore::CycleEnd(int cycle) const {
    return _loopType == LoopType::Yoyo && cycle % 2 == 1 ? 0.0f : _duration;
}

bool SequenceCore::ApplyCycle(int cycle, float timeFraction, InnerCallbacks callbacks) {
    const Ease curve = _ease == Ease::Unset ? Ease::Linear : _ease;
    const float eased = std::clamp(Evaluate(curve, timeFraction), 0.0f, 1.0f);
    const float to = eased * _duration;
    // Finish each cycle left behind before entering the next, so its callbacks fire and a
    // restart puts the start values back.
    while (_cycle != cycle) {
        if (cycle > _cycle) {
            if (!Move(CycleEnd(_cycle), callbacks)) return false;
            ++_cycle;
            if (_loopType == LoopType::Restart && !Move(-1, InnerCallbacks::Skip)) return false;
        } else {
            if (!Move(CycleStart(_cycle), callbacks)) return false;
            --_cycle;
            if (_loopType == LoopType::Restart && !Move(_duration, InnerCallbacks::Skip)) return false;
        }
    }
    return Move(to, callbacks);
}

bool SequenceCore::RewindToStart() {
    const bool alive = Move(-1, InnerCallbacks::Skip);
    _cycle = 0;
    return alive;
}

bool SequenceCore::Move(float to, InnerCallbacks callbacks) {
    const float from = _head;
    if (to == from) return true;
    _head = to;
    const auto visit = [&](Entry& e) {
        if (!e.tween) {
            const bool passed = to > from ? (from < e.at && e.at <= to) : (to <= e.at && e.at < from);
            if (passed && callbacks == InnerCallbacks::Fire) Call(e.callback);
            return Alive();
        }
        const float local = to < e.at ? -1.0f : std::min(to - e.at, e.span);
        if (local == e.tween->Position()) return true;
        return e.tween->Goto(local, callbacks);
    };
    // Index loops: a callback may add tweens elsewhere, never entries here (the sequence has
    // started, so it is closed for building).
    if (to > from) {
        for (std::size_t i = 0; i < _entries.size(); ++i) {
            if (!visit(_entries[i])) return false;
        }
    } else {
        for (std::size_t i = _entries.size(); i-- > 0;) {
            if (!visit(_entries[i])) return false;
        }
    }
    return true;
}

}  // namespace engine
