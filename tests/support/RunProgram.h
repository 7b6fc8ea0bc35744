#pragma once

#include "tests/support/TempDir.h"

#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>

namespace engine::testing {

struct ProgramResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Runs a program of build/bin with a shell command line of arguments and collects its exit
// code, standard output and standard error.
inline ProgramResult RunProgram(const std::string& program, const std::string& arguments,
                                const std::string& environment = "") {
    TempDir scratch;
    const std::string command = environment + " " + std::string(LEAFYARD_TEST_BIN_DIR) + "/" + program + " " + arguments +
                                " >" + scratch.File("out") + " 2>" + scratch.File("err");
    const int status = std::system(command.c_str());
    ProgramResult result;
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    const auto slurp = [](const std::string& file) {
        std::ifstream in(file);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    };
    result.out = slurp(scratch.File("out"));
    result.err = slurp(scratch.File("err"));
    return result;
}

}  // namespace engine::testing
