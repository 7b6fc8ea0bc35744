#include "engine/audio/AudioAssets.h"

#include "engine/audio/AudioClip.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#define STB_VORBIS_HEADER_ONLY
#include <stb/stb_vorbis.h>

namespace engine {

namespace {

std::uint32_t ReadU32(const std::vector<char>& d, std::size_t at) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(d[at])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(d[at + 1])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(d[at + 2])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(d[at + 3])) << 24;
}
std::uint16_t ReadU16(const std::vector<char>& d, std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(d[at]) | static_cast<unsigned char>(d[at + 1]) << 8);
}

// RIFF WAVE with 16-bit PCM samples (plain or extensible format header).
std::shared_ptr<AudioClip> LoadWav(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw AssetError("cannot open sound " + file);
    const std::vector<char> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (data.size() < 12 || std::string_view(data.data(), 4) != "RIFF" || std::string_view(data.data() + 8, 4) != "WAVE") {
        throw AssetError(file + ": not a WAV file");
    }
    int channels = 0, rate = 0, bits = 0;
    std::vector<std::int16_t> samples;
    bool haveFormat = false, haveData = false;
    for (std::size_t at = 12; at + 8 <= data.size();) {
        const std::string_view id(data.data() + at, 4);
        const std::uint32_t size = ReadU32(data, at + 4);
        const std::size_t body = at + 8;
        if (body + size > data.size()) throw AssetError(file + ": truncated chunk");
        if (id == "fmt " && size >= 16) {
            const std::uint16_t format = ReadU16(data, body);
            channels = ReadU16(data, body + 2);
            rate = static_cast<int>(ReadU32(data, body + 4));
            bits = ReadU16(data, body + 14);
            if (format != 1 && format != 0xFFFE) throw AssetError(file + ": only PCM sound is supported");
            haveFormat = true;
        } else if (id == "data") {
            if (!haveFormat || bits != 16) throw AssetError(file + ": only 16-bit PCM sound is supported");
            samples.resize(size / 2);
            for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<std::int16_t>(ReadU16(data, body + i * 2));
            haveData = true;
        }
        at = body + size + (size & 1u);
    }
    if (!haveData || channels < 1 || rate < 1) throw AssetError(file + ": no sound data");
    return std::make_shared<AudioClip>(std::move(samples), channels, rate);
}

std::shared_ptr<AudioClip> LoadOgg(const std::string& file) {
    int channels = 0, rate = 0;
    short* output = nullptr;
    const int frames = stb_vorbis_decode_filename(file.c_str(), &channels, &rate, &output);
    if (frames < 0 || !output) throw AssetError(file + ": not a readable Ogg Vorbis file");
    std::vector<std::int16_t> samples(output, output + static_cast<std::size_t>(frames) * static_cast<std::size_t>(channels));
    std::free(output);
    return std::make_shared<AudioClip>(std::move(samples), channels, rate);
}

}  // namespace

void RegisterAudioAssetLoaders() {
    Assets::RegisterLoader(AudioClip::StaticAssetTypeName(), [](const std::string& path) -> std::shared_ptr<Asset> {
        const std::string wav = Assets::FilePath(path, ".wav");
        std::error_code ec;
        if (std::filesystem::exists(wav, ec)) return LoadWav(wav);
        const std::string ogg = Assets::FilePath(path, ".ogg");
        if (std::filesystem::exists(ogg, ec)) return LoadOgg(ogg);
        throw AssetError("sound not found: " + wav + " or " + ogg);
    });
}

}  // namespace engine
