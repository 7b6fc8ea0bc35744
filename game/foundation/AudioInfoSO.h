#pragma once

#include "engine/core/Asset.h"
#include "engine/core/FieldVisitor.h"
#include "game/foundation/AudioInfo.h"

#include <vector>

namespace game {

// The sound table, referenced by the audio service.
class AudioInfoSO final : public engine::Asset {
    ENGINE_ASSET(AudioInfoSO)

public:
    std::vector<AudioInfo> audioInfos;

    void VisitFields(engine::FieldVisitor& v) override;
};

}  // namespace game
