#include "game/foundation/AudioEffect.h"

#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "game/foundation/AudioManager.h"

// The wait uses the clip's length at pitch 1 even when the pitch is raised: the effect is busy
// a little longer than the sound, which costs at most one more pooled object, and the pool
// never has to know the pitch a sound was started with.

namespace game {

void AudioEffect::VisitFields(engine::FieldVisitor& v) { engine::Visit(v, "audioSource", audioSource); }

void AudioEffect::OnCreate() {
    if (!audioSource) audioSource = GetGameObject().GetComponent<engine::AudioSource>();
}

void AudioEffect::PlayOnShot(const engine::AssetRef<engine::AudioClip>& clip) {
    if (engine::AudioSource* source = audioSource.Get()) {
        source->SetClip(clip);
        source->PlayOneShot(clip);
    }
    StartRoutine(ReturnToPoolAfterPlay());
}

void AudioEffect::PlayOnShotRandom(const engine::AssetRef<engine::AudioClip>& clip) {
    if (engine::AudioSource* source = audioSource.Get()) {
        source->SetClip(clip);
        source->SetPitch(engine::Random::Range(MinRandomPitch, MaxRandomPitch));
        source->PlayOneShot(clip);
    }
    StartRoutine(ReturnToPoolAfterPlay());
}

engine::Routine AudioEffect::ReturnToPoolAfterPlay() {
    const engine::AudioSource* source = audioSource.Get();
    if (source && source->clip) {
        co_await engine::WaitForSeconds{source->clip->Length()};
    } else {
        co_await engine::WaitForNextFrame{};
    }
    if (AudioManager* manager = AudioManager::Instance()) {
        manager->EnqueuePool(*this);
    } else {
        engine::Destroy(GetGameObject());
    }
}

}  // namespace game
