#pragma once

#include "engine/core/Asset.h"

#include <cstdint>
#include <vector>

namespace engine {

// A sound decoded into 16-bit samples, loaded from a WAV or Ogg Vorbis file under assets/.
class AudioClip final : public Asset {
    ENGINE_ASSET(AudioClip)

public:
    AudioClip() = default;
    AudioClip(std::vector<std::int16_t> samples, int channels, int sampleRate);

    // Length in seconds at pitch 1.
    float Length() const;
    int Channels() const { return _channels; }
    int SampleRate() const { return _sampleRate; }
    // Interleaved samples.
    const std::vector<std::int16_t>& Samples() const { return _samples; }

private:
    std::vector<std::int16_t> _samples;
    int _channels = 1;
    int _sampleRate = 44100;
};

}  // namespace engine
