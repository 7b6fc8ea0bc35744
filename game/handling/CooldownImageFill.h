#pragma once

#include "engine/ui/Image.h"

namespace game {

// The cooldown dial of a hold button: a filled image that grows from empty to full while the
// cooldown runs, stays full for one frame when it ends, and is empty after that. The one frame
// at full shows the player the moment the button is ready again even when the cooldown ends
// between two frames at a fill just short of full.
class CooldownImageFill {
public:
    // One frame: `running` tells whether the cooldown runs now, `progress` (0 to 1) how far.
    // Nothing without an image.
    void Step(engine::Image* image, bool running, float progress);
    // Empties the image and forgets the last frames, as for a button that starts afresh.
    void Reset(engine::Image* image);

private:
    bool _wasCooldownActive = false;
    bool _resetNextFrame = false;
};

}  // namespace game
