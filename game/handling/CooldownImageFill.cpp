/*
 * Drives the dial from two remembered flags, one frame per Step: a cooldown last seen at 0.97
 * shows 1 on the first idle frame, 0 on the next, and is then left alone.
 */
#include "game/handling/CooldownImageFill.h"

namespace game {

void CooldownImageFill::Step(engine::Image* image, bool running, float progress) {
    if (!image) return;
    if (running) {
        image->SetFillAmount(progress);
        _resetNextFrame = false;
    } else if (_wasCooldownActive) {
        image->SetFillAmount(1.0f);
        _resetNextFrame = true;
    } else if (_resetNextFrame) {
        image->SetFillAmount(0.0f);
        _resetNextFrame = false;
    }
    _wasCooldownActive = running;
}

void CooldownImageFill::Reset(engine::Image* image) {
    // The flags are cleared even without an image.
    if (image) image->SetFillAmount(0.0f);
    _wasCooldownActive = false;
    _resetNextFrame = false;
}

}  // namespace game
