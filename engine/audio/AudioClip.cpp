#include "engine/audio/AudioClip.h"

namespace engine {

AudioClip::AudioClip(std::vector<std::int16_t> samples, int channels, int sampleRate)
    : _samples(std::move(samples)), _channels(channels < 1 ? 1 : channels), _sampleRate(sampleRate < 1 ? 1 : sampleRate) {}

float AudioClip::Length() const {
    return static_cast<float>(_samples.size() / static_cast<std::size_t>(_channels)) / static_cast<float>(_sampleRate);
}

}  // namespace engine
