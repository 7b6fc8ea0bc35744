#pragma once

namespace engine {

// Which clock drives a tween: game time (stands still while the time scale is 0) or real time
// (menus and pause screens that animate while the game is paused).
enum class TweenTime { Scaled, Unscaled };

// How a looping tween starts its next cycle: from the start values again, or by playing
// backwards to them.
enum class LoopType { Restart, Yoyo };

// Stop leaves the values where they are and skips OnComplete; Complete jumps to the end
// values and calls OnComplete first.
enum class KillMode { Stop, Complete };

// Rotations to Euler angles: Fast turns each axis the shorter way round; FastBeyond360 takes
// the angles as given, so 360 more than the start is a full turn.
enum class RotateMode { Fast, FastBeyond360 };

// Whether a duration or elapsed time counts every loop or only the current one.
enum class CountLoops { Yes, No };

// Completing a sequence by hand jumps over its inner callbacks (those of its nested tweens
// and the ones inserted with AppendCallback / InsertCallback) unless asked to fire them.
enum class InnerCallbacks { Skip, Fire };

}  // namespace engine
