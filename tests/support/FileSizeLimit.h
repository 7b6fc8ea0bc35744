#pragma once

#include <csignal>
#include <sys/resource.h>

namespace engine::testing {

// Caps the size of the files this process writes while it lives, so a write past the cap fails
// as a full disk does (root ignores file permissions, not RLIMIT_FSIZE). SIGXFSZ is ignored
// meanwhile, so the write returns an error instead of ending the process.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        _oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &_old);
        rlimit limited = _old;
        limited.rlim_cur = bytes;
        _applied = setrlimit(RLIMIT_FSIZE, &limited) == 0;
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &_old);
        std::signal(SIGXFSZ, _oldHandler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
    bool Applied() const { return _applied; }

private:
    rlimit _old{};
    void (*_oldHandler)(int) = nullptr;
    bool _applied = false;
};

}  // namespace engine::testing
