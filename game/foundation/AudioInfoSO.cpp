#include "game/foundation/AudioInfoSO.h"

namespace game {

void AudioInfoSO::VisitFields(engine::FieldVisitor& v) { engine::Visit(v, "audioInfos", audioInfos); }

}  // namespace game
