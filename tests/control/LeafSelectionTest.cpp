// Target selection with real sweeps against physics leaves made from the game's template, a
// real trash bin, the real player state and its collect flights, the UI taking pointers, and
// the sound service. The selection sits on the camera, 1.6 m above the player's feet, looking
// along +z; the leaves stand on their own (no leaf world), at the template's scale of 1.

#include "tests/control/ControlTestSupport.h"

#include "engine/app/ConfigAssets.h"
#include "engine/app/ObjectTemplate.h"
#include "engine/audio/AudioAssets.h"
#include "engine/input/Cursor.h"
#include "engine/input/SdlInput.h"
#include "engine/json/JsonFields.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/OutlineHighlight.h"
#include "engine/render/RenderAssets.h"
#include "engine/ui/Image.h"
#include "game/control/InputModeSwitcher.h"
#include "game/control/PlayerLeafSelectionManager.h"
#include "game/foundation/AudioManager.h"
#include "game/foundation/EventSystemManager.h"
#include "game/foundation/GameLayers.h"
#include "game/handling/HandlingModule.h"
#include "game/handling/PhysicalLeaf.h"
#include "game/handling/TrashBin.h"

#include <SDL.h>

#include <string>
#include <vector>

namespace controltest {
namespace {

using engine::Vector3;
using game::PhysicalLeaf;
using game::PlayerLeafSelectionManager;

constexpr Vector3 Eye{0, 1.6f, 0};
// Frames until the next timed sweep has surely run (sweeps come every 0.15 s).
constexpr int SweepFrames = 5;

bool Highlighted(const PhysicalLeaf& leaf) { return leaf.highlightEffect && leaf.highlightEffect->IsHighlighted(); }

// The last prompt the pop-up tip was asked for ("" once hidden), and how often.
class PromptRecorder {
public:
    PromptRecorder()
        : _show(game::EventSystemManager::ShowMessageEvent.Add([this](const std::string& m) { prompt = m; })),
          _hide(game::EventSystemManager::HideMessageEvent.Add([this] { prompt.clear(); })) {}
    ~PromptRecorder() {
        game::EventSystemManager::ShowMessageEvent.Remove(_show);
        game::EventSystemManager::HideMessageEvent.Remove(_hide);
    }
    PromptRecorder(const PromptRecorder&) = delete;
    PromptRecorder& operator=(const PromptRecorder&) = delete;
    std::string prompt;

private:
    engine::DelegateToken _show;
    engine::DelegateToken _hide;
};

class LeafSelectionTest : public ControlTest {
protected:
    void SetUp() override {
        ControlTest::SetUp();
        // Templates loaded for an earlier world of the same test are loaded afresh.
        leafTemplate.reset();
        audioTemplate.reset();
        engine::ObjectTemplate::RegisterLoader();
        engine::RegisterRenderAssetLoaders();
        engine::RegisterConfigAsset<engine::Material>();
        engine::RegisterRenderComponentTypes();
        engine::RegisterAudioAssetLoaders();
        engine::RegisterPhysicsComponentTypes();
        game::RegisterHandlingTypes();
    }

    // The player state (settings as a scene gives them), the camera with the selection, and a
    // parent for the leaves.
    void AddRig(const char* playerFields = "{}") {
        player = AddPlayerState();
        engine::FromJsonText(playerFields, *player);
        engine::GameObject* root = Root("CollectRoot");
        root->GetTransform().SetPosition({0, 1, -1});
        player->collectLeafRoot = &root->GetTransform();
        engine::GameObject* eye = Root("Main Camera");
        eye->SetTag("MainCamera");
        eye->GetTransform().SetPosition(Eye);
        camera = eye->AddComponent<engine::Camera>();
        camera->SetAspect(16.0f / 9.0f);
        selection = eye->AddComponent<PlayerLeafSelectionManager>();
        selection->selectionCamera = camera;
        leaves = Root("Leaves");
    }
    void AddSound(int poolSize = 4) {
        engine::GameObject* object = Root("AudioManager");
        engine::GameObject* pool = Child("Pool", *object);
        audio = object->AddComponent<game::AudioManager>();
        audio->poolTransform = &pool->GetTransform();
        auto effect = engine::Assets::Load<engine::ObjectTemplate>("templates/AudioEffect");
        audio->audioEffectPrefab = effect->Root()->GetComponent<game::AudioEffect>();
        audio->poolSize = poolSize;
        audio->_audioInfoSo = engine::Assets::Load<game::AudioInfoSO>("config/AudioInfo");
        audioTemplate = effect;
    }
    // A leaf of the game's template at `position` (after Go).
    PhysicalLeaf* AddLeaf(const Vector3& position) {
        if (!leafTemplate) leafTemplate = engine::Assets::Load<engine::ObjectTemplate>("templates/PhysicalLeaf");
        engine::GameObject* copy = engine::Instantiate(*leafTemplate->Root(), &leaves->GetTransform());
        copy->GetTransform().SetPosition(position);
        return copy->GetComponent<PhysicalLeaf>();
    }
    std::vector<PhysicalLeaf*> AddLeavesAcross(std::initializer_list<float> xs, float z) {
        std::vector<PhysicalLeaf*> made;
        for (float x : xs) made.push_back(AddLeaf({x, Eye.y, z}));
        return made;
    }
    // A 1 m bin on the interactable layer with its outline, its collider tagged "TrashBin".
    game::TrashBin* AddBin(const Vector3& position) {
        engine::GameObject* object = Root("TrashBin");
        object->SetTag(game::TrashBin::Tag);
        object->SetLayer(game::GameLayers::Interactable);
        object->GetTransform().SetPosition(position);
        object->AddComponent<engine::BoxCollider>();
        engine::GameObject* target = Child("Mouth", *object);
        target->GetTransform().SetLocalPosition({0, 0.5f, 0});
        engine::GameObject* shell = Child("Shell", *object);
        shell->AddComponent<engine::OutlineHighlight>();
        auto* bin = object->AddComponent<game::TrashBin>();
        bin->root = &target->GetTransform();
        return bin;
    }
    static bool BinLit(const game::TrashBin& bin) { return bin.highlightEffect && bin.highlightEffect->IsHighlighted(); }
    int SelectedCount(const std::vector<PhysicalLeaf*>& list) {
        int n = 0;
        for (PhysicalLeaf* leaf : list) n += leaf->IsSelected() && Highlighted(*leaf) ? 1 : 0;
        return n;
    }

    game::PlayerManager* player = nullptr;
    engine::Camera* camera = nullptr;
    PlayerLeafSelectionManager* selection = nullptr;
    engine::GameObject* leaves = nullptr;
    game::AudioManager* audio = nullptr;
    std::shared_ptr<engine::ObjectTemplate> leafTemplate;
    std::shared_ptr<engine::ObjectTemplate> audioTemplate;
};

TEST_F(LeafSelectionTest, SelectsUpToTheAllowedCountAndKeepsThemWhileTheViewSways) {
    AddRig();  // SelectableLeafCount 3
    Go();
    const auto five = AddLeavesAcross({-0.6f, -0.3f, 0, 0.3f, 0.6f}, 4);
    int pulses = 0;
    const engine::DelegateToken token = game::EventSystemManager::OnLeafSelected.Add([&] { ++pulses; });
    Frames(SweepFrames);
    EXPECT_EQ(SelectedCount(five), 3);
    // Nearest the centre: the middle three.
    EXPECT_TRUE(five[1]->IsSelected() && five[2]->IsSelected() && five[3]->IsSelected());
    EXPECT_EQ(pulses, 3);

    // Turned 6° right, the leaf at 0.6 now scores better than the one at -0.3, but the three
    // are all still under the sweep: they stay, and none pulses again.
    camera->GetTransform().SetEulerAngles({0, 6, 0});
    Frames(SweepFrames);
    EXPECT_TRUE(five[1]->IsSelected() && five[2]->IsSelected() && five[3]->IsSelected());
    EXPECT_FALSE(five[4]->IsSelected());
    EXPECT_EQ(pulses, 3);
    game::EventSystemManager::OnLeafSelected.Remove(token);

    // Turned away, everything is let go.
    camera->GetTransform().SetEulerAngles({0, 90, 0});
    Frames(SweepFrames);
    EXPECT_EQ(SelectedCount(five), 0);
    EXPECT_FALSE(Highlighted(*five[2]));
}

// Score = ((vx − 0.5)² + (vy − 0.5)²) · screenCenterWeight + playerDistanceWeight · distance².
// A leaf 1 m away at viewport (0.8, 0.5): 0.09 · 10 + 1 · 1 = 1.9; one at the centre 4 m away:
// 0 + 16 = 16. Without the distance term the centred one wins.
TEST_F(LeafSelectionTest, PrefersLeavesNearTheScreenCentreAndNearThePlayer) {
    struct Case {
        const char* name;
        float playerDistanceWeight;
        bool nearWins;
    };
    for (const Case& c : {Case{"default weights", 1.0f, true}, Case{"no distance weight", 0.0f, false}}) {
        SCOPED_TRACE(c.name);
        FreshWorld();
        SetUp();
        AddRig(R"({"selectableLeafCount": 1})");
        selection->playerDistanceWeight = c.playerDistanceWeight;
        Go();
        const Vector3 direction = glm::normalize(camera->ViewportToWorldPoint({0.8f, 0.5f, 1}) - Eye);
        PhysicalLeaf* nearLeaf = AddLeaf(Eye + direction);
        PhysicalLeaf* centred = AddLeaf(Eye + Vector3(0, 0, 4));
        ASSERT_NEAR(camera->WorldToViewportPoint(nearLeaf->GetTransform().Position()).x, 0.8f, 1e-4f);
        Frames(SweepFrames);
        EXPECT_EQ(nearLeaf->IsSelected(), c.nearWins);
        EXPECT_EQ(centred->IsSelected(), !c.nearWins);
    }
}

TEST_F(LeafSelectionTest, LeavesBehindTheCameraAreNeverChosen) {
    AddRig();
    Go();
    // Inside the sweep's starting sphere, so the sweep touches it, but behind the eye.
    PhysicalLeaf* behind = AddLeaf(Eye + Vector3(0, 0, -0.3f));
    Frames(SweepFrames);
    EXPECT_FALSE(behind->IsSelected());
    EXPECT_TRUE(selection->SelectedLeaves().empty());
}

TEST_F(LeafSelectionTest, TheSelectKeyCollectsTheSelectedLeavesWithTheGrabSound) {
    AddRig();
    AddSound(4);
    Go();
    const auto three = AddLeavesAcross({-0.3f, 0, 0.3f}, 4);
    Frames(SweepFrames);
    ASSERT_EQ(SelectedCount(three), 3);
    ASSERT_EQ(audio->PooledEffectCount(), 4u);
    PromptRecorder prompts;

    MouseTo(AtCanvas({0, 0}));
    MouseDown();
    Frames(1);
    MouseUp();
    EXPECT_EQ(player->CollectingLeafCount(), 3);
    for (PhysicalLeaf* leaf : three) {
        EXPECT_TRUE(leaf->IsCollecting());
        EXPECT_FALSE(Highlighted(*leaf));  // deselected as it leaves
    }
    EXPECT_TRUE(selection->SelectedLeaves().empty());
    EXPECT_EQ(audio->PooledEffectCount(), 3u);  // one grab sound for the whole handful
    EXPECT_TRUE(selection->IsCollectCooldownActive());

    // Flying leaves are neither found nor selected by the next sweeps.
    Frames(SweepFrames);
    EXPECT_EQ(SelectedCount(three), 0);
    EXPECT_EQ(prompts.prompt, "");
    Frames(10);  // the 0.35 s flights land
    EXPECT_EQ(player->CollectedLeafCount(), 3);
}

TEST_F(LeafSelectionTest, APressThatTheUiTakesNeitherSelectsNorCollects) {
    AddRig();
    engine::GameObject* canvas = AddCanvas();
    AddBox("Button", *canvas, {0, -300}, {200, 100});
    Go();
    AddLeavesAcross({0}, 4);
    Frames(SweepFrames);
    ASSERT_EQ(selection->SelectedLeaves().size(), 1u);

    MouseTo(AtCanvas({0, -300}));
    MouseDown();
    Frames(1);
    MouseUp();
    Frames(1);
    EXPECT_EQ(player->CollectingLeafCount(), 0);
    EXPECT_FALSE(selection->IsCollectCooldownActive());

    MouseTo(AtCanvas({400, 200}));  // the same press beside the button is a world click
    MouseDown();
    Frames(1);
    MouseUp();
    EXPECT_EQ(player->CollectingLeafCount(), 1);
}

// On the desktop, a click into the window while the cursor is free only locks it for looking;
// the leaves aimed at are picked up by the next click, and holding the locking click down does
// not start collecting either (once hold-to-collect is bought).
TEST_F(LeafSelectionTest, TheClickThatLocksTheCursorPicksNothingUp) {
    AddRig();
    Root("Switcher")->AddComponent<game::InputModeSwitcher>();
    Go();
    player->GetPlayerInfo()->isUnLockContinuesCollectLeaf = true;
    AddLeavesAcross({0}, 4);
    Frames(SweepFrames);
    ASSERT_EQ(selection->SelectedLeaves().size(), 1u);
    engine::Cursor::SetLockState(engine::CursorLockMode::None);

    MouseTo(AtCanvas({0, 0}));
    MouseDown();
    Frames(12);  // held for 0.4 s, past the 0.25 s cooldown
    EXPECT_EQ(engine::Cursor::LockState(), engine::CursorLockMode::Locked);
    EXPECT_EQ(player->CollectingLeafCount(), 0);
    MouseUp();
    Frames(1);

    MouseDown();
    Frames(1);
    MouseUp();
    EXPECT_EQ(player->CollectingLeafCount(), 1);
}

// SDL's events for the window, through the same translation the app's event pump uses.
void FeedSdl(const SDL_Event& e) {
    engine::InputEvent event;
    if (engine::TranslateSdlEvent(e, event, ScreenWidth, ScreenHeight)) engine::Input::Feed(event);
}
void SdlKey(Uint32 type, SDL_Scancode scancode) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.scancode = scancode;
    FeedSdl(e);
}
// A left button event at `p` (bottom-left pixels, as the tests place things).
void SdlClick(Uint32 type, engine::Vector2 p) {
    SDL_Event e{};
    e.type = type;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = static_cast<Sint32>(p.x);
    e.button.y = static_cast<Sint32>(ScreenHeight - p.y);
    FeedSdl(e);
}

// In a window, Escape frees the cursor; the click into the game that takes it back is only
// that: it picks nothing up, also when held past the collect cooldown. A click on an
// on-screen button while the cursor is free presses the button and leaves the cursor free.
// All through SDL's events and the engine's own translation, Escape release and relock.
TEST_F(LeafSelectionTest, AfterEscapeTheClickThatTakesTheCursorBackOnlyTakesIt) {
    engine::Input::SetHasWindow(true);
    AddRig();
    Root("Switcher")->AddComponent<game::InputModeSwitcher>();
    engine::GameObject* canvas = AddCanvas();
    std::vector<PointerEvent> log;
    AddBox("Button", *canvas, {600, -300}, {200, 200})->AddComponent<PointerRecorder>()->log = &log;
    Go();
    player->GetPlayerInfo()->isUnLockContinuesCollectLeaf = true;
    AddLeavesAcross({0}, 4);
    Frames(SweepFrames);
    ASSERT_EQ(selection->SelectedLeaves().size(), 1u);
    engine::Cursor::SetLockState(engine::CursorLockMode::Locked);
    engine::Cursor::SetVisible(false);

    SdlKey(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE);
    Frames(1);
    SdlKey(SDL_KEYUP, SDL_SCANCODE_ESCAPE);
    Frames(1);
    ASSERT_EQ(engine::Cursor::LockState(), engine::CursorLockMode::None);

    // The free mouse works the on-screen button.
    SdlClick(SDL_MOUSEBUTTONDOWN, AtCanvas({600, -300}));
    Frames(1);
    SdlClick(SDL_MOUSEBUTTONUP, AtCanvas({600, -300}));
    Frames(1);
    EXPECT_EQ(engine::Cursor::LockState(), engine::CursorLockMode::None);
    const std::vector<PointerEvent> clicked{{"Button", "down"}, {"Button", "enter"}, {"Button", "up"}, {"Button", "click"}};
    EXPECT_EQ(log, clicked);
    EXPECT_EQ(player->CollectingLeafCount(), 0);

    // The click into the game relocks and collects nothing, held or not.
    SdlClick(SDL_MOUSEBUTTONDOWN, AtCanvas({-200, 100}));
    Frames(12);
    EXPECT_EQ(engine::Cursor::LockState(), engine::CursorLockMode::Locked);
    EXPECT_FALSE(engine::Cursor::IsVisible());
    EXPECT_EQ(player->CollectingLeafCount(), 0);
    SdlClick(SDL_MOUSEBUTTONUP, AtCanvas({-200, 100}));
    Frames(1);
    EXPECT_EQ(player->CollectingLeafCount(), 0);

    // The next click picks up what the crosshair is on.
    SdlClick(SDL_MOUSEBUTTONDOWN, AtCanvas({-200, 100}));
    Frames(1);
    SdlClick(SDL_MOUSEBUTTONUP, AtCanvas({-200, 100}));
    Frames(1);
    EXPECT_EQ(player->CollectingLeafCount(), 1);
}

TEST_F(LeafSelectionTest, WithRoomForTwoOfFiveSelectedTheLastTwoFlyAndThreeStaySelected) {
    AddRig(R"({"selectableLeafCount": 5, "maxCollectedLeafCount": 2})");
    Go();
    AddLeavesAcross({-0.6f, -0.3f, 0, 0.3f, 0.6f}, 4);
    Frames(SweepFrames);
    const std::vector<engine::Ref<PhysicalLeaf>> before = selection->SelectedLeaves();
    ASSERT_EQ(before.size(), 5u);
    ASSERT_TRUE(selection->TryCollectOrInteract());
    EXPECT_TRUE(before[4]->IsCollecting());
    EXPECT_TRUE(before[3]->IsCollecting());
    ASSERT_EQ(selection->SelectedLeaves().size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(selection->SelectedLeaves()[static_cast<std::size_t>(i)].Get(), before[static_cast<std::size_t>(i)].Get());
        EXPECT_TRUE(Highlighted(*before[static_cast<std::size_t>(i)]));
    }
    EXPECT_FALSE(selection->TryCollectLeaf());  // no room left, whatever the cooldown
}

// The cooldown is 0.25 s; its progress rises from 0 to 1 meanwhile and is 0 outside it.
TEST_F(LeafSelectionTest, ASecondCollectWithinTheCooldownIsRefused) {
    AddRig();
    Go();
    AddLeavesAcross({-0.6f, -0.3f, 0, 0.3f, 0.6f, 0.9f}, 4);
    Frames(SweepFrames);
    EXPECT_EQ(selection->CollectCooldownProgress(), 0.0f);
    ASSERT_TRUE(selection->TryCollectOrInteract());
    EXPECT_NEAR(selection->CollectCooldownProgress(), 0.0f, 1e-6f);
    Frames(SweepFrames);  // 0.167 s: the next three are selected
    ASSERT_EQ(selection->SelectedLeaves().size(), 3u);
    EXPECT_TRUE(selection->IsCollectCooldownActive());
    EXPECT_NEAR(selection->CollectCooldownProgress(), 0.1667f / 0.25f, 0.01f);
    EXPECT_FALSE(selection->TryCollectOrInteract());
    Frames(3);  // 0.267 s
    EXPECT_FALSE(selection->IsCollectCooldownActive());
    EXPECT_EQ(selection->CollectCooldownProgress(), 0.0f);
    EXPECT_TRUE(selection->TryCollectOrInteract());
    EXPECT_EQ(player->CollectingLeafCount(), 6);
}

// Continuous collecting (bought): holding the key collects on every cooldown, 0.25 s, so in
// 30 frames of 1/30 s at frames 1, 9, 17 and 25 (each 8 frames, 0.267 s, after the last).
TEST_F(LeafSelectionTest, HoldingTheSelectKeyKeepsCollectingOncePerCooldownWhenUnlocked) {
    AddRig(R"({"selectableLeafCount": 1})");
    Go();
    player->GetPlayerInfo()->isUnLockContinuesCollectLeaf = true;
    std::vector<PhysicalLeaf*> row;
    for (int i = 0; i < 8; ++i) row.push_back(AddLeaf({-0.35f + 0.1f * static_cast<float>(i), Eye.y, 4}));
    Frames(SweepFrames);
    MouseTo(AtCanvas({0, 0}));
    MouseDown();
    Frames(30);
    MouseUp();
    int flown = 0;
    for (PhysicalLeaf* leaf : row) flown += leaf->IsCollecting() ? 1 : 0;
    EXPECT_EQ(flown, 4);
}

TEST_F(LeafSelectionTest, ThePromptFollowsTheAim) {
    AddRig();
    game::TrashBin* bin = AddBin({3, Eye.y, 6});
    Go();
    PromptRecorder prompts;
    AddLeavesAcross({0}, 4);
    Frames(SweepFrames);
    EXPECT_EQ(prompts.prompt, PlayerLeafSelectionManager::LeafMessage);

    // Aimed at the bin (the leaf still under the sweep too): the bin's prompt comes first.
    camera->GetTransform().SetRotation(engine::math::LookRotation(bin->GetTransform().Position() - Eye));
    Frames(SweepFrames);
    EXPECT_TRUE(selection->HasTrashBin());
    EXPECT_EQ(prompts.prompt, PlayerLeafSelectionManager::TrashBinMessage);

    camera->GetTransform().SetEulerAngles({0, -90, 0});
    Frames(SweepFrames);
    EXPECT_EQ(prompts.prompt, "");
}

// A message the rest of the game shows in the tip (an area's reward) is not wiped by the aim's
// sweeps that find nothing; the aim's own prompt replaces it once something is aimed at.
TEST_F(LeafSelectionTest, AnotherMessageInTheTipStaysUntilThePromptReplacesIt) {
    AddRig();
    Go();
    PromptRecorder prompts;
    Frames(SweepFrames);
    game::EventSystemManager::ShowMessageEvent.Invoke("获得冲刺能力");
    Frames(3 * SweepFrames);
    EXPECT_EQ(prompts.prompt, "获得冲刺能力");

    AddLeavesAcross({0}, 4);
    Frames(SweepFrames);
    EXPECT_EQ(prompts.prompt, PlayerLeafSelectionManager::LeafMessage);
    camera->GetTransform().SetEulerAngles({0, -90, 0});
    Frames(SweepFrames);
    EXPECT_EQ(prompts.prompt, "");
}

TEST_F(LeafSelectionTest, TheAimedBinIsOutlinedAndStaysSoWhileLeavesAreCarried) {
    AddRig();
    game::TrashBin* bin = AddBin({0, Eye.y, 5});
    Go();
    Frames(SweepFrames);
    ASSERT_TRUE(selection->HasTrashBin());
    EXPECT_EQ(selection->CurrentTrashBin(), bin);
    EXPECT_TRUE(BinLit(*bin));
    EXPECT_TRUE(Near(selection->CurrentTrashBinPosition(), {0, Eye.y + 0.5f, 5}));

    // Carrying leaves, a glance away keeps the outline (the bin is no longer the aim).
    player->SetCollectedLeafCount(5);
    camera->GetTransform().SetEulerAngles({0, 90, 0});
    Frames(SweepFrames);
    EXPECT_FALSE(selection->HasTrashBin());
    EXPECT_TRUE(BinLit(*bin));
    EXPECT_TRUE(Near(selection->CurrentTrashBinPosition(), Eye));

    // With nothing carried, looking away switches it off.
    camera->GetTransform().SetEulerAngles({0, 0, 0});
    Frames(SweepFrames);
    player->SetCollectedLeafCount(0);
    camera->GetTransform().SetEulerAngles({0, 90, 0});
    Frames(SweepFrames);
    EXPECT_FALSE(BinLit(*bin));
}

// The sweep keeps its 32 nearest hits. Forty leaves between the eye and the bin would fill
// them all; the leaves' layer gets a sweep of its own, so the bin is still found.
TEST_F(LeafSelectionTest, TheBinStaysTargetableThroughAPileOfLeaves) {
    AddRig();
    game::TrashBin* bin = AddBin({0, Eye.y, 6});
    Go();
    for (int i = 0; i < 40; ++i) {
        AddLeaf({-0.4f + 0.2f * static_cast<float>(i % 5), Eye.y - 0.3f + 0.1f * static_cast<float>(i / 5 % 4),
                 1.5f + 0.25f * static_cast<float>(i / 20)});
    }
    Frames(SweepFrames);
    EXPECT_EQ(selection->CurrentTrashBin(), bin);
    EXPECT_EQ(selection->SelectedLeaves().size(), 3u);
}

TEST_F(LeafSelectionTest, ALockedSelectionLetsGoOfEverythingAndDoesNothing) {
    AddRig();
    AddBin({0, Eye.y, 6});
    Go();
    const auto three = AddLeavesAcross({-0.3f, 0, 0.3f}, 4);
    Frames(SweepFrames);
    ASSERT_EQ(SelectedCount(three), 3);
    PromptRecorder prompts;
    prompts.prompt = "-";
    selection->SetSelectionLocked(true);
    EXPECT_EQ(SelectedCount(three), 0);
    EXPECT_FALSE(selection->HasTrashBin());
    EXPECT_EQ(prompts.prompt, "");
    Frames(SweepFrames);
    EXPECT_TRUE(selection->SelectedLeaves().empty());
    EXPECT_FALSE(selection->TryCollectOrInteract());
    selection->SetSelectionLocked(false);
    Frames(SweepFrames);
    EXPECT_EQ(SelectedCount(three), 3);
    EXPECT_TRUE(selection->TryCollectOrInteract());
}

TEST_F(LeafSelectionTest, TheHubsSelectButtonCollectsThroughTheSelection) {
    AddRig();
    game::PlayerInputManager* hub = Root("Input")->AddComponent<game::PlayerInputManager>();
    hub->leafSelectionManager = selection;
    Go();
    AddLeavesAcross({0}, 4);
    Frames(SweepFrames);
    hub->OnSelectButtonClick();
    EXPECT_EQ(player->CollectingLeafCount(), 1);
}

}  // namespace
}  // namespace controltest
