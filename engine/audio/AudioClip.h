#pragma once

#include "engine/core/Asset.h"

#include <cstdint>
#include <vector>

namespace engine {

// A sound decoded into 16-bit samples, loaded from a WAV or Ogg Vorbis file under assets/.
// The samples never change after construction; the sound device uploads them on first play
// and keeps that copy until the clip or the device goes away.
class AudioClip final : public Asset {
    ENGINE_ASSET(AudioClip)

public:
    AudioClip() = default;
    AudioClip(std::vector<std::int16_t> samples, int channels, int sampleRate);
    ~AudioClip() override;
    AudioClip(const AudioClip&) = default;
    // Drops this clip's device copy first: it held the old samples.
    AudioClip& operator=(const AudioClip& other);

    // Length in seconds at pitch 1.
    float Length() const;
    int Channels() const { return _channels; }
    int SampleRate() const { return _sampleRate; }
    // Sample frames (one sample per channel each).
    std::size_t FrameCount() const { return _samples.size() / static_cast<std::size_t>(_channels); }
    // Interleaved samples.
    const std::vector<std::int16_t>& Samples() const { return _samples; }

private:
    friend class AudioDevice;

    // The device's copy of the samples. A copied clip starts without one, so two clips never
    // share (and twice free) a device buffer.
    struct DeviceBuffer {
        std::uint32_t name = 0;     // 0: not uploaded
        std::uint32_t session = 0;  // the device session it belongs to; stale after a reopen
        bool failed = false;        // the upload was refused; not retried in that session
        DeviceBuffer() = default;
        DeviceBuffer(const DeviceBuffer&) {}
        DeviceBuffer& operator=(const DeviceBuffer&) { return *this; }
    };

    std::vector<std::int16_t> _samples;
    int _channels = 1;
    int _sampleRate = 44100;
    mutable DeviceBuffer _buffer;
};

}  // namespace engine
