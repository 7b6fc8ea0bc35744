#pragma once

#include "engine/host/IPageOpener.h"

#include <string>
#include <vector>

namespace engine {

// Opens pages with the desktop's page opener program (xdg-open unless told otherwise). The
// program is started directly with its arguments, never through a shell, with standard
// output sent to standard error (standard output belongs to --dump-state). Headless runs
// open nothing.
class SystemPageOpener : public IPageOpener {
public:
    // `program` is looked up on PATH unless it contains a '/'.
    explicit SystemPageOpener(std::string program = "xdg-open");
    ~SystemPageOpener() override;

    // Starts the opener on `path` without waiting for it; false (with a log line) when headless,
    // when the program is not found or cannot be started.
    bool Open(const std::string& path) override;

    // Openers started and not yet seen to finish.
    std::size_t RunningCount();

private:
    // Collects openers that have finished, without waiting for the others.
    void Reap();

    std::string _program;
    std::vector<int> _children;  // process ids
};

}  // namespace engine
