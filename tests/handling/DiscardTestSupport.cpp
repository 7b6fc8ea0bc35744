/*
 * Sets up and tears down the state shared by every discard and hold-button test, builds the
 * player, bin and canvas they act on, and turns test calls into input events. SetUp resets the
 * process-wide services and makes an empty world; Build fills that world's inert scene, wires the
 * components together, then activates it and runs a frame. After that a test feeds input and calls
 * Frames, because fed events are sampled when a frame begins. The rig holds plain pointers into
 * the world, so they are good only until FreshWorld or TearDown destroys it.
 */
#include "tests/handling/DiscardTestSupport.h"

#include "engine/app/Application.h"
#include "engine/app/ConfigAssets.h"
#include "engine/app/ObjectTemplate.h"
#include "engine/audio/AudioAssets.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Asset.h"
#include "engine/input/Cursor.h"
#include "engine/input/Input.h"
#include "engine/input/InputEvent.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/Material.h"
#include "engine/render/RenderAssets.h"
#include "engine/render/Screen.h"
#include "engine/store/Prefs.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"
#include "game/control/MobileTouchPointerRegistry.h"
#include "game/foundation/FoundationModule.h"
#include "game/foundation/GameInfo.h"
#include "game/foundation/AudioInfoSO.h"
#include "game/foundation/GameLayers.h"

#include <cmath>

namespace discardtest {

using engine::Vector2;
using engine::Vector3;

namespace {
// Input events use the window's top-left origin.
Vector2 TopLeft(Vector2 p) { return {p.x, static_cast<float>(ScreenHeight) - p.y}; }
// A silent clip of exactly `seconds` at 1000 samples a second.
engine::AssetRef<engine::AudioClip> SilentClip(float seconds) {
    // Adding a half before the cast rounds to the nearest frame, where a bare cast would drop one
    // whenever the product fell just short of a whole number. 0.2 s gives 200 frames and 0.3 s
    // gives 300.
    const auto frames = static_cast<std::size_t>(seconds * 1000.0f + 0.5f);
    return engine::AssetRef<engine::AudioClip>(
        std::make_shared<engine::AudioClip>(std::vector<std::int16_t>(frames, 0), 1, 1000));
}
// Platform finger ids are anything; Input hands out small ids in the order fingers go down.
std::int64_t PlatformFinger(int finger) { return 700 + finger; }

// Input, cursor and the touch switch are static and outlive a test, so this runs both before and
// after each one. A finger left down or a forced touch UI would otherwise reach the next test.
void ResetInputState() {
    engine::Input::Reset();
    engine::Cursor::Reset();
    engine::Input::SetHasWindow(false);
    engine::Input::SetTouchSupported(false);
    engine::Application::SetForceTouchUi(false);
}

// The Image gives the box something for pointers to hit. Callers that only want a display turn
// raycastTarget off afterwards.
engine::GameObject* Box(engine::World& world, const std::string& name, engine::GameObject& parent, Vector2 position,
                        Vector2 size) {
    engine::GameObject* g = world.CreateGameObject(name, &parent.GetTransform());
    auto* rect = g->AddComponent<engine::RectTransform>();
    rect->anchoredPosition = position;
    rect->sizeDelta = size;
    g->AddComponent<engine::Image>();
    return g;
}
}  // namespace

::testing::AssertionResult Near(Vector3 actual, Vector3 expected, float tolerance) {
    // Each axis is compared alone, so the tolerance is a cube and not a distance: with 0.001, a
    // difference of 0.0009 on all three axes passes although its length is about 0.0016. A NaN on
    // any axis fails, since its comparison is false.
    const Vector3 d = glm::abs(actual - expected);
    if (d.x <= tolerance && d.y <= tolerance && d.z <= tolerance) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << ::testing::PrintToString(actual) << " is not within " << tolerance << " of "
                                         << ::testing::PrintToString(expected);
}

// Order matters here: the store is open before Prefs points at it, and the asset root and loaders
// are in place before FreshWorld, so that Build can load templates from the new world on.
void DiscardTest::SetUp() {
    engine::Log::SetEcho(false);
    engine::Log::Clear();
    ResetInputState();
    // Input and Screen each keep a size; both get the same one so that pointer positions and
    // canvas layout agree.
    engine::Input::SetScreenSize(ScreenWidth, ScreenHeight);
    engine::Screen::SetSize(ScreenWidth, ScreenHeight);
    store = engine::KeyValueStore::Open(dir.File("store.sqlite3"));
    engine::Prefs::SetStore(store.get());
    engine::Assets::SetRoot(LEAFYARD_TEST_ASSET_DIR);
    engine::Assets::ClearCache();
    engine::ObjectTemplate::RegisterLoader();
    engine::RegisterRenderAssetLoaders();
    engine::RegisterConfigAsset<engine::Material>();
    engine::RegisterRenderComponentTypes();
    engine::RegisterAudioAssetLoaders();
    game::RegisterFoundationTypes();
    game::GameInfo::ResetInstance();
    FreshWorld();
}

void DiscardTest::TearDown() {
    // The world goes first, while the store and the input state still stand. The pointer count
    // below means something only once the buttons are destroyed.
    world.reset();
    // Every button lets its pointers go when it goes, whatever the test left held.
    EXPECT_EQ(game::MobileTouchPointerRegistry::Count(), 0u);
    ResetInputState();
    // Prefs was given a bare pointer to the store, so it must let go before the store is freed.
    engine::Prefs::SetStore(nullptr);
    store.reset();
    engine::Screen::SetSize(engine::Screen::DefaultWidth, engine::Screen::DefaultHeight);
    game::GameInfo::ResetInstance();
    engine::Assets::ClearCache();
    engine::Log::SetEcho(true);
}

// The rig is cleared before the world its pointers lead into is destroyed. A test that wants a
// second rig calls this and then Build again; SetUp calls it for the first.
void DiscardTest::FreshWorld() {
    rig = Rig{};
    world.reset();
    engine::Assets::ClearCache();  // templates live in the world that loaded them
    world = std::make_unique<engine::World>();
    // This hook makes fed events count: a touch fed between two frames is seen by the buttons in
    // the next one.
    world->AddFrameHook(engine::FramePhase::Input, [] { engine::Input::BeginFrame(); });
    engine::UiSystem::Install(*world, nullptr);
    scene = world->CreateScene("Yard", engine::SceneState::Inert);
    // The mouse starts in the bottom-left corner, away from every control.
    MouseTo({1, 1});
}

// Meant to be called once per world, since it adds a full set of objects to the scene each time.
// The returned reference is the fixture's own rig, so a later FreshWorld empties it in place.
Rig& DiscardTest::Build(RigOptions options) {
    Rig r;
    // The sound service, with a leaf-grab sound a second long so a player stays busy a while.
    engine::GameObject* audio = world->CreateGameObjectInScene("Audio", scene);
    // SoundsPlaying counts the active children of this transform, so nothing but sound players
    // should be put under it.
    r.soundPool = &world->CreateGameObject("Pool", &audio->GetTransform())->GetTransform();
    r.audio = audio->AddComponent<game::AudioManager>();
    r.audio->poolTransform = r.soundPool;
    r.audio->audioEffectPrefab =
        engine::Assets::Load<engine::ObjectTemplate>("templates/AudioEffect")->Root()->GetComponent<game::AudioEffect>();
    r.audio->poolSize = 4;
    auto table = std::make_shared<game::AudioInfoSO>();
    game::AudioInfo grab;
    grab.audioType = game::AudioType::LeafGrab;
    grab.clip = SilentClip(1.0f);
    table->audioInfos = {grab};
    r.audio->_audioInfoSo = engine::AssetRef<game::AudioInfoSO>(table);

    engine::GameObject* playerObject = world->CreateGameObjectInScene("Player", scene);
    engine::GameObject* collectPoint = world->CreateGameObject("CollectPoint", &playerObject->GetTransform());
    collectPoint->GetTransform().SetLocalPosition({0, 1, 0.5f});
    r.player = playerObject->AddComponent<game::PlayerManager>();
    r.player->loadOnAwake = options.loadPlayer;
    r.player->saveOnApplicationPause = false;
    r.player->saveOnApplicationQuit = options.saveOnQuit;
    r.player->collectLeafRoot = &collectPoint->GetTransform();

    engine::GameObject* eye = world->CreateGameObject("Eye", &playerObject->GetTransform());
    // The player stands unmoved at the origin, so this local position is also the eye's world
    // position.
    eye->GetTransform().SetLocalPosition(EyePosition);
    auto* camera = eye->AddComponent<engine::Camera>();
    r.eye = &eye->GetTransform();
    r.selection = playerObject->AddComponent<game::PlayerLeafSelectionManager>();
    r.selection->selectionCamera = camera;

    engine::GameObject* bin = world->CreateGameObjectInScene("TrashBin", scene);
    bin->GetTransform().SetPosition(BinPosition);
    bin->SetTag(game::TrashBin::Tag);
    bin->SetLayer(game::GameLayers::Interactable);
    bin->AddComponent<engine::BoxCollider>()->SetSize({1, 1, 1});
    engine::GameObject* binRoot = world->CreateGameObject("Mouth", &bin->GetTransform());
    // Set in world space, although the object is the bin's child. The bin's box is centred at
    // height 1.0 and one unit high, so it ends at 1.5 and this point at 1.6 lies just above it.
    binRoot->GetTransform().SetPosition(BinTargetPosition);
    r.bin = bin->AddComponent<game::TrashBin>();
    r.bin->root = &binRoot->GetTransform();

    // The HUD's carried-leaf counter and the two buttons.
    r.canvas = world->CreateGameObjectInScene("Canvas", scene);
    r.canvas->AddComponent<engine::RectTransform>();
    r.canvas->AddComponent<engine::Canvas>();
    r.canvas->AddComponent<engine::CanvasScaler>()->uiScaleMode = engine::CanvasScaleMode::ConstantPixelSize;
    engine::GameObject* count = Box(*world, "CarriedCount", *r.canvas, {-700, 400}, {200, 40});
    r.countFill = count->GetComponent<engine::Image>();
    r.countFill->type = engine::ImageType::Filled;
    r.countFill->fillMethod = engine::FillMethod::Horizontal;
    r.countFill->raycastTarget = false;
    engine::GameObject* countLabel = world->CreateGameObject("Label", &count->GetTransform());
    countLabel->AddComponent<engine::RectTransform>();
    r.countText = countLabel->AddComponent<engine::Text>();

    engine::GameObject* discardObject = world->CreateGameObject("Discard", &playerObject->GetTransform());
    // A child of the player and not of the discard object: FlyingLeaves takes every active child
    // of the latter for a leaf, and would count this one too.
    engine::GameObject* throwStart = world->CreateGameObject("ThrowStart", &playerObject->GetTransform());
    throwStart->GetTransform().SetPosition(ThrowStartPosition);
    r.throwStart = &throwStart->GetTransform();
    r.discard = discardObject->AddComponent<game::LeafDiscardManager>();
    r.discard->collectedLeafCountText = r.countText;
    r.discard->collectedLeafCountImage = r.countFill;
    r.discard->raycastSelectionManager = r.selection;
    r.discard->discardStartRoot = r.throwStart;
    r.discard->discardPoolSize = options.poolSize;
    r.discard->discardSideOffset = options.sideOffset;
    r.discard->coinAudioSource = discardObject->AddComponent<engine::AudioSource>();
    r.discard->coinAudioClip = SilentClip(0.2f);
    r.discard->coinAudioClip2 = SilentClip(0.3f);
    if (options.leafTemplate) {
        r.discard->discardLeafPrefab = engine::Assets::Load<engine::ObjectTemplate>("templates/DiscardLeaf")->Root();
    }

    // Centred at (700, -300) and 160 wide, the button spans 620 to 780 across, clear of the
    // collect button's 370 to 530.
    engine::GameObject* discardButton = Box(*world, "DiscardButton", *r.canvas, DiscardCentre, {ButtonSize, ButtonSize});
    r.discardGroup = discardButton->AddComponent<engine::CanvasGroup>();
    r.discardButton = discardButton->AddComponent<game::HoldDiscardButton>();
    r.discardButton->discardManager = r.discard;
    r.discardButton->selectionManager = r.selection;
    engine::GameObject* keyLabel = world->CreateGameObject("Key", &discardButton->GetTransform());
    keyLabel->AddComponent<engine::RectTransform>();
    r.discardKeyLabel = keyLabel->AddComponent<engine::Text>();
    // The label lies over the button, so it is kept out of pointer hits.
    r.discardKeyLabel->raycastTarget = false;
    r.discardKey = discardButton->AddComponent<game::KeyHoldsButton>();
    r.discardKey->key = engine::KeyCode::Q;
    r.discardKey->keyLabel = r.discardKeyLabel;

    engine::GameObject* collectButton = Box(*world, "CollectButton", *r.canvas, CollectCentre, {ButtonSize, ButtonSize});
    r.collectButton = collectButton->AddComponent<game::HoldCollectButton>();
    r.collectButton->leafSelectionManager = r.selection;
    engine::GameObject* dial = Box(*world, "Cooldown", *collectButton, {0, 0}, {ButtonSize, ButtonSize});
    r.cooldownImage = dial->GetComponent<engine::Image>();
    r.cooldownImage->type = engine::ImageType::Filled;
    r.cooldownImage->fillAmount = 0;
    // The dial covers the whole collect button, so it too must not take the presses meant for it.
    r.cooldownImage->raycastTarget = false;
    r.collectButton->cooldownImage = r.cooldownImage;

    // Stored before the setup callback runs, so the callback works on the same rig the test gets
    // back. Its changes land before activation, in time for what components read as they come
    // alive.
    rig = r;
    if (options.setup) options.setup(rig);
    world->ActivateScene(scene);
    world->SetActiveScene(scene);
    Frames(1);
    return rig;
}

// No frame runs here, so the new leaves are not selected yet; tests follow with LookAway(false) to
// let a sweep find them.
std::vector<game::PhysicalLeaf*> DiscardTest::AddLeaves(int count) {
    std::vector<game::PhysicalLeaf*> leaves;
    for (int i = 0; i < count; ++i) {
        // Rows of three across the view, 2 units ahead (nearer the eye than the bin), all
        // within the selection's sweep.
        engine::GameObject* g = world->CreateGameObject("Leaf " + std::to_string(i));
        // Leaf 4 has column 0 and row 0 and stands straight ahead at (0, 1.5, 2). The pattern has
        // nine places, so leaf 9 would stand exactly where leaf 0 does.
        const float column = static_cast<float>(i % 3 - 1);
        const float row = static_cast<float>(i / 3 % 3 - 1);
        g->GetTransform().SetPosition({0.2f * column, EyePosition.y + 0.2f * row, 2});
        g->SetTag("Leaf");
        g->SetLayer(game::GameLayers::Leaf);
        g->AddComponent<engine::BoxCollider>()->SetSize({0.1f, 0.1f, 0.1f});
        leaves.push_back(g->AddComponent<game::PhysicalLeaf>());
    }
    return leaves;
}

void DiscardTest::LookAway(bool away) {
    rig.eye->SetLocalEulerAngles({0, away ? 180.0f : 0.0f, 0});
    // The selection sweeps on its timer; then its answer holds.
    Frames(static_cast<int>(std::ceil(game::PlayerLeafSelectionManager::MinimumContinuousSelectInterval / FrameTime)) + 1);
}

int DiscardTest::SoundsPlaying() const {
    int active = 0;
    for (engine::Transform* child : rig.soundPool->Children()) active += child->GetGameObject().IsActiveSelf() ? 1 : 0;
    return active;
}

std::vector<engine::GameObject*> DiscardTest::FlyingLeaves() const {
    std::vector<engine::GameObject*> leaves;
    // Inactive children are passed over, so a leaf object that is kept but not shown does not
    // count.
    for (engine::Transform* child : rig.discard->GetTransform().Children()) {
        if (child->GetGameObject().IsActiveSelf()) leaves.push_back(&child->GetGameObject());
    }
    return leaves;
}

void DiscardTest::TouchDown(int finger, Vector2 p) {
    // The discard button's centre is (1660, 240) from the bottom left, so the event carries (1660,
    // 840).
    engine::Input::Feed(engine::InputEvent::TouchDown(PlatformFinger(finger), TopLeft(p)));
}
// No position is needed, but the finger number must be the one given to TouchDown, since both map
// to the same platform id.
void DiscardTest::TouchUp(int finger) { engine::Input::Feed(engine::InputEvent::TouchUp(PlatformFinger(finger))); }
void DiscardTest::MouseTo(Vector2 p) { engine::Input::Feed(engine::InputEvent::MousePlace(TopLeft(p))); }
void DiscardTest::KeyDown(engine::KeyCode key) { engine::Input::Feed(engine::InputEvent::KeyDown(key)); }
void DiscardTest::KeyUp(engine::KeyCode key) { engine::Input::Feed(engine::InputEvent::KeyUp(key)); }

void DiscardTest::Frames(int count, float delta) {
    for (int i = 0; i < count; ++i) world->RunFrame(delta);
}

std::string DiscardTest::StoredRecord() const {
    // Opening the file afresh shows what has reached it, not what the fixture's own store object
    // may hold. A missing record reads as an empty string.
    auto reader = engine::KeyValueStore::Open(dir.File("store.sqlite3"));
    return reader->GetString(game::PlayerManager::PlayerInfoPrefsKey, "");
}

}  // namespace discardtest
