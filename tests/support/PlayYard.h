#pragma once

// The real program played from an input script in the yard, as the scripted-play tests run it:
// headless, in its own data folder, with the repository's assets, the state dump read back.

#include "engine/json/Json.h"
#include "engine/json/JsonValue.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempDir.h"

#include <string>

namespace engine::testing {

struct PlayResult {
    JsonValue dump;   // null when the program printed none
    std::string err;  // its log
    int exitCode = -1;
};

// Writes `script` into `data` and plays it in "MainScene" on the save in `data`.
inline PlayResult Play(const TempDir& data, const std::string& script) {
    data.WriteFile("play.txt", script);
    const auto r = RunProgram("leafyard", "--headless --scene MainScene --dump-state --data-dir " + data.Path() +
                                              " --input-script " + data.File("play.txt"),
                              "LEAFYARD_ASSETS=" LEAFYARD_TEST_ASSET_DIR);
    PlayResult run;
    run.exitCode = r.exitCode;
    run.err = r.err;
    if (!r.out.empty()) run.dump = Json::Parse(r.out);
    return run;
}

}  // namespace engine::testing
