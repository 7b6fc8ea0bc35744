#pragma once

#include <string>

namespace engine {

// Where the game keeps its save file: $XDG_DATA_HOME/leafyard when XDG_DATA_HOME is set to an
// absolute path, otherwise $HOME/.local/share/leafyard. The folder is made when the store opens.
std::string DefaultDataDirectory();

// The save file inside a data folder: `dataDir`/leafyard.sqlite3.
std::string PrefsFilePath(const std::string& dataDir);

}  // namespace engine
