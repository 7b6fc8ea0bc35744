#pragma once

#include "engine/audio/AudioClip.h"
#include "engine/core/Asset.h"
#include "engine/core/Component.h"
#include "engine/core/FieldVisitor.h"

namespace engine {

// Plays sounds for its object: its own clip with Play, and any number of overlapping
// one-shots with PlayOneShot. Sounds are 2D: where the object stands does not matter.
// Everything the source plays stops when it stops being active (its object or a parent
// deactivated, the component disabled or destroyed). While the sound device is silent every
// call works and nothing is heard; IsPlaying then stays false.
//
// The fields are read when a sound starts. SetPitch and SetVolume also change the sounds
// playing now (the main clip and the one-shots alike); `loop` and `clip` take effect at the
// next Play.
class AudioSource final : public Component {
    ENGINE_COMPONENT(AudioSource)

    // Pitch range: below 0.01 a sound would take minutes; above 3 short clips turn to clicks.
    static constexpr float MinPitch = 0.01f;
    static constexpr float MaxPitch = 3.0f;

    // The source's own clip, played by Play.
    AssetRef<AudioClip> clip;
    // Playback speed: 2 plays an octave higher in half the time. Clamped to
    // [MinPitch, MaxPitch] when used (not a number counts as 1).
    float pitch = 1.0f;
    // 0..1, clamped when used.
    float volume = 1.0f;
    // Plays the clip each time the source becomes active.
    bool playOnAwake = false;
    // Play repeats the clip until Stop.
    bool loop = false;

    void VisitFields(FieldVisitor& v) override;
    void OnEnable() override;
    void OnDisable() override;
    ~AudioSource() override;

    // Plays the clip from its start, cutting off an earlier Play of it (one-shots go on).
    // Refused with a warning while the source is not active.
    void Play();
    // Stops everything the source plays, one-shots included.
    void Stop();
    // True while the clip or any one-shot of this source is sounding.
    bool IsPlaying() const;
    // Plays `sound` once over whatever the source is playing, at the source's pitch and its
    // volume times `volumeScale`. Refused with a warning while the source is not active.
    void PlayOneShot(const AudioClip& sound, float volumeScale = 1.0f);
    // The same for a clip reference; an empty reference plays nothing.
    void PlayOneShot(const AssetRef<AudioClip>& sound, float volumeScale = 1.0f);

    // Sets the clip for the next Play; a sound playing now goes on.
    void SetClip(AssetRef<AudioClip> newClip) { clip = std::move(newClip); }
    // Sets the pitch (clamped) for new sounds and the sounds playing now.
    void SetPitch(float newPitch);
    // Sets the volume (clamped) for new sounds and the sounds playing now.
    void SetVolume(float newVolume);

    // A pitch as it will be used: clamped to [MinPitch, MaxPitch], not a number as 1.
    static float ClampPitch(float value);
    // A volume as it will be used: clamped to [0, 1], not a number as 1.
    static float ClampVolume(float value);

private:
    bool CanPlay(const char* what) const;
};

}  // namespace engine
