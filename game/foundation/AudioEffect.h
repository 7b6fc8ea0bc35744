#pragma once

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Asset.h"
#include "engine/core/Component.h"
#include "engine/core/FieldVisitor.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"

namespace game {

// One pooled sound player of the audio service: plays a clip once on its source and goes back
// to the service's pool when the clip has had time to finish.
class AudioEffect final : public engine::Component {
    ENGINE_COMPONENT(AudioEffect)

    // Range of the random pitch of PlayOnShotRandom, both ends possible.
    static constexpr float MinRandomPitch = 1.0f;
    static constexpr float MaxRandomPitch = 2.0f;

    // The source that plays the clips; the one on the same object when left empty.
    engine::Ref<engine::AudioSource> audioSource;

    void VisitFields(engine::FieldVisitor& v) override;
    void OnCreate() override;

    // Plays `clip` once at the source's current pitch, then returns to the pool.
    void PlayOnShot(const engine::AssetRef<engine::AudioClip>& clip);
    // Plays `clip` once at a random pitch in [MinRandomPitch, MaxRandomPitch], then returns.
    void PlayOnShotRandom(const engine::AssetRef<engine::AudioClip>& clip);
    // Waits the clip's length in game time (one frame without a clip), then goes back to the
    // service's pool, or destroys its object when there is no service.
    engine::Routine ReturnToPoolAfterPlay();
};

}  // namespace game
