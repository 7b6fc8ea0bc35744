/*
 * Turns sound files into AudioClip objects holding interleaved 16-bit samples, and registers that
 * loader together with the AudioSource component. The registered loader picks a file by extension
 * and hands it to LoadWav or LoadOgg, which both read it whole into memory first. LoadWav walks
 * the chunks itself, while LoadOgg leaves decoding to stb_vorbis. Files that cannot be used end in
 * an AssetError that names them.
 */
#include "engine/audio/AudioAssets.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/ComponentTypes.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#define STB_VORBIS_HEADER_ONLY
#include <stb/stb_vorbis.h>

namespace engine {

namespace {

constexpr std::uint16_t WaveFormatPcm = 1;
constexpr std::uint16_t WaveFormatExtensible = 0xFFFE;

// Little-endian, whatever the host's byte order. Each byte passes through unsigned char, since a
// plain char of 0x80 or more could be negative and spread ones over the higher bits. Bytes 44 AC
// 00 00 give 0xAC44, which is 44100. The caller must make sure that four bytes exist at this
// offset.
std::uint32_t ReadU32(const std::vector<char>& d, std::size_t at) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(d[at])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(d[at + 1])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(d[at + 2])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(d[at + 3])) << 24;
}
std::uint16_t ReadU16(const std::vector<char>& d, std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(d[at]) | static_cast<unsigned char>(d[at + 1]) << 8);
}

std::vector<char> ReadWholeFile(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw AssetError("cannot open sound " + file);
    return std::vector<char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// RIFF WAVE with 16-bit PCM samples (plain or extensible format header).
std::shared_ptr<AudioClip> LoadWav(const std::string& file) {
    const std::vector<char> data = ReadWholeFile(file);
    if (data.size() < 12 || std::string_view(data.data(), 4) != "RIFF" || std::string_view(data.data() + 8, 4) != "WAVE") {
        throw AssetError(file + ": not a WAV file (no RIFF WAVE header)");
    }
    int channels = 0, rate = 0;
    std::vector<std::int16_t> samples;
    bool haveFormat = false, haveData = false;
    // Each chunk is a four-byte id, a four-byte size and a body. The condition guarantees a full
    // header, so fewer than eight trailing bytes are ignored. Chunks with other ids are skipped.
    for (std::size_t at = 12; at + 8 <= data.size();) {
        const std::string_view id(data.data() + at, 4);
        const std::uint32_t size = ReadU32(data, at + 4);
        const std::size_t body = at + 8;
        // The body starts at or before the end of the data, so this subtraction cannot wrap,
        // whereas adding a huge size to the offset might on a 32-bit build.
        if (size > data.size() - body) {
            throw AssetError(file + ": truncated WAV file (chunk '" + std::string(id) + "' runs past the end)");
        }
        if (id == "fmt ") {
            // Sixteen bytes cover the fields read below, the last being the bit depth at offsets
            // 14 and 15. The sub-format sits at 24 and 25, hence the separate test for 26.
            if (size < 16) throw AssetError(file + ": malformed WAV format chunk");
            std::uint16_t format = ReadU16(data, body);
            channels = ReadU16(data, body + 2);
            rate = static_cast<int>(ReadU32(data, body + 4));
            const int bits = ReadU16(data, body + 14);
            // The extensible header names the real format in the first two bytes of its
            // sub-format identifier.
            if (format == WaveFormatExtensible && size >= 26) format = ReadU16(data, body + 24);
            if (format != WaveFormatPcm) {
                throw AssetError(file + ": unsupported WAV sample format " + std::to_string(format) +
                                 "; only 16-bit PCM is supported");
            }
            if (bits != 16) {
                throw AssetError(file + ": " + std::to_string(bits) + "-bit WAV samples; only 16-bit PCM is supported");
            }
            // A stored rate above the range of int turns negative in the cast and is refused here
            // too.
            if (channels < 1 || rate < 1) throw AssetError(file + ": WAV format chunk names no channels or no rate");
            haveFormat = true;
        } else if (id == "data") {
            // The channel count from the format chunk is needed to split the data into frames.
            if (!haveFormat) throw AssetError(file + ": WAV sound data before its format chunk");
            const std::size_t frameBytes = 2 * static_cast<std::size_t>(channels);
            // Dividing first drops an incomplete last frame: 10 bytes of stereo hold two whole
            // frames of 4 bytes, so 4 samples are kept and 2 bytes ignored.
            samples.resize(size / frameBytes * static_cast<std::size_t>(channels));
            for (std::size_t i = 0; i < samples.size(); ++i) {
                samples[i] = static_cast<std::int16_t>(ReadU16(data, body + i * 2));
            }
            haveData = true;
        }
        // RIFF pads odd-sized chunks with one byte that the size leaves out. A 5-byte body
        // starting at 20 is followed by the next header at 26.
        at = body + size + (size & 1u);
    }
    if (!haveFormat) throw AssetError(file + ": WAV file without a format chunk");
    if (!haveData) throw AssetError(file + ": WAV file without sound data");
    return std::make_shared<AudioClip>(std::move(samples), channels, rate);
}

const char* VorbisErrorText(int error) {
    switch (error) {
        case VORBIS_outofmem: return "out of memory";
        case VORBIS_unexpected_eof: return "truncated";
        case VORBIS_missing_capture_pattern:
        case VORBIS_invalid_first_page: return "not an Ogg stream";
        case VORBIS_bad_packet_type:
        case VORBIS_invalid_setup:
        case VORBIS_invalid_stream: return "not a Vorbis stream or a damaged one";
        case VORBIS_feature_not_supported: return "uses a Vorbis feature that is not supported";
        case VORBIS_too_many_channels: return "too many channels";
        default: return "damaged";
    }
}

std::shared_ptr<AudioClip> LoadOgg(const std::string& file) {
    // The decoder reads straight from this buffer, so it must outlive the stb_vorbis handle.
    const std::vector<char> data = ReadWholeFile(file);
    int error = 0;
    stb_vorbis* vorbis = stb_vorbis_open_memory(reinterpret_cast<const unsigned char*>(data.data()),
                                                static_cast<int>(data.size()), &error, nullptr);
    if (!vorbis) throw AssetError(file + ": not a readable Ogg Vorbis file (" + VorbisErrorText(error) + ")");
    const stb_vorbis_info info = stb_vorbis_get_info(vorbis);
    const int channels = info.channels;
    const int rate = static_cast<int>(info.sample_rate);
    std::vector<std::int16_t> samples;
    // The length is known up front for complete files; a damaged last page reads as 0 and
    // the decoder then simply grows the list.
    samples.reserve(static_cast<std::size_t>(stb_vorbis_stream_length_in_samples(vorbis)) *
                    static_cast<std::size_t>(channels));
    constexpr int ChunkFrames = 4096;
    std::vector<short> chunk(static_cast<std::size_t>(ChunkFrames * channels));
    for (;;) {
        // The length passed in counts shorts over all channels, but the result counts frames per
        // channel. For stereo, a buffer of 8192 shorts yields at most 4096 frames, and the insert
        // below multiplies by the channels again. Zero means the stream has ended.
        const int frames = stb_vorbis_get_samples_short_interleaved(vorbis, channels, chunk.data(),
                                                                    static_cast<int>(chunk.size()));
        if (frames <= 0) break;
        samples.insert(samples.end(), chunk.begin(), chunk.begin() + frames * channels);
    }
    // Closed before the check below, so that its throw does not leave the decoder open.
    stb_vorbis_close(vorbis);
    if (channels < 1 || rate < 1 || samples.empty()) throw AssetError(file + ": Ogg Vorbis file without sound data");
    return std::make_shared<AudioClip>(std::move(samples), channels, rate);
}

}  // namespace

void RegisterAudioAssetLoaders() {
    ComponentTypes::Register<AudioSource>();
    Assets::RegisterLoader(AudioClip::StaticAssetTypeName(), [](const std::string& path) -> std::shared_ptr<Asset> {
        const std::string wav = Assets::FilePath(path, ".wav");
        std::error_code ec;
        // The .wav file wins when both exist. With an error code passed in, a failed lookup counts
        // as absent instead of throwing a filesystem error.
        if (std::filesystem::exists(wav, ec)) return LoadWav(wav);
        const std::string ogg = Assets::FilePath(path, ".ogg");
        if (std::filesystem::exists(ogg, ec)) return LoadOgg(ogg);
        throw AssetError("sound not found: " + wav + " or " + ogg);
    });
}

}  // namespace engine
