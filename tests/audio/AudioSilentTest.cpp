// The engine without sound: no device, or the device never opened. Every call must work, say
// nothing more than the one line at open, and leave nothing playing.

#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "tests/audio/AudioTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>

namespace {

using engine::AudioDevice;
using engine::AudioOutput;
using engine::AudioSource;
using engine::Log;
using engine::LogLevel;

class AudioSilentTest : public ::testing::Test {
protected:
    AudioSilentTest() {
        Log::SetEcho(false);
        Log::Clear();
        // The test environment says so already; a run of the program by hand may not.
        setenv("ALSOFT_DRIVERS", "null", 1);
    }
    ~AudioSilentTest() override {
        AudioDevice::Close();
        AudioDevice::SetMasterVolume(1);  // it outlives the device
    }

    // Calls everything a game would on one source and a second, inactive one.
    void UseEverything() {
        engine::GameObject* object = world.CreateGameObject("speaker");
        auto* source = object->AddComponent<AudioSource>();
        auto tone = audiotest::ToneClip(440, 0.2f);
        source->SetClip(tone);
        source->loop = true;
        source->Play();
        source->PlayOneShot(*tone, 0.5f);
        source->PlayOneShot(engine::AssetRef<engine::AudioClip>());
        source->SetPitch(1.7f);
        source->SetVolume(0.3f);
        EXPECT_FALSE(source->IsPlaying());
        source->Stop();
        AudioDevice::SetMasterVolume(0.5f);
        EXPECT_EQ(AudioDevice::PlayingVoiceCount(), 0);
        object->SetActive(false);
        object->SetActive(true);
        tone.reset();  // the clip goes while the source still names it
        world.Destroy(*object);
        world.RunFrame(1.0f / 30);
    }

    engine::World world;
};

TEST_F(AudioSilentTest, WithoutADeviceOpeningSaysSoOnceAndEveryCallIsHarmless) {
    EXPECT_FALSE(AudioDevice::Open());
    EXPECT_TRUE(AudioDevice::IsOpen());
    EXPECT_TRUE(AudioDevice::IsSilent());
    EXPECT_FALSE(AudioDevice::Open());  // a second open changes nothing and says nothing
    UseEverything();

    ASSERT_EQ(Log::Lines().size(), 1u);
    EXPECT_EQ(Log::Lines()[0].level, LogLevel::Info);
    EXPECT_NE(Log::Lines()[0].text.find("No sound device"), std::string::npos);
    EXPECT_NE(Log::Lines()[0].text.find("running silent"), std::string::npos);
}

TEST_F(AudioSilentTest, AskingForSilenceSaysSoOnceWithoutTouchingTheDevice) {
    EXPECT_FALSE(AudioDevice::Open(AudioOutput::Silent));
    EXPECT_TRUE(AudioDevice::IsSilent());
    UseEverything();
    ASSERT_EQ(Log::Lines().size(), 1u);
    EXPECT_NE(Log::Lines()[0].text.find("running silent"), std::string::npos);
}

TEST_F(AudioSilentTest, BeforeTheDeviceOpensEveryCallIsHarmlessAndSaysNothing) {
    EXPECT_FALSE(AudioDevice::IsOpen());
    EXPECT_TRUE(AudioDevice::IsSilent());
    UseEverything();
    EXPECT_TRUE(Log::Lines().empty());
}

TEST_F(AudioSilentTest, PlayingAnInactiveSourceIsRefusedNamingTheObject) {
    engine::GameObject* object = world.CreateGameObject("hidden speaker");
    auto* source = object->AddComponent<AudioSource>();
    auto tone = audiotest::ToneClip(440, 0.2f);
    source->SetClip(tone);
    object->SetActive(false);

    source->Play();
    source->PlayOneShot(*tone);
    EXPECT_EQ(Log::Count(LogLevel::Warning), 2u);
    EXPECT_TRUE(Log::Contains(LogLevel::Warning, "'hidden speaker'"));
}

TEST_F(AudioSilentTest, InstancingCopiesEverySetting) {
    // Pooled sound objects are copies of one template; each copy must carry its settings.
    engine::GameObject* original = world.CreateGameObject("effect");
    auto* source = original->AddComponent<AudioSource>();
    auto tone = audiotest::ToneClip(440, 0.2f);
    source->SetClip(tone);
    source->pitch = 1.25f;
    source->volume = 0.4f;
    source->playOnAwake = true;
    source->loop = true;

    auto* copy = engine::Instantiate(*source);
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy, source);
    EXPECT_EQ(copy->clip.Get(), tone.get());
    EXPECT_FLOAT_EQ(copy->pitch, 1.25f);
    EXPECT_FLOAT_EQ(copy->volume, 0.4f);
    EXPECT_TRUE(copy->playOnAwake);
    EXPECT_TRUE(copy->loop);
}

struct ClampCase {
    float given;
    float pitch;
    float volume;
};

class AudioClampTest : public AudioSilentTest, public ::testing::WithParamInterface<ClampCase> {};

TEST_P(AudioClampTest, PitchAndVolumeAreKeptInRange) {
    // Pitch within [0.01, 3], volume within [0, 1]; not a number counts as 1 for both.
    engine::GameObject* object = world.CreateGameObject("speaker");
    auto* source = object->AddComponent<AudioSource>();
    source->SetPitch(GetParam().given);
    source->SetVolume(GetParam().given);
    EXPECT_FLOAT_EQ(source->pitch, GetParam().pitch);
    EXPECT_FLOAT_EQ(source->volume, GetParam().volume);
    EXPECT_FLOAT_EQ(AudioSource::ClampPitch(GetParam().given), GetParam().pitch);
    EXPECT_FLOAT_EQ(AudioSource::ClampVolume(GetParam().given), GetParam().volume);
}

INSTANTIATE_TEST_SUITE_P(Ranges, AudioClampTest,
                         ::testing::Values(ClampCase{0.5f, 0.5f, 0.5f}, ClampCase{1.5f, 1.5f, 1.0f},
                                           ClampCase{0.0f, 0.01f, 0.0f}, ClampCase{-2.0f, 0.01f, 0.0f},
                                           ClampCase{10.0f, 3.0f, 1.0f},
                                           ClampCase{std::numeric_limits<float>::quiet_NaN(), 1.0f, 1.0f}));

}  // namespace
