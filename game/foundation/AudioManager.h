#pragma once

#include "engine/audio/AudioClip.h"
#include "engine/core/Asset.h"
#include "engine/core/Component.h"
#include "engine/core/FieldVisitor.h"
#include "engine/core/Object.h"
#include "engine/core/OrderedMap.h"
#include "engine/core/Transform.h"
#include "game/foundation/AudioEffect.h"
#include "game/foundation/AudioInfo.h"
#include "game/foundation/AudioInfoSO.h"
#include "game/foundation/GameEnums.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

namespace game {

// The scene's sound-effect service: callers name a sound by AudioType, the service finds its
// clip in the sound table and plays it on a pooled AudioEffect. The pool starts with poolSize
// players and grows by one whenever every player is busy; it never shrinks.
class AudioManager final : public engine::Component {
    ENGINE_COMPONENT(AudioManager)

    // ---- settings from the scene
    engine::Ref<engine::Transform> poolTransform;   // parent of every pooled player
    engine::Ref<AudioEffect> audioEffectPrefab;     // template of a player object
    std::int32_t poolSize = 0;                      // players made in advance, at least 0
    engine::AssetRef<AudioInfoSO> _audioInfoSo;     // the sound table

    // The service of the running scene, or none.
    static AudioManager* Instance();

    void VisitFields(engine::FieldVisitor& v) override;
    void OnCreate() override;

    // Plays the sound once at the pooled player's current pitch.
    void PlayOnShot(AudioType audioType);
    // Plays the sound once at a random pitch.
    void PlayOnShotRandom(AudioType audioType);
    // Deactivates the player's object and puts it at the back of the pool.
    void EnqueuePool(AudioEffect& audioEffect);
    // A player for the sound (from the pool, or a new one) and its clip; false, with an error
    // in the log, when the sound has no clip.
    bool GetEffect(AudioType audioType, AudioEffect*& audioEffect, engine::AssetRef<engine::AudioClip>& clip);
    // The clip stored for the sound; false when there is none (a row with an empty clip too).
    bool GetAudioClip(AudioType audioType, engine::AssetRef<engine::AudioClip>& clip) const;
    // Builds the clip lookup from the table's rows and fills the pool afresh.
    void Initialized();

    // Idle players waiting in the pool.
    std::size_t PooledEffectCount() const { return audioEffectPool.size(); }
    // Sounds the lookup knows.
    std::size_t KnownSoundCount() const { return audioClips.Size(); }

private:
    AudioEffect* CreateEffect();

    std::vector<AudioInfo> audioList;  // the table's rows, taken at creation
    engine::OrderedMap<AudioType, engine::AssetRef<engine::AudioClip>> audioClips;
    std::deque<engine::Ref<AudioEffect>> audioEffectPool;  // idle players, all inactive
};

}  // namespace game
