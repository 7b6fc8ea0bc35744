/*
 * Collects frame times in one list shared by the whole program and works out the median, 95th
 * percentile and worst on request. Recording is only an append; the sorting is left to Summarize.
 */
#include "engine/app/FrameStats.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace engine {

namespace {
struct Record {
    std::vector<float> ms;
    std::vector<float> scratch;
};
Record& State() {
    static Record r;
    return r;
}
}  // namespace

void FrameStats::Record(double seconds) {
    auto& ms = State().ms;
    // Reserves once, at the first frame, so that growing the list does not disturb the times being
    // measured.
    if (ms.capacity() == 0) ms.reserve(ReservedFrames);
    ms.push_back(static_cast<float>(seconds * 1000.0));
}

void FrameStats::Reset() { State().ms.clear(); }

double FrameStats::LastMs() { return State().ms.empty() ? 0.0 : State().ms.back(); }

FrameStats::Summary FrameStats::Summarize() {
    Summary s;
    auto& r = State();
    s.frames = static_cast<std::int64_t>(r.ms.size());
    if (r.ms.empty()) return s;
    // Sorts a copy, because LastMs needs the list in recording order. The copy's storage is kept
    // for the next call.
    r.scratch = r.ms;
    std::sort(r.scratch.begin(), r.scratch.end());
    const std::size_t n = r.scratch.size();
    // The median of an even count is the mean of the two middle frames.
    s.medianMs = n % 2 ? r.scratch[n / 2] : (static_cast<double>(r.scratch[n / 2 - 1]) + r.scratch[n / 2]) / 2.0;
    // Nearest rank counts from 1: for 50 frames, 0.95 * 50 = 47.5 rounds up to 48, which is index
    // 47.
    const std::size_t rank = static_cast<std::size_t>(std::ceil(0.95 * static_cast<double>(n)));
    s.p95Ms = r.scratch[std::clamp<std::size_t>(rank, 1, n) - 1];
    s.worstMs = r.scratch.back();
    return s;
}

std::string FrameStats::Describe(const Summary& s) {
    char text[160];
    std::snprintf(text, sizeof text, "frames %lld, median %.2f ms, 95th percentile %.2f ms, worst %.2f ms",
                  static_cast<long long>(s.frames), s.medianMs, s.p95Ms, s.worstMs);
    return text;
}

}  // namespace engine
