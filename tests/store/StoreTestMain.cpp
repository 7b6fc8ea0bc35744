#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Several cases make errors on purpose and read them back from the log; echoing them all
    // would bury the test output. LEAFYARD_TEST_ECHO_LOG=1 shows them while debugging.
    const char* echo = std::getenv("LEAFYARD_TEST_ECHO_LOG");
    engine::Log::SetEcho(echo && echo[0] == '1');
    return RUN_ALL_TESTS();
}
