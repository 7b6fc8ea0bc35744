/*
 * Passes a row's sound type, then its clip, to the visitor.
 */
#include "game/foundation/AudioInfo.h"

namespace game {

void AudioInfo::VisitFields(engine::FieldVisitor& v) {
    engine::Visit(v, "audioType", audioType);
    engine::Visit(v, "clip", clip);
}

}  // namespace game
