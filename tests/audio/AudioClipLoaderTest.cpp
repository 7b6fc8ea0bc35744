// Loading sound files: the WAV and Ogg Vorbis readers, their refusals, and the sounds the game
// ships with.

#include "engine/audio/AudioAssets.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Asset.h"
#include "engine/core/ComponentTypes.h"
#include "engine/core/Log.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using engine::AudioClip;
using engine::Assets;

// ---- WAV bytes made by hand

void PutU16(std::string& out, std::uint32_t v) {
    // Low byte first, the order RIFF files use: 22050 is 0x5622 and goes out as 22 56. The masks
    // drop anything above 16 bits, which PutU32 relies on.
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>(v >> 8 & 0xFF);
}
void PutU32(std::string& out, std::uint32_t v) {
    PutU16(out, v & 0xFFFF);
    PutU16(out, v >> 16);
}
// The declared size is separate from the body so that a test can write a chunk that claims more
// than it holds.
std::string Chunk(const std::string& id, const std::string& body, std::uint32_t declaredSize) {
    std::string out = id;
    PutU32(out, declaredSize);
    out += body;
    // The pad byte keeps the next chunk on an even offset and is not counted in the declared size:
    // "abc" declares 3 but takes 4 + 4 + 3 + 1 = 12 bytes.
    if (body.size() % 2) out += '\0';
    return out;
}
std::string Chunk(const std::string& id, const std::string& body) {
    return Chunk(id, body, static_cast<std::uint32_t>(body.size()));
}

// The cases below fill this by position, so the order of the fields matters. Left at its defaults,
// as in FormatChunk({}), it describes plain 16-bit mono PCM.
struct WavFormat {
    std::uint16_t tag = 1;  // 1 PCM, 3 float, 0xFFFE extensible
    std::uint16_t subFormat = 1;  // the extensible header's real format
    std::uint16_t channels = 1;
    std::uint32_t rate = 22050;
    std::uint16_t bits = 16;
};

std::string FormatChunk(const WavFormat& f) {
    std::string body;
    PutU16(body, f.tag);
    PutU16(body, f.channels);
    PutU32(body, f.rate);
    // Bytes per second, then bytes per frame: 16-bit stereo at 22050 Hz gives 88200 and 4.
    PutU32(body, f.rate * f.channels * f.bits / 8);
    PutU16(body, static_cast<std::uint16_t>(f.channels * f.bits / 8));
    PutU16(body, f.bits);
    // The extension is 2 + 4 + 2 + 14 = 22 bytes, matching the size written first. With it the
    // body is 40 bytes long instead of 16.
    if (f.tag == 0xFFFE) {
        PutU16(body, 22);  // extension size
        PutU16(body, f.bits);
        PutU32(body, f.channels == 1 ? 0x4 : 0x3);  // channel mask
        PutU16(body, f.subFormat);
        // The explicit length is needed because the literal starts with a zero byte; without it
        // the string would come out empty.
        body += std::string("\x00\x00\x00\x00\x10\x00\x80\x00\x00\xAA\x00\x38\x9B\x71", 14);
    }
    return Chunk("fmt ", body);
}

std::string Samples(const std::vector<std::int16_t>& samples) {
    std::string body;
    for (std::int16_t s : samples) PutU16(body, static_cast<std::uint16_t>(s));
    return body;
}

std::string Riff(const std::string& chunks) {
    std::string out = "RIFF";
    // The RIFF size covers "WAVE" and the chunks, but not the 8 bytes of "RIFF" and the size field
    // itself.
    PutU32(out, static_cast<std::uint32_t>(4 + chunks.size()));
    return out + "WAVE" + chunks;
}

// The asset root and cache are static state shared by the whole test program. Each test starts
// with an empty cache and its own folder as root, so "sounds/bad" from one case cannot answer for
// the next, and the destructor puts the usual test root back.
class AudioLoaderTest : public ::testing::Test {
protected:
    AudioLoaderTest() {
        engine::Log::SetEcho(false);
        engine::Log::Clear();
        engine::RegisterAudioAssetLoaders();
        Assets::ClearCache();
        Assets::SetRoot(dir.Path());
    }
    ~AudioLoaderTest() override {
        Assets::ClearCache();
        Assets::SetRoot(LEAFYARD_TEST_ASSET_DIR);
    }

    // As a member it exists before the constructor body takes its path, and is removed only after
    // the destructor body has moved the root away.
    engine::testing::TempDir dir;
};

// ---- accepted files

struct GoodWavCase {
    const char* name;
    WavFormat format;
    bool extraOddChunk;  // a chunk of odd size (with its pad byte) before the data
};

class GoodWavTest : public AudioLoaderTest, public ::testing::WithParamInterface<GoodWavCase> {};

TEST_P(GoodWavTest, SixteenBitPcmLoadsWithItsSamplesAndLength) {
    // 441 stereo frames at 22050 Hz: 441 / 22050 = 0.02 s.
    const GoodWavCase& c = GetParam();
    // Counts single values, not frames: stereo needs 882 of them, left and right interleaved.
    std::vector<std::int16_t> samples(441 * c.format.channels);
    // A ramp in steps of 37 from -10000, so negative and positive samples are both covered. The
    // subtraction wraps because i is unsigned, but narrowing to 16 bits brings back the intended
    // value, -10000 for i = 0.
    for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<std::int16_t>(i * 37 % 20000 - 10000);
    std::string chunks = FormatChunk(c.format);
    // Three bytes plus padding: a reader that skipped only the declared 3 would look for "data"
    // one byte too early.
    if (c.extraOddChunk) chunks += Chunk("LIST", "abc");
    chunks += Chunk("data", Samples(samples));
    dir.WriteFile("sounds/good.wav", Riff(chunks));

    std::string error;
    auto clip = Assets::TryLoad<AudioClip>("sounds/good", &error);
    ASSERT_TRUE(clip) << error;
    EXPECT_EQ(clip->Channels(), c.format.channels);
    EXPECT_EQ(clip->SampleRate(), 22050);
    EXPECT_EQ(clip->FrameCount(), 441u);
    EXPECT_FLOAT_EQ(clip->Length(), 0.02f);
    EXPECT_EQ(clip->Samples(), samples);
    EXPECT_EQ(clip->Path(), "sounds/good");
}

// The case names become part of the test names, so they must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Headers, GoodWavTest,
    ::testing::Values(GoodWavCase{"PlainStereo", WavFormat{1, 1, 2, 22050, 16}, false},
                      GoodWavCase{"ExtensibleStereo", WavFormat{0xFFFE, 1, 2, 22050, 16}, false},
                      GoodWavCase{"PlainMonoWithOddChunk", WavFormat{1, 1, 1, 22050, 16}, true}),
    [](const auto& param) { return param.param.name; });

// ---- refused files

struct BadFileCase {
    const char* name;
    // The stem must be "bad", since the test loads "sounds/bad"; the extension decides which
    // reader gets the bytes.
    const char* file;  // under sounds/
    std::string bytes;
    const char* reason;  // a fragment of the error
};

class BadSoundTest : public AudioLoaderTest, public ::testing::WithParamInterface<BadFileCase> {};

TEST_P(BadSoundTest, IsRefusedNamingTheFileAndWhy) {
    const BadFileCase& c = GetParam();
    dir.WriteFile(std::string("sounds/") + c.file, c.bytes);
    std::string error;
    EXPECT_FALSE(Assets::TryLoad<AudioClip>("sounds/bad", &error));
    // The error must hold the full path with its extension, although the load was asked for
    // without one.
    EXPECT_NE(error.find(dir.File(std::string("sounds/") + c.file)), std::string::npos) << error;
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
}

const std::string kSomeSamples = Samples({1, 2, 3, 4, 5, 6, 7, 8});

// TruncatedData declares 4000 bytes but holds 16. ExtensibleFloat hides format 3 behind tag
// 0xFFFE, so the reader has to check the sub-format too. NoFormat puts the samples where the
// format should come first.
INSTANTIATE_TEST_SUITE_P(
    Malformed, BadSoundTest,
    ::testing::Values(
        BadFileCase{"NotRiff", "bad.wav", "this is plain text, not a sound", "not a WAV file"},
        BadFileCase{"TooShortForAHeader", "bad.wav", "RIFF", "not a WAV file"},
        BadFileCase{"RiffButNotWave", "bad.wav", "RIFF\x10\0\0\0AVI LIST\0\0\0\0", "not a WAV file"},
        BadFileCase{"TruncatedData", "bad.wav", Riff(FormatChunk({}) + Chunk("data", kSomeSamples, 4000)), "truncated"},
        BadFileCase{"EightBit", "bad.wav",
                    Riff(FormatChunk(WavFormat{1, 1, 1, 22050, 8}) + Chunk("data", kSomeSamples)), "8-bit"},
        BadFileCase{"Float", "bad.wav",
                    Riff(FormatChunk(WavFormat{3, 1, 1, 22050, 32}) + Chunk("data", kSomeSamples)),
                    "only 16-bit PCM"},
        BadFileCase{"ExtensibleFloat", "bad.wav",
                    Riff(FormatChunk(WavFormat{0xFFFE, 3, 1, 22050, 32}) + Chunk("data", kSomeSamples)),
                    "only 16-bit PCM"},
        BadFileCase{"NoData", "bad.wav", Riff(FormatChunk({})), "without sound data"},
        BadFileCase{"NoFormat", "bad.wav", Riff(Chunk("data", kSomeSamples)), "before its format"},
        BadFileCase{"OggNotVorbis", "bad.ogg", std::string("OggS\0\x02", 6) + std::string(60, 'x'),
                    "not a readable Ogg Vorbis file"},
        BadFileCase{"OggEmpty", "bad.ogg", "", "not a readable Ogg Vorbis file"}),
    [](const auto& param) { return param.param.name; });

TEST_F(AudioLoaderTest, AMissingSoundNamesBothFilesLookedFor) {
    std::string error;
    EXPECT_FALSE(Assets::TryLoad<AudioClip>("sounds/nothing", &error));
    EXPECT_NE(error.find(dir.File("sounds/nothing.wav")), std::string::npos) << error;
    EXPECT_NE(error.find(dir.File("sounds/nothing.ogg")), std::string::npos) << error;
}

// The fixture's constructor has already called RegisterAudioAssetLoaders, so only the lookup is
// left to do here.
TEST_F(AudioLoaderTest, RegisteringTheModuleLetsScenesNameTheAudioSource) {
    EXPECT_NE(engine::ComponentTypes::Find("AudioSource"), nullptr);
}

// ---- the game's own sounds

struct ShippedSound {
    const char* path;
    float seconds;
};

class ShippedSoundTest : public ::testing::TestWithParam<ShippedSound> {
protected:
    ShippedSoundTest() {
        // Runs again before every sound, so registering repeatedly has to be harmless.
        engine::RegisterAudioAssetLoaders();
        Assets::SetRoot(LEAFYARD_TEST_ASSET_DIR);
    }
    ~ShippedSoundTest() override { Assets::ClearCache(); }
};

TEST_P(ShippedSoundTest, LoadsAtItsLengthNormalisedAndFadedAtBothEnds) {
    std::string error;
    auto clip = Assets::TryLoad<AudioClip>(GetParam().path, &error);
    ASSERT_TRUE(clip) << error;
    EXPECT_EQ(clip->Channels(), 1);
    EXPECT_EQ(clip->SampleRate(), 44100);
    // The tolerance is one frame at 44100 Hz; 0.15 s, for example, is 6615 frames.
    EXPECT_NEAR(clip->Length(), GetParam().seconds, 1.0f / 44100);

    // Peak at -3 dBFS: 32767 × 10^(-3/20) ≈ 23197; the ends faded to (almost) nothing.
    int peak = 0;
    for (std::int16_t s : clip->Samples()) peak = std::max(peak, std::abs(static_cast<int>(s)));
    // 40 steps either way is about 0.015 dB at this peak.
    EXPECT_NEAR(peak, 23197, 40);
    // 100 of 32767 is about 0.3 % of full scale, low enough that a sound starts and ends without a
    // click.
    EXPECT_LT(std::abs(clip->Samples().front()), 100);
    EXPECT_LT(std::abs(clip->Samples().back()), 100);
}

INSTANTIATE_TEST_SUITE_P(GameSounds, ShippedSoundTest,
                         ::testing::Values(ShippedSound{"sounds/leaf_grab", 0.15f}, ShippedSound{"sounds/footstep_1", 0.12f},
                                           ShippedSound{"sounds/footstep_2", 0.12f}, ShippedSound{"sounds/footstep_3", 0.12f},
                                           ShippedSound{"sounds/footstep_4", 0.12f},
                                           ShippedSound{"sounds/rake_scrape", 0.5f}, ShippedSound{"sounds/coin", 0.35f},
                                           ShippedSound{"sounds/button_click", 0.05f}),
                         [](const auto& param) {
                             // Test names may not contain a slash, so "sounds/leaf_grab" becomes
                             // "leaf_grab". The 7 fits only paths that start with "sounds/".
                             std::string name = std::string(param.param.path).substr(7);  // after "sounds/"
                             return name;
                         });

}  // namespace
