#include "game/foundation/AudioInfoSO.h"

namespace game {

// An empty row would read as a LeafGrab row without a clip.
void AudioInfoSO::VisitFields(engine::FieldVisitor& v) { engine::VisitSkippingEmpty(v, "audioInfos", audioInfos); }

}  // namespace game
