// Sounds played through the real OpenAL Soft mixer into its wave writer, then measured in the
// written file: where sound starts and stops, and which tones it holds.

#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "tests/audio/AudioTestSupport.h"

#include <gtest/gtest.h>

namespace {

using audiotest::Recording;
using audiotest::Sleep;
using audiotest::SoundingSpan;
using audiotest::ToneClip;
using audiotest::ToneLevel;
using audiotest::WaitFor;
using engine::AudioDevice;
using engine::AudioSource;

class AudioPlaybackTest : public ::testing::Test {
protected:
    AudioPlaybackTest() {
        engine::Log::SetEcho(false);
        engine::Log::Clear();
    }
    void SetUp() override {
        AudioDevice::SetMasterVolume(1);
        ASSERT_TRUE(audiotest::WaveWriter::Get().Open()) << "the wave writer back end did not open";
    }
    void TearDown() override { AudioDevice::Close(); }

    AudioSource* MakeSource(const std::string& name) {
        return world.CreateGameObject(name)->AddComponent<AudioSource>();
    }
    // Waits for every voice to fall silent, then a little more so the mixer writes it out.
    Recording FinishAndRead() {
        EXPECT_TRUE(WaitFor([] { return AudioDevice::PlayingVoiceCount() == 0; }));
        Sleep(0.05);
        return audiotest::WaveWriter::Get().CloseAndRead();
    }

    engine::World world;
};

enum class PlayCall { Play, PlayOneShot };

class PitchTest : public AudioPlaybackTest, public ::testing::WithParamInterface<PlayCall> {};

TEST_P(PitchTest, PitchShortensTheSoundAndRaisesItsTone) {
    // 0.3 s of 440 Hz at pitch 1.5 lasts 0.3 / 1.5 = 0.2 s and sounds at 440 × 1.5 = 660 Hz.
    auto tone = ToneClip(440, 0.3f);
    AudioSource* source = MakeSource("speaker");
    source->SetPitch(1.5f);
    if (GetParam() == PlayCall::Play) {
        source->SetClip(tone);
        source->Play();
    } else {
        source->PlayOneShot(*tone);
    }
    EXPECT_TRUE(source->IsPlaying());

    const Recording heard = FinishAndRead();
    const audiotest::Span span = SoundingSpan(heard);
    ASSERT_TRUE(span.found) << "nothing was heard";
    EXPECT_NEAR(span.Length(), 0.2, 0.004);
    const double mid = span.start + 0.1;
    EXPECT_GT(ToneLevel(heard, 660, mid - 0.05, mid + 0.05), 0.3);
    EXPECT_LT(ToneLevel(heard, 440, mid - 0.05, mid + 0.05), 0.05);
}

INSTANTIATE_TEST_SUITE_P(BothPlayCalls, PitchTest, ::testing::Values(PlayCall::Play, PlayCall::PlayOneShot),
                         [](const auto& param) { return param.param == PlayCall::Play ? "Play" : "PlayOneShot"; });

TEST_F(AudioPlaybackTest, OverlappingOneShotsAreBothHeard) {
    // A 440 Hz one-shot, then about 0.15 s later (`gap`, as really slept) a 1000 Hz one on the
    // same source: from `gap` to 0.4 s both sound, and the whole lasts about gap + 0.4 s.
    auto low = ToneClip(440, 0.4f, 22050, 0.4f);
    auto high = ToneClip(1000, 0.4f, 22050, 0.4f);
    AudioSource* source = MakeSource("speaker");
    source->PlayOneShot(*low);
    const double gap = Sleep(0.15);
    source->PlayOneShot(*high);
    EXPECT_EQ(AudioDevice::PlayingVoiceCount(), 2);

    const Recording heard = FinishAndRead();
    const audiotest::Span span = SoundingSpan(heard);
    ASSERT_TRUE(span.found);
    EXPECT_GT(span.Length(), gap + 0.39);
    EXPECT_LT(span.Length(), gap + 0.5);
    // Alone at first: only the low tone.
    EXPECT_GT(ToneLevel(heard, 440, span.start + 0.02, span.start + 0.12), 0.3);
    EXPECT_LT(ToneLevel(heard, 1000, span.start + 0.02, span.start + 0.12), 0.02);
    if (gap > 0.3) GTEST_SKIP() << "the machine slept " << gap << " s: the two tones barely overlapped";
    // Together: both at their own level.
    EXPECT_GT(ToneLevel(heard, 440, span.start + gap + 0.04, span.start + 0.38), 0.3);
    EXPECT_GT(ToneLevel(heard, 1000, span.start + gap + 0.04, span.start + 0.38), 0.3);
}

TEST_F(AudioPlaybackTest, PlayAgainRestartsTheClipInsteadOfLayeringIt) {
    // Restarted about 0.1 s in (`gap`), a 0.3 s clip sounds for gap + 0.3 s on one voice.
    AudioSource* source = MakeSource("speaker");
    source->SetClip(ToneClip(440, 0.3f));
    source->Play();
    const double gap = Sleep(0.1);
    source->Play();
    EXPECT_EQ(AudioDevice::PlayingVoiceCount(), 1);

    const audiotest::Span span = SoundingSpan(FinishAndRead());
    EXPECT_GT(span.Length(), gap + 0.29);
    EXPECT_LT(span.Length(), gap + 0.37);
}

TEST_F(AudioPlaybackTest, SetPitchChangesTheSoundAlreadyPlaying) {
    // About 0.1 s (`gap`) at pitch 1 plays the first `gap` of the 0.3 s clip; the rest at
    // pitch 2 takes half its length: gap + (0.3 - gap) / 2, about 0.2 s instead of 0.3 s.
    AudioSource* source = MakeSource("speaker");
    source->SetClip(ToneClip(440, 0.3f));
    source->Play();
    const double gap = Sleep(0.1);
    source->SetPitch(2);
    if (gap > 0.25) GTEST_SKIP() << "the machine slept " << gap << " s: the clip was almost over";

    const audiotest::Span span = SoundingSpan(FinishAndRead());
    EXPECT_NEAR(span.Length(), gap + (0.3 - gap) / 2, 0.03);
}

struct LoopCase {
    bool loop;
    bool playingAfterClipLength;
};

class LoopTest : public AudioPlaybackTest, public ::testing::WithParamInterface<LoopCase> {};

TEST_P(LoopTest, OnlyALoopingClipOutlastsItsLength) {
    AudioSource* source = MakeSource("speaker");
    source->loop = GetParam().loop;
    source->SetClip(ToneClip(440, 0.05f));
    source->Play();
    Sleep(0.25);  // five clip lengths
    EXPECT_EQ(source->IsPlaying(), GetParam().playingAfterClipLength);
    source->Stop();
    EXPECT_FALSE(source->IsPlaying());
}

INSTANTIATE_TEST_SUITE_P(LoopOrNot, LoopTest, ::testing::Values(LoopCase{true, true}, LoopCase{false, false}),
                         [](const auto& param) { return param.param.loop ? "Looping" : "Once"; });

enum class Silencing { DeactivateObject, DeactivateParent, DisableSource, DestroyObject, Stop };

class SilencingTest : public AudioPlaybackTest, public ::testing::WithParamInterface<Silencing> {};

TEST_P(SilencingTest, SoundsStopWhenTheSourceStopsBeingActive) {
    // A 1 s clip and a one-shot, cut off 0.1 s in: about 0.1 s heard, not 1 s.
    engine::GameObject* parent = world.CreateGameObject("yard");
    engine::GameObject* object = world.CreateGameObject("speaker", &parent->GetTransform());
    auto* source = object->AddComponent<AudioSource>();
    auto tone = ToneClip(440, 1.0f);
    auto chirp = ToneClip(880, 1.0f);
    source->SetClip(tone);
    source->Play();
    source->PlayOneShot(*chirp);
    const double gap = Sleep(0.1);
    switch (GetParam()) {
        case Silencing::DeactivateObject: object->SetActive(false); break;
        case Silencing::DeactivateParent: parent->SetActive(false); break;
        case Silencing::DisableSource: source->SetEnabled(false); break;
        case Silencing::DestroyObject:
            world.Destroy(*object);
            world.FlushDestroyed();
            break;
        case Silencing::Stop: source->Stop(); break;
    }
    EXPECT_EQ(AudioDevice::PlayingVoiceCount(), 0);

    const audiotest::Span span = SoundingSpan(FinishAndRead());
    ASSERT_TRUE(span.found);
    EXPECT_LT(span.Length(), gap + 0.2);
}

INSTANTIATE_TEST_SUITE_P(EveryWay, SilencingTest,
                         ::testing::Values(Silencing::DeactivateObject, Silencing::DeactivateParent,
                                           Silencing::DisableSource, Silencing::DestroyObject, Silencing::Stop),
                         [](const auto& param) {
                             switch (param.param) {
                                 case Silencing::DeactivateObject: return "DeactivateObject";
                                 case Silencing::DeactivateParent: return "DeactivateParent";
                                 case Silencing::DisableSource: return "DisableSource";
                                 case Silencing::DestroyObject: return "DestroyObject";
                                 case Silencing::Stop: return "Stop";
                             }
                             return "";
                         });

TEST_F(AudioPlaybackTest, PlayOnAwakeStartsTheClipWhenTheSourceBecomesActive) {
    engine::GameObject* object = world.CreateGameObject("speaker");
    object->SetActive(false);
    auto* source = object->AddComponent<AudioSource>();
    source->playOnAwake = true;
    source->SetClip(ToneClip(440, 1.0f));
    EXPECT_FALSE(source->IsPlaying());
    object->SetActive(true);
    EXPECT_TRUE(source->IsPlaying());
}

struct StealCase {
    const char* name;
    bool firstLoops;
    bool firstStillPlaying;
};

class VoiceLimitTest : public AudioPlaybackTest, public ::testing::WithParamInterface<StealCase> {};

TEST_P(VoiceLimitTest, PastTheLimitTheOldestSoundThatDoesNotLoopIsCut) {
    // One sound on `first`, then VoiceLimit one-shots on `crowd`: VoiceLimit + 1 sounds for
    // VoiceLimit voices, so one must go: the oldest non-looping one.
    auto tone = ToneClip(440, 2.0f, 22050, 0.01f);
    AudioSource* first = MakeSource("first");
    AudioSource* crowd = MakeSource("crowd");
    first->loop = GetParam().firstLoops;
    first->SetClip(tone);
    first->Play();
    for (int i = 0; i < AudioDevice::VoiceLimit; ++i) crowd->PlayOneShot(*tone);

    EXPECT_EQ(AudioDevice::PlayingVoiceCount(), AudioDevice::VoiceLimit);
    EXPECT_EQ(first->IsPlaying(), GetParam().firstStillPlaying);
    EXPECT_TRUE(crowd->IsPlaying());
}

INSTANTIATE_TEST_SUITE_P(Stealing, VoiceLimitTest,
                         ::testing::Values(StealCase{"OldestCut", false, false}, StealCase{"LoopSpared", true, true}),
                         [](const auto& param) { return param.param.name; });

TEST_F(AudioPlaybackTest, AClipFreedWhilePlayingStopsItsSoundsAndNothingBreaks) {
    AudioSource* source = MakeSource("speaker");
    auto tone = ToneClip(440, 1.0f);
    source->PlayOneShot(*tone);
    source->PlayOneShot(*tone);
    ASSERT_EQ(AudioDevice::PlayingVoiceCount(), 2);
    tone.reset();
    EXPECT_EQ(AudioDevice::PlayingVoiceCount(), 0);
    EXPECT_FALSE(source->IsPlaying());

    auto next = ToneClip(660, 0.2f);
    source->PlayOneShot(*next);
    EXPECT_TRUE(source->IsPlaying());
    EXPECT_EQ(engine::Log::Count(engine::LogLevel::Warning), 0u);
}

TEST_F(AudioPlaybackTest, ClipsPlayAgainAfterTheDeviceIsReopened) {
    // The clip's upload belongs to the first session; the second must make its own.
    AudioSource* source = MakeSource("speaker");
    source->SetClip(ToneClip(440, 0.2f));
    source->Play();
    AudioDevice::Close();
    EXPECT_FALSE(source->IsPlaying());

    ASSERT_TRUE(audiotest::WaveWriter::Get().Open());
    source->Play();
    EXPECT_TRUE(source->IsPlaying());
    const audiotest::Span span = SoundingSpan(FinishAndRead());
    ASSERT_TRUE(span.found);
    EXPECT_NEAR(span.Length(), 0.2, 0.004);
}

TEST_F(AudioPlaybackTest, MasterVolumeSourceVolumeAndOneShotScaleMultiply) {
    // A tone of amplitude 0.8 at master volume 0.5, source volume 0.5 and one-shot scale 0.5
    // comes out at 0.8 × 0.5 × 0.5 × 0.5 = 0.1.
    AudioDevice::SetMasterVolume(0.5f);
    AudioSource* source = MakeSource("speaker");
    source->SetVolume(0.5f);
    auto tone = ToneClip(440, 0.3f, 22050, 0.8f);
    source->PlayOneShot(*tone, 0.5f);

    const Recording heard = FinishAndRead();
    AudioDevice::SetMasterVolume(1);
    const audiotest::Span span = SoundingSpan(heard);
    ASSERT_TRUE(span.found);
    EXPECT_NEAR(ToneLevel(heard, 440, span.start + 0.05, span.start + 0.25), 0.1, 0.005);
}

}  // namespace
