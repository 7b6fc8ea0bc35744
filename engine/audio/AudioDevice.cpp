// The sound output on OpenAL Soft.
//
// Trade-offs:
// - One shared pool of voices instead of a few per source. The game keeps dozens of sources
//   around (pooled effect objects, footsteps, the rake, the coin jar) but only a handful sound
//   at once, so a per-source pool would mostly hold idle AL sources. A fixed pool made at
//   Open also keeps every play free of allocation and of AL object creation.
// - Stealing the oldest voice when all are busy: the oldest sound is the one most nearly
//   over, and cutting it is the least noticeable. Looping sounds are spared while any
//   non-looping sound can go, since a lost loop would never come back by itself.
// - No per-frame step. A voice that ended is found idle by asking AL for its state when a
//   voice is needed, so nothing has to poll the pool every frame.
// - Clip samples go to AL buffers on first play (one upload per clip and device session).
//   The clip remembers its buffer, so a play looks nothing up; the session number makes
//   buffers of an earlier Open read as stale.
// - ALSOFT_DRIVERS=null counts as "no device": the null back end mixes into nothing on a
//   thread of its own, which test runs and headless runs have no use for.

#include "engine/audio/AudioDevice.h"

#include <cstdlib>
#include <filesystem>

#include "engine/audio/AudioClip.h"
#include "engine/core/Log.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

namespace {

struct Voice {
    ALuint source = 0;
    const AudioSource* owner = nullptr;  // none: free for anyone
    ALuint buffer = 0;                   // attached buffer (kept after the sound ends)
    float volumeScale = 1;
    bool main = false;     // the owner's main voice (Play), not a one-shot
    bool looping = false;
    std::uint64_t startedAt = 0;  // play counter when it started; lower is older
};

struct DeviceState {
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    // Sized once; VoiceLimit is small enough to sit in place.
    std::array<Voice, AudioDevice::VoiceLimit> voices{};
    int voiceCount = 0;
    std::vector<ALuint> buffers;  // every buffer made in this session, freed at Close
    std::uint32_t session = 0;    // counts successful opens; clip buffers of older ones are stale
    std::uint64_t playCounter = 0;
    bool open = false;
    float masterVolume = 1;
};

// Never destroyed: clips cached in other static objects may go after this file's statics at
// exit, and their destructors still ask here.
DeviceState& State() {
    static DeviceState* state = new DeviceState;
    return *state;
}

bool Audible() { return State().context != nullptr; }

float Clamp01(float v) { return std::isnan(v) ? 1.0f : std::clamp(v, 0.0f, 1.0f); }

// True when OpenAL Soft is told to use its null back end and nothing else.
// On a machine without a sound card or sound server, opening the device makes the sound
// libraries print a page of errors before failing. When nothing can play, say so in one line
// instead. A driver list chosen by the user (ALSOFT_DRIVERS) is always tried.
bool NoSoundOutputVisible() {
#ifdef __linux__
    const char* drivers = std::getenv("ALSOFT_DRIVERS");
    if (drivers && *drivers) return false;
    if (const char* pulse = std::getenv("PULSE_SERVER"); pulse && *pulse) return false;
    std::error_code ec;
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime) {
        const std::filesystem::path dir(runtime);
        if (std::filesystem::exists(dir / "pulse" / "native", ec) || std::filesystem::exists(dir / "pipewire-0", ec)) {
            return false;
        }
    }
    for (const auto& entry : std::filesystem::directory_iterator("/dev/snd", ec)) {
        if (entry.path().filename().string().rfind("pcmC", 0) == 0) return false;
    }
    return true;
#else
    return false;
#endif
}

bool DriversSayNull() {
    const char* value = std::getenv("ALSOFT_DRIVERS");
    if (!value) return false;
    std::string_view v(value);
    while (!v.empty() && (v.front() == ' ' || v.front() == '\t')) v.remove_prefix(1);
    while (!v.empty() && (v.back() == ' ' || v.back() == '\t')) v.remove_suffix(1);
    return v == "null";
}

bool IsSounding(const Voice& v) {
    ALint state = AL_STOPPED;
    alGetSourcei(v.source, AL_SOURCE_STATE, &state);
    return state == AL_PLAYING || state == AL_PAUSED;
}

// An idle voice, else the oldest non-looping one, else the oldest of all.
Voice& TakeVoice() {
    DeviceState& s = State();
    Voice* oldestOnce = nullptr;
    Voice* oldest = nullptr;
    for (int i = 0; i < s.voiceCount; ++i) {
        Voice& v = s.voices[static_cast<std::size_t>(i)];
        if (!IsSounding(v)) return v;
        if (!oldest || v.startedAt < oldest->startedAt) oldest = &v;
        if (!v.looping && (!oldestOnce || v.startedAt < oldestOnce->startedAt)) oldestOnce = &v;
    }
    return oldestOnce ? *oldestOnce : *oldest;
}

// The clip's AL buffer for this session, uploaded now when it has none; 0 when it cannot play.
ALuint BufferFor(const AudioClip& clip, std::uint32_t& name, std::uint32_t& session, bool& failed) {
    DeviceState& s = State();
    if (session == s.session) return failed ? 0 : name;
    session = s.session;
    name = 0;
    failed = true;
    const std::vector<std::int16_t>& samples = clip.Samples();
    if (clip.FrameCount() == 0) return 0;

    const int channels = clip.Channels();
    ALenum format = AL_FORMAT_MONO16;
    const std::int16_t* data = samples.data();
    std::size_t count = samples.size();
    std::vector<std::int16_t> mixed;  // made only for clips of more than two channels
    if (channels == 2) {
        format = AL_FORMAT_STEREO16;
        count = clip.FrameCount() * 2;
    } else if (channels > 2) {
        // Surround clips are rare enough to fold down to mono once at upload.
        mixed.resize(clip.FrameCount());
        for (std::size_t f = 0; f < mixed.size(); ++f) {
            int sum = 0;
            for (int c = 0; c < channels; ++c) sum += samples[f * static_cast<std::size_t>(channels) + static_cast<std::size_t>(c)];
            mixed[f] = static_cast<std::int16_t>(sum / channels);
        }
        data = mixed.data();
        count = mixed.size();
    }

    alGetError();
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    if (alGetError() == AL_NO_ERROR) {
        alBufferData(buffer, format, data, static_cast<ALsizei>(count * sizeof(std::int16_t)), clip.SampleRate());
        if (alGetError() == AL_NO_ERROR) {
            s.buffers.push_back(buffer);
            name = buffer;
            failed = false;
            return buffer;
        }
        alDeleteBuffers(1, &buffer);
    }
    const std::string label = clip.Path().empty() ? std::string("a sound made in code") : "sound " + clip.Path();
    Log::Warning("The sound device refused " + label + "; it stays silent");
    return 0;
}

}  // namespace

bool AudioDevice::Open(AudioOutput output) {
    DeviceState& s = State();
    if (s.open) return Audible();
    s.open = true;
    if (output == AudioOutput::Silent) {
        Log::Info("Sound off: running silent");
        return false;
    }
    if (DriversSayNull()) {
        Log::Info("No sound device (ALSOFT_DRIVERS=null): running silent");
        return false;
    }
    if (NoSoundOutputVisible()) {
        Log::Info("No sound device (no sound server or card found): running silent");
        return false;
    }
    ALCdevice* device = alcOpenDevice(nullptr);
    if (!device) {
        Log::Info("No sound device: running silent");
        return false;
    }
    ALCcontext* context = alcCreateContext(device, nullptr);
    if (!context || alcMakeContextCurrent(context) != ALC_TRUE) {
        if (context) alcDestroyContext(context);
        alcCloseDevice(device);
        Log::Info("No sound device (it refused to start): running silent");
        return false;
    }
    s.device = device;
    s.context = context;
    ++s.session;

    // 2D sound: no distance model, every voice sits on the listener.
    alDistanceModel(AL_NONE);
    alListenerf(AL_GAIN, s.masterVolume);
    s.voiceCount = 0;
    for (Voice& v : s.voices) {
        alGetError();
        ALuint source = 0;
        alGenSources(1, &source);
        if (alGetError() != AL_NO_ERROR) break;
        alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
        alSource3f(source, AL_POSITION, 0, 0, 0);
        alSourcef(source, AL_ROLLOFF_FACTOR, 0);
        v = Voice{};
        v.source = source;
        ++s.voiceCount;
    }
    if (s.voiceCount == 0) {
        Close();
        s.open = true;  // still open, only silent
        Log::Info("No sound device (it gave no voices): running silent");
        return false;
    }
    if (s.voiceCount < VoiceLimit) {
        Log::Warning("The sound device gave " + std::to_string(s.voiceCount) + " of " + std::to_string(VoiceLimit) +
                     " voices");
    }
    return true;
}

void AudioDevice::Close() {
    DeviceState& s = State();
    if (s.context) {
        for (int i = 0; i < s.voiceCount; ++i) {
            Voice& v = s.voices[static_cast<std::size_t>(i)];
            alSourceStop(v.source);
            alSourcei(v.source, AL_BUFFER, 0);
            alDeleteSources(1, &v.source);
            v = Voice{};
        }
        if (!s.buffers.empty()) alDeleteBuffers(static_cast<ALsizei>(s.buffers.size()), s.buffers.data());
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(s.context);
        alcCloseDevice(s.device);
    }
    s.buffers.clear();
    s.voiceCount = 0;
    s.context = nullptr;
    s.device = nullptr;
    s.open = false;
}

bool AudioDevice::IsOpen() { return State().open; }

bool AudioDevice::IsSilent() { return !Audible(); }

void AudioDevice::SetMasterVolume(float volume) {
    State().masterVolume = Clamp01(volume);
    if (Audible()) alListenerf(AL_GAIN, State().masterVolume);
}

float AudioDevice::MasterVolume() { return State().masterVolume; }

int AudioDevice::PlayingVoiceCount() {
    DeviceState& s = State();
    int playing = 0;
    for (int i = 0; i < s.voiceCount; ++i) playing += IsSounding(s.voices[static_cast<std::size_t>(i)]) ? 1 : 0;
    return playing;
}

void AudioDevice::StartVoice(const AudioSource& owner, const AudioClip& clip, VoiceRole role, Looping looping,
                             float pitch, float gain, float volumeScale) {
    if (!Audible()) return;
    DeviceState& s = State();
    const ALuint buffer = BufferFor(clip, clip._buffer.name, clip._buffer.session, clip._buffer.failed);
    if (buffer == 0) return;

    Voice* voice = nullptr;
    if (role == VoiceRole::Main) {
        for (int i = 0; i < s.voiceCount && !voice; ++i) {
            Voice& v = s.voices[static_cast<std::size_t>(i)];
            if (v.owner == &owner && v.main) voice = &v;
        }
    }
    if (!voice) voice = &TakeVoice();

    Voice& v = *voice;
    alSourceStop(v.source);
    alSourcei(v.source, AL_BUFFER, static_cast<ALint>(buffer));
    alSourcei(v.source, AL_LOOPING, looping == Looping::Yes ? AL_TRUE : AL_FALSE);
    alSourcef(v.source, AL_PITCH, pitch);
    alSourcef(v.source, AL_GAIN, Clamp01(gain * volumeScale));
    alSourcePlay(v.source);
    v.owner = &owner;
    v.buffer = buffer;
    v.volumeScale = volumeScale;
    v.main = role == VoiceRole::Main;
    v.looping = looping == Looping::Yes;
    v.startedAt = ++s.playCounter;
}

void AudioDevice::StopVoices(const AudioSource& owner) {
    if (!Audible()) return;
    DeviceState& s = State();
    for (int i = 0; i < s.voiceCount; ++i) {
        Voice& v = s.voices[static_cast<std::size_t>(i)];
        if (v.owner != &owner) continue;
        alSourceStop(v.source);
        v.owner = nullptr;
        v.main = false;
        v.looping = false;
    }
}

bool AudioDevice::IsPlaying(const AudioSource& owner) {
    if (!Audible()) return false;
    DeviceState& s = State();
    for (int i = 0; i < s.voiceCount; ++i) {
        const Voice& v = s.voices[static_cast<std::size_t>(i)];
        if (v.owner == &owner && IsSounding(v)) return true;
    }
    return false;
}

void AudioDevice::UpdateVoices(const AudioSource& owner, float pitch, float gain) {
    if (!Audible()) return;
    DeviceState& s = State();
    for (int i = 0; i < s.voiceCount; ++i) {
        const Voice& v = s.voices[static_cast<std::size_t>(i)];
        if (v.owner != &owner) continue;
        alSourcef(v.source, AL_PITCH, pitch);
        alSourcef(v.source, AL_GAIN, Clamp01(gain * v.volumeScale));
    }
}

void AudioDevice::ReleaseClip(const AudioClip& clip) {
    DeviceState& s = State();
    AudioClip::DeviceBuffer& b = clip._buffer;
    const bool current = Audible() && b.session == s.session && b.name != 0;
    const ALuint name = b.name;
    b.name = 0;
    b.session = 0;
    b.failed = false;
    if (!current) return;
    // AL keeps a buffer that any voice still holds, playing or not: let go of it everywhere.
    for (int i = 0; i < s.voiceCount; ++i) {
        Voice& v = s.voices[static_cast<std::size_t>(i)];
        if (v.buffer != name) continue;
        alSourceStop(v.source);
        alSourcei(v.source, AL_BUFFER, 0);
        v.buffer = 0;
        v.owner = nullptr;
        v.main = false;
        v.looping = false;
    }
    alDeleteBuffers(1, &name);
    auto it = std::find(s.buffers.begin(), s.buffers.end(), name);
    if (it != s.buffers.end()) {
        *it = s.buffers.back();
        s.buffers.pop_back();
    }
}

}  // namespace engine
