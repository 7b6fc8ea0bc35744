#pragma once

#include <cstdint>

namespace engine {

class AudioClip;
class AudioSource;

// Where sound goes when the device opens: the default sound output, or nowhere (headless
// runs, which must not touch the sound hardware at all).
enum class AudioOutput { Device, Silent };

// The one sound output of the program. The app opens it once at start and closes it at exit;
// until then, after it, and whenever no sound device exists, the engine runs silent: every
// audio call still works and nothing is heard. All sounds are 2D (no positions, no distance
// falloff). Main thread only.
//
// Sounds play on voices taken from one shared pool of VoiceLimit voices, made when the
// device opens. A new sound takes an idle voice; when all are busy it takes the voice that
// started longest ago, preferring sounds that do not loop, and that sound is cut off.
class AudioDevice {
public:
    // Voices made when the device opens; every sound of every source shares them.
    static constexpr int VoiceLimit = 32;

    // Opens the default sound device, or runs silent (AudioOutput::Silent, no device, or the
    // environment saying ALSOFT_DRIVERS=null), saying so in one log line. True when sound is
    // audible. While open, a second call changes nothing and returns the same answer.
    static bool Open(AudioOutput output = AudioOutput::Device);
    // Stops every sound and lets the device go. Clips upload again on their next play after
    // a new Open.
    static void Close();
    // Open was called and Close was not.
    static bool IsOpen();
    // Nothing can be heard: never opened, closed, or opened without a device.
    static bool IsSilent();

    // Loudness of everything, 0..1 (clamped). Kept across Close and Open.
    static void SetMasterVolume(float volume);
    static float MasterVolume();
    // Voices playing right now (0 while silent).
    static int PlayingVoiceCount();

private:
    friend class AudioSource;
    friend class AudioClip;

    // A source's main voice plays its own clip (Play restarts it); one-shots come on top.
    enum class VoiceRole { Main, OneShot };
    enum class Looping { No, Yes };

    // Starts `clip` for `owner`; `gain` is the owner's volume and `volumeScale` multiplies it.
    static void StartVoice(const AudioSource& owner, const AudioClip& clip, VoiceRole role, Looping looping,
                           float pitch, float gain, float volumeScale);
    // Stops every sound of `owner` and forgets it (called before an owner goes away).
    static void StopVoices(const AudioSource& owner);
    static bool IsPlaying(const AudioSource& owner);
    // Applies a changed pitch or volume to the sounds `owner` is playing.
    static void UpdateVoices(const AudioSource& owner, float pitch, float gain);
    // Frees the device copy of a clip's samples, stopping the sounds that use it.
    static void ReleaseClip(const AudioClip& clip);
};

}  // namespace engine
