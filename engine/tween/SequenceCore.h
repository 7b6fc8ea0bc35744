#pragma once

#include "engine/tween/TweenCore.h"

#include <functional>
#include <vector>

namespace engine {

// The record behind a Sequence: tweens and callbacks placed on one timeline. The sequence
// owns the time of everything in it; its children never run on their own.
class SequenceCore final : public TweenCore {
public:
    SequenceCore* AsSequence() override { return this; }
    std::size_t ChildCount() const override { return _entries.size(); }
    TweenCore* Child(std::size_t index) const override { return _entries[index].tween; }

    // Building, before the sequence first plays. `child` must already be adopted.
    void Append(TweenCore& child);
    void Join(TweenCore& child);
    void Insert(float at, TweenCore& child);
    void AppendInterval(float seconds);
    void PrependInterval(float seconds);
    void InsertCallback(float at, std::function<void()> callback);
    void AppendCallback(std::function<void()> callback) { InsertCallback(_length, std::move(callback)); }

protected:
    bool ApplyCycle(int cycle, float timeFraction, InnerCallbacks callbacks) override;
    bool RewindToStart() override;

private:
    struct Entry {
        float at = 0;
        float span = 0;                  // 0 for callbacks
        TweenCore* tween = nullptr;      // none for a callback
        std::function<void()> callback;
    };

    void Place(Entry entry);
    // Moves the inner playhead to `to` (-1: before the start), applying the children on the
    // way in the order of travel and firing the callbacks passed over.
    bool Move(float to, InnerCallbacks callbacks);
    float CycleStart(int cycle) const;
    float CycleEnd(int cycle) const;

    std::vector<Entry> _entries;  // by start time; equal times keep the order they were added
    float _length = 0;            // end of the last thing on the timeline
    float _lastInsert = 0;        // where Join puts the next tween
    float _head = -1;             // inner playhead
    int _cycle = 0;               // cycle the playhead is in
};

}  // namespace engine
