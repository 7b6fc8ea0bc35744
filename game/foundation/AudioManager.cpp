#include "game/foundation/AudioManager.h"

#include "engine/core/EnumInfo.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/StringFormat.h"
#include "engine/core/World.h"

#include <algorithm>

// A table that lists a sound twice keeps its first row: the rows are authored top-down, the
// first is the one a reader of the table sees first, and a warning points at the stray row
// instead of letting the later one silently win.

namespace game {

namespace {
engine::Ref<AudioManager> g_instance;
}  // namespace

AudioManager* AudioManager::Instance() { return g_instance.Get(); }

void AudioManager::VisitFields(engine::FieldVisitor& v) {
    engine::Visit(v, "poolTransform", poolTransform);
    engine::Visit(v, "audioEffectPrefab", audioEffectPrefab);
    engine::Visit(v, "poolSize", poolSize);
    engine::Visit(v, "_audioInfoSo", _audioInfoSo);
    if (v.IsReading()) poolSize = std::max(poolSize, 0);
}

void AudioManager::OnCreate() {
    g_instance = this;
    audioList.clear();
    if (_audioInfoSo) audioList = _audioInfoSo->audioInfos;
    Initialized();
}

void AudioManager::Initialized() {
    audioEffectPool.clear();
    audioClips.Clear();
    for (const AudioInfo& row : audioList) {
        if (!audioClips.TryAdd(row.audioType, row.clip)) {
            engine::Log::Warning(engine::Format("AudioManager: the sound table lists {0} more than once; the first row is used",
                                                {engine::EnumName(row.audioType)}));
        }
    }
    for (std::int32_t i = 0; i < poolSize; ++i) {
        AudioEffect* effect = CreateEffect();
        if (!effect) break;
        effect->GetGameObject().SetActive(false);
        audioEffectPool.emplace_back(effect);
    }
}

AudioEffect* AudioManager::CreateEffect() {
    const AudioEffect* prefab = audioEffectPrefab.Get();
    if (!prefab) {
        engine::Log::Error("AudioManager has no audioEffectPrefab to make sound players from");
        return nullptr;
    }
    return engine::Instantiate(*prefab, poolTransform.Get());
}

bool AudioManager::GetAudioClip(AudioType audioType, engine::AssetRef<engine::AudioClip>& clip) const {
    const engine::AssetRef<engine::AudioClip>* stored = audioClips.Find(audioType);
    if (!stored || !*stored) {
        clip = nullptr;
        return false;
    }
    clip = *stored;
    return true;
}

bool AudioManager::GetEffect(AudioType audioType, AudioEffect*& audioEffect, engine::AssetRef<engine::AudioClip>& clip) {
    audioEffect = nullptr;
    if (!GetAudioClip(audioType, clip)) {
        engine::Log::Error(engine::Format("{0} 没有被添加", {engine::EnumName(audioType)}));
        return false;
    }
    // A pooled player destroyed with its scene reads as none and is skipped.
    while (!audioEffectPool.empty() && !audioEffect) {
        audioEffect = audioEffectPool.front().Get();
        audioEffectPool.pop_front();
    }
    if (audioEffect) {
        audioEffect->GetGameObject().SetActive(true);
    } else {
        // Every player is busy: a new one joins the pool when it finishes.
        audioEffect = CreateEffect();
    }
    return audioEffect != nullptr;
}

void AudioManager::PlayOnShot(AudioType audioType) {
    AudioEffect* effect = nullptr;
    engine::AssetRef<engine::AudioClip> clip;
    if (GetEffect(audioType, effect, clip)) {
        effect->PlayOnShot(clip);
    } else {
        engine::Log::Error(engine::Format("Audio effect not found: {0}", {engine::EnumName(audioType)}));
    }
}

void AudioManager::PlayOnShotRandom(AudioType audioType) {
    AudioEffect* effect = nullptr;
    engine::AssetRef<engine::AudioClip> clip;
    if (GetEffect(audioType, effect, clip)) {
        effect->PlayOnShotRandom(clip);
    } else {
        engine::Log::Error(engine::Format("Audio effect not found: {0}", {engine::EnumName(audioType)}));
    }
}

void AudioManager::EnqueuePool(AudioEffect& audioEffect) {
    audioEffect.GetGameObject().SetActive(false);
    audioEffectPool.emplace_back(&audioEffect);
}

}  // namespace game
