#pragma once

// Shared pieces of the audio tests: tone clips made in code, a sound device that writes what
// it plays into a WAV file (OpenAL Soft's wave writer back end), a reader for that file and
// measurements on what was heard.

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioDevice.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

namespace audiotest {

// A sine tone at full length from its first sample to its last (no fades), so where it starts
// and stops can be found to the sample.
inline std::shared_ptr<engine::AudioClip> ToneClip(float frequency, float seconds, int sampleRate = 22050,
                                                   float amplitude = 0.5f) {
    const auto count = static_cast<std::size_t>(std::lround(seconds * static_cast<float>(sampleRate)));
    std::vector<std::int16_t> samples(count);
    for (std::size_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / sampleRate;
        samples[i] = static_cast<std::int16_t>(std::lround(amplitude * 32767.0 * std::sin(2 * std::numbers::pi * frequency * t)));
    }
    return std::make_shared<engine::AudioClip>(std::move(samples), 1, sampleRate);
}

// What the wave writer recorded: the first channel, as -1..1.
struct Recording {
    int sampleRate = 0;
    std::vector<float> samples;

    double Seconds(std::size_t frame) const { return static_cast<double>(frame) / sampleRate; }
    std::size_t Frame(double seconds) const {
        return static_cast<std::size_t>(std::max(0.0, seconds) * sampleRate);
    }
};

// Where the recording has sound: the first and last sample louder than `threshold`.
struct Span {
    bool found = false;
    double start = 0;  // seconds into the recording
    double end = 0;
    double Length() const { return end - start; }
};

inline Span SoundingSpan(const Recording& r, float threshold = 0.02f) {
    Span span;
    for (std::size_t i = 0; i < r.samples.size(); ++i) {
        if (std::fabs(r.samples[i]) <= threshold) continue;
        if (!span.found) span.start = r.Seconds(i);
        span.found = true;
        span.end = r.Seconds(i + 1);
    }
    return span;
}

// Amplitude of the `frequency` component between two times (Goertzel: one DFT bin), so a pure
// tone of amplitude a reads as about a.
inline double ToneLevel(const Recording& r, double frequency, double from, double to) {
    const std::size_t begin = r.Frame(from);
    const std::size_t end = std::min(r.samples.size(), r.Frame(to));
    if (end <= begin) return 0;
    const double w = 2 * std::numbers::pi * frequency / r.sampleRate;
    double s1 = 0, s2 = 0;
    for (std::size_t i = begin; i < end; ++i) {
        const double s = r.samples[i] + 2 * std::cos(w) * s1 - s2;
        s2 = s1;
        s1 = s;
    }
    const double power = s1 * s1 + s2 * s2 - 2 * std::cos(w) * s1 * s2;
    return 2 * std::sqrt(std::max(0.0, power)) / static_cast<double>(end - begin);
}

namespace detail {
inline std::uint32_t U32(const std::vector<char>& d, std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(d[at + static_cast<std::size_t>(i)]);
    return v;
}
inline std::uint16_t U16(const std::vector<char>& d, std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(d[at]) | static_cast<unsigned char>(d[at + 1]) << 8);
}
}  // namespace detail

// Reads the wave writer's file: WAVE_FORMAT_EXTENSIBLE with 16-bit integer or 32-bit float
// samples. Fails the test (and returns an empty recording) when the file is not that.
inline Recording ReadRecording(const std::string& file) {
    using detail::U16;
    using detail::U32;
    Recording r;
    std::ifstream in(file, std::ios::binary);
    const std::vector<char> d((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (d.size() < 12 || std::memcmp(d.data(), "RIFF", 4) != 0 || std::memcmp(d.data() + 8, "WAVE", 4) != 0) {
        ADD_FAILURE() << file << " is not a WAV file (" << d.size() << " bytes)";
        return r;
    }
    int channels = 0, bits = 0, format = 0;
    for (std::size_t at = 12; at + 8 <= d.size();) {
        const std::string id(d.data() + at, 4);
        const std::size_t size = std::min<std::size_t>(U32(d, at + 4), d.size() - at - 8);
        const std::size_t body = at + 8;
        if (id == "fmt ") {
            format = U16(d, body);
            channels = U16(d, body + 2);
            r.sampleRate = static_cast<int>(U32(d, body + 4));
            bits = U16(d, body + 14);
            if (format == 0xFFFE && size >= 26) format = U16(d, body + 24);
        } else if (id == "data" && channels > 0) {
            const std::size_t frameBytes = static_cast<std::size_t>(channels * bits / 8);
            for (std::size_t f = 0; f + 1 <= size / frameBytes; ++f) {
                const std::size_t p = body + f * frameBytes;
                if (format == 1 && bits == 16) {
                    r.samples.push_back(static_cast<float>(static_cast<std::int16_t>(U16(d, p))) / 32768.0f);
                } else if (format == 3 && bits == 32) {
                    const std::uint32_t raw = U32(d, p);
                    float v;
                    std::memcpy(&v, &raw, sizeof v);
                    r.samples.push_back(v);
                } else {
                    ADD_FAILURE() << file << ": unexpected sample format " << format << " with " << bits << " bits";
                    return r;
                }
            }
        }
        at = body + size + (size & 1u);
    }
    if (r.sampleRate == 0) ADD_FAILURE() << file << " has no format chunk";
    return r;
}

// OpenAL Soft reads its configuration once per process, at the first device call, so the
// configuration and the output file are the same for every test of a run.
class WaveWriter {
public:
    static WaveWriter& Get() {
        static WaveWriter writer;
        return writer;
    }

    // Opens the sound device onto the wave writer (the test environment asks for the null
    // back end, so this process is told otherwise first).
    bool Open() {
        setenv("ALSOFT_CONF", _config.c_str(), 1);
        setenv("ALSOFT_DRIVERS", "wave", 1);
        return engine::AudioDevice::Open();
    }

    // Closes the device (which completes the file) and reads what it wrote.
    Recording CloseAndRead() {
        engine::AudioDevice::Close();
        return ReadRecording(_output);
    }

    const std::string& OutputFile() const { return _output; }

private:
    WaveWriter() : _config(_dir.File("alsoft.conf")), _output(_dir.File("heard.wav")) {
        // Mono 16-bit output, undithered and unlimited, so silence is exactly 0 and a tone
        // comes out at the level it went in; short periods keep start times close to the calls.
        _dir.WriteFile("alsoft.conf",
                       "[general]\n"
                       "drivers=wave\n"
                       "channels=mono\n"
                       "sample-type=int16\n"
                       "frequency=44100\n"
                       "period_size=256\n"
                       "periods=2\n"
                       "dither=false\n"
                       "output-limiter=false\n"
                       "[wave]\n"
                       "file=" + _output + "\n");
    }

    engine::testing::TempDir _dir;
    std::string _config;
    std::string _output;
};

// Sleeps at least `seconds` of real time; returns how long it really slept. On a busy machine
// that is longer, and the mixer, which runs on real time, hears the later call later: tests
// that time sounds by a sleep reckon with what it really took.
inline double Sleep(double seconds) {
    const auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::microseconds(static_cast<std::int64_t>(seconds * 1e6)));
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Waits until `done()` holds, at most `limit` seconds of real time; true when it did.
template <class F>
bool WaitFor(F done, double limit = 3.0) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(static_cast<std::int64_t>(limit * 1e6));
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        Sleep(0.005);
    }
    return true;
}

}  // namespace audiotest
