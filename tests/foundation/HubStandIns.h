#pragma once

// The hub only names the player record and the scene tool; their owning subsystems are not
// linked into this test program, so it carries small definitions of its own to raise the
// channels that take them.

namespace game {

class PlayerInfo {
public:
    int marker = 0;
};

class SceneTool {
public:
    int marker = 0;
};

}  // namespace game
