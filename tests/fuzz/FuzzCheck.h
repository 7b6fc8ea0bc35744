#pragma once

// What the readers' fuzz programs share: a failed round trip ends the run loudly (libFuzzer
// and the corpus runner both report an abort with the input that caused it).

#include <cstdio>
#include <cstdlib>

namespace fuzzing {

[[noreturn]] inline void Fail(const char* what) {
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::abort();
}

inline void Check(bool ok, const char* what) {
    if (!ok) Fail(what);
}

}  // namespace fuzzing
