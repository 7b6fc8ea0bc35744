/*
 * Keeps decoded samples with their channel count and rate, and has AudioDevice release the clip
 * before its samples are replaced or destroyed.
 */
#include "engine/audio/AudioClip.h"

#include "engine/audio/AudioDevice.h"

namespace engine {

// Channels and rate are raised to at least 1, so Length never divides by zero.
AudioClip::AudioClip(std::vector<std::int16_t> samples, int channels, int sampleRate)
    : _samples(std::move(samples)), _channels(channels < 1 ? 1 : channels), _sampleRate(sampleRate < 1 ? 1 : sampleRate) {}

AudioClip::~AudioClip() { AudioDevice::ReleaseClip(*this); }

AudioClip& AudioClip::operator=(const AudioClip& other) {
    if (this == &other) return *this;
    AudioDevice::ReleaseClip(*this);
    Asset::operator=(other);
    _samples = other._samples;
    _channels = other._channels;
    _sampleRate = other._sampleRate;
    return *this;
}

float AudioClip::Length() const {
    return static_cast<float>(FrameCount()) / static_cast<float>(_sampleRate);
}

}  // namespace engine
