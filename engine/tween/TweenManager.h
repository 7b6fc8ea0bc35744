#pragma once

#include "engine/core/Object.h"
#include "engine/tween/TweenOptions.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace engine {

class TweenCore;
class SequenceCore;

// Names a tween record: its slot and the slot's generation when the record was made. The
// generation moves on when the record dies, so an old id finds nothing.
struct TweenId {
    std::uint32_t slot = 0;
    std::uint32_t generation = 0;
    friend bool operator==(const TweenId&, const TweenId&) = default;
};

// Keeps every tween record and advances the top-level ones once per frame in the world's
// tween phase. The frame hook is added to a world with its first tween; when that world is
// destroyed, its tweens die with it without any callback.
class TweenManager {
public:
    // Takes a new record into the current world; an id that finds nothing when no world exists.
    static TweenId Add(std::unique_ptr<TweenCore> core);
    // The live record of an id, or none once it ended or was killed.
    static TweenCore* Find(TweenId id);

    // Ends a top-level tween (nested tweens follow their sequence and are left alone).
    static void Kill(TweenCore& core, KillMode mode);
    // Jumps a top-level tween to its end values, then ends it with OnComplete. Endless loops
    // end at the end of the cycle being played.
    static void Complete(TweenCore& core, InnerCallbacks inner);
    // Ends a tween whose target was destroyed: no values set, no OnComplete; OnKill runs.
    static void KillQuietly(TweenCore& root);
    // Makes `child` part of `parent`. Refused (false, with a warning) when the child already
    // played, belongs to a sequence or another world, or is the sequence itself, or when the
    // sequence already played or is itself nested.
    static bool Adopt(SequenceCore& parent, TweenCore& child);
    // Refused (with a warning) once the sequence played or was nested.
    static bool CanBuild(SequenceCore& sequence);

    // Kills every top-level tween whose target is `target`; returns how many.
    static int KillAll(const Object& target, KillMode mode);
    // Kills every top-level tween of every world; returns how many.
    static int KillAll(KillMode mode);
    // Live top-level tweens and sequences.
    static std::size_t ActiveCount();

    // Records made and not yet recycled (live ones and those waiting to be freed), for tests.
    static std::size_t RecordCount();

private:
    // Ending: Completed calls OnComplete then OnKill, Killed and Quiet OnKill, Silent nothing.
    enum class Ending { Completed, Killed, Quiet, Silent };
    // Frees are held back while any tween code is on the stack, so records stay valid under
    // callbacks that kill things.
    struct BusyScope;

    static std::uint64_t BindWorld(class World& world);
    static void Update(std::uint64_t worldTag);
    static void WorldDestroyed(std::uint64_t worldTag);
    static void Finish(TweenCore& root, Ending ending);
    static void MarkDead(TweenCore& root);
    static void BumpGenerations(TweenCore& core);
    static void Free(TweenCore& core);
    static void Collect();
};

}  // namespace engine
