#pragma once

#include <string>

namespace engine {

// Shows a local page file to the player (a web browser on the desktop). Tests put a recorder
// in its place.
class IPageOpener {
public:
    virtual ~IPageOpener() = default;

    // Opens the page at `path`, an absolute file path already checked by the caller; false
    // when it could not be opened.
    virtual bool Open(const std::string& path) = 0;
};

}  // namespace engine
