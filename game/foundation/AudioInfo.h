#pragma once

#include "engine/audio/AudioClip.h"
#include "engine/core/Asset.h"
#include "engine/core/FieldVisitor.h"
#include "game/foundation/GameEnums.h"

namespace game {

// One row of the sound table: the clip played for a sound effect.
struct AudioInfo {
    AudioType audioType = AudioType::LeafGrab;
    engine::AssetRef<engine::AudioClip> clip;

    // Describes every field for loading and copying.
    void VisitFields(engine::FieldVisitor& v);

    friend bool operator==(const AudioInfo&, const AudioInfo&) = default;
};

}  // namespace game
