#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

// The frame times of the run: how long each frame's work took in real time, from the start of
// its input phase to the end of its presentation (the wait for the next frame not counted).
// The app records every frame; the figures are read at exit (--frame-stats, the state dump)
// and by the on-screen counter.
class FrameStats {
public:
    struct Summary {
        std::int64_t frames = 0;
        double medianMs = 0;
        double p95Ms = 0;     // 95 % of frames took at most this long (nearest rank)
        double worstMs = 0;
    };

    // Engine side: one frame's work took `seconds`.
    static void Record(double seconds);
    // Forgets the run so far.
    static void Reset();

    static Summary Summarize();
    // The last frame's time in milliseconds (0 before the first).
    static double LastMs();
    // "frames 300, median 12.41 ms, 95th percentile 15.02 ms, worst 40.11 ms".
    static std::string Describe(const Summary& summary);

    // Frames kept without growing the record (an hour at 30 frames a second); beyond, it grows.
    static constexpr std::size_t ReservedFrames = 30 * 60 * 60;
};

}  // namespace engine
