/*
 * Turns the component's clip, pitch, volume and loop fields into AudioDevice calls, with the
 * source itself as the owner of its voices. No playback state is kept here: the device finds a
 * source's voices by comparing addresses, so stopping, updating and querying depend on that
 * address. Fields can be written directly, so they are clamped again whenever they are handed
 * over.
 */
#include "engine/audio/AudioSource.h"

#include "engine/audio/AudioDevice.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace engine {

void AudioSource::VisitFields(FieldVisitor& v) {
    Visit(v, "clip", clip);
    Visit(v, "pitch", pitch);
    Visit(v, "volume", volume);
    Visit(v, "playOnAwake", playOnAwake);
    Visit(v, "loop", loop);
}

void AudioSource::OnEnable() {
    if (playOnAwake && clip) Play();
}

void AudioSource::OnDisable() { AudioDevice::StopVoices(*this); }

// A source destroyed without OnDisable (never created, or a world torn down mid-hook) must not
// leave its address on a voice.
AudioSource::~AudioSource() { AudioDevice::StopVoices(*this); }

// NaN fails both comparisons in std::clamp and would come out unchanged, so it is caught first.
float AudioSource::ClampPitch(float value) { return std::isnan(value) ? 1.0f : std::clamp(value, MinPitch, MaxPitch); }

float AudioSource::ClampVolume(float value) { return std::isnan(value) ? 1.0f : std::clamp(value, 0.0f, 1.0f); }

bool AudioSource::CanPlay(const char* what) const {
    if (IsActiveAndEnabled()) return true;
    Log::Warning(std::string("AudioSource on '") + GetGameObject().GetName() + "': " + what +
                 " refused, the source is not active");
    return false;
}

void AudioSource::Play() {
    if (!CanPlay("Play")) return;
    // An empty clip gives no warning and leaves an earlier sound running.
    if (!clip) return;
    AudioDevice::StartVoice(*this, *clip, AudioDevice::VoiceRole::Main,
                            loop ? AudioDevice::Looping::Yes : AudioDevice::Looping::No, ClampPitch(pitch),
                            ClampVolume(volume), 1.0f);
}

void AudioSource::Stop() { AudioDevice::StopVoices(*this); }

bool AudioSource::IsPlaying() const { return AudioDevice::IsPlaying(*this); }

void AudioSource::PlayOneShot(const AudioClip& sound, float volumeScale) {
    if (!CanPlay("PlayOneShot")) return;
    // The scale is clamped on its own, so it can only lower the volume: 0.5 with scale 2 stays
    // 0.5.
    AudioDevice::StartVoice(*this, sound, AudioDevice::VoiceRole::OneShot, AudioDevice::Looping::No,
                            ClampPitch(pitch), ClampVolume(volume), ClampVolume(volumeScale));
}

void AudioSource::PlayOneShot(const AssetRef<AudioClip>& sound, float volumeScale) {
    if (sound) PlayOneShot(*sound, volumeScale);
}

void AudioSource::SetPitch(float newPitch) {
    pitch = ClampPitch(newPitch);
    AudioDevice::UpdateVoices(*this, pitch, ClampVolume(volume));
}

void AudioSource::SetVolume(float newVolume) {
    volume = ClampVolume(newVolume);
    // The device reapplies each voice's own scale, so a one-shot started at 0.5 drops to 0.4 when
    // volume becomes 0.8.
    AudioDevice::UpdateVoices(*this, ClampPitch(pitch), volume);
}

}  // namespace engine
