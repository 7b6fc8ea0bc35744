/*
 * Checks how scenes own objects: what an unload destroys and in which order, what survives it, and
 * what lookups by name, tag and type can see. Tests that follow the hook order clear the call log
 * after set-up and compare all of it afterwards, so extra or missing calls fail as well as
 * misplaced ones. Two scenes stand apart: objects in the persistent one outlive unloads, and
 * objects in the template one stay out of the world's lookups. The last two tests do without the
 * fixture and build their own World, because it is the destructor they check.
 */
#include "tests/core/CoreTestSupport.h"

#include "engine/core/World.h"

#include <gtest/gtest.h>

#include <vector>

using namespace engine;
using coretest::CallLog;
using coretest::HookRecorder;

namespace {

// A second component type for the lookups.
class Scarecrow : public Component {
    ENGINE_COMPONENT(Scarecrow)
};

class SceneTest : public coretest::WorldTest {};

TEST_F(SceneTest, UnloadDestroysTheSceneButNotWhatSurvivesLoads) {
    const SceneId level = world.CreateScene("Level", SceneState::Live);
    // New objects go to the active scene, so this has to come before the MakeRecorded calls for
    // them to land in Level.
    world.SetActiveScene(level);
    HookRecorder* keeper = MakeRecorded("Keeper");
    HookRecorder* keeperChild = MakeRecorded("KeeperChild", &keeper->GetTransform());
    HookRecorder* leaf = MakeRecorded("Leaf");
    MakeRecorded("LeafChild", &leaf->GetTransform());
    world.DontDestroyOnLoad(keeperChild->GetGameObject());  // takes its whole root along
    EXPECT_EQ(keeper->GetGameObject().GetScene(), World::PersistentScene);
    EXPECT_EQ(keeperChild->GetGameObject().GetScene(), World::PersistentScene);
    // Lets the start-up hooks pass, so that the log cleared next holds only what the unload
    // causes.
    RunFrames(1);
    calls.clear();

    world.UnloadScene(level);
    // The whole tree is disabled first and then destroyed, parent before child both times. The
    // Keeper pair is missing because it had left the scene.
    EXPECT_EQ(calls, (CallLog{"Leaf.OnDisable", "LeafChild.OnDisable", "Leaf.OnDestroy", "LeafChild.OnDestroy"}));
    EXPECT_EQ(world.FindScene("Level"), nullptr);
    // The unloaded scene was the active one, so the world has to have put another live scene in
    // its place.
    EXPECT_NE(world.ActiveScene(), level);
    ASSERT_NE(world.GetScene(world.ActiveScene()), nullptr);
    EXPECT_EQ(world.GetScene(world.ActiveScene())->state, SceneState::Live);
    // Keeper and KeeperChild. The other two are gone without a frame having been run.
    EXPECT_EQ(world.ObjectCount(), 2u);

    calls.clear();
    RunFrames(1);
    EXPECT_EQ(CountOf("Keeper.OnUpdate"), 1u);
    EXPECT_EQ(CountOf("KeeperChild.OnUpdate"), 1u);
    EXPECT_EQ(world.Find("Keeper"), &keeper->GetGameObject());
}

TEST_F(SceneTest, StartThatUnloadsItsOwnSceneEndsTheRestOfThatScene) {
    const SceneId splash = world.CreateScene("Splash", SceneState::Live);
    world.SetActiveScene(splash);
    HookRecorder* loader = MakeRecorded("Loader");
    MakeRecorded("Logo");
    MakeRecorded("Music");
    const SceneId menu = world.CreateScene("Menu", SceneState::Live);
    // world is a member of the fixture and cannot be captured by its plain name, so the capture
    // binds a new reference to it.
    loader->onStart = [&world = world, splash, menu](HookRecorder&) {
        // Menu becomes active before Splash goes, so the unload does not take the active scene
        // away.
        world.SetActiveScene(menu);
        world.UnloadScene(splash);
    };
    calls.clear();
    RunFrames(2);
    // Each root of the scene ends in turn; Logo and Music never start.
    EXPECT_EQ(calls, (CallLog{"Loader.OnStart", "Loader.OnDisable", "Loader.OnDestroy", "Logo.OnDisable",
                              "Logo.OnDestroy", "Music.OnDisable", "Music.OnDestroy"}));
    EXPECT_EQ(world.ObjectCount(), 0u);
}

TEST_F(SceneTest, ObjectSpawnedByAnOnDestroyDuringUnloadGoesWithTheScene) {
    const SceneId level = world.CreateScene("Level", SceneState::Live);
    world.SetActiveScene(level);
    HookRecorder* leaf = MakeRecorded("Leaf");
    // A leaf leaves a puff of dust behind, made in the scene that is going away.
    leaf->onDestroy = [this](HookRecorder&) { MakeRecorded("Puff"); };
    calls.clear();

    world.UnloadScene(level);
    // Puff goes from OnCreate to OnDestroy within the one UnloadScene call, with no OnStart
    // because no frame comes between. An unload that worked only from a list of roots taken
    // beforehand would leave Puff behind.
    EXPECT_EQ(calls, (CallLog{"Leaf.OnDisable", "Leaf.OnDestroy", "Puff.OnCreate", "Puff.OnEnable", "Puff.OnDisable",
                              "Puff.OnDestroy"}));
    EXPECT_EQ(world.ObjectCount(), 0u);
}

TEST_F(SceneTest, UnloadingTheOnlySceneMakesAFreshActiveOne) {
    const SceneId first = world.ActiveScene();
    MakeRecorded("Leaf");
    world.UnloadScene(first);
    // Unloading must leave a usable active scene, since the CreateGameObject call below names none
    // and relies on it.
    EXPECT_NE(world.ActiveScene(), first);
    EXPECT_EQ(world.ObjectCount(), 0u);
    GameObject* g = world.CreateGameObject("Next");
    EXPECT_EQ(g->GetScene(), world.ActiveScene());
    EXPECT_TRUE(world.IsLive(*g));
}

TEST_F(SceneTest, PersistentAndTemplateScenesCannotBeUnloadedWhileRunning) {
    MakeRecorded("Keeper");
    world.DontDestroyOnLoad(*world.Find("Keeper"));
    world.CreateGameObjectInScene("Stencil", World::TemplateScene);
    world.UnloadScene(World::PersistentScene);
    world.UnloadScene(World::TemplateScene);
    // Template objects count here too: Keeper and Stencil make two.
    EXPECT_EQ(world.ObjectCount(), 2u);
    EXPECT_EQ(CountOf("Keeper.OnDestroy"), 0u);
}

TEST_F(SceneTest, FindSkipsInactiveDestroyedAndTemplateObjects) {
    GameObject* a = world.CreateGameObject("Bag");
    a->SetTag("Player");
    GameObject* hidden = world.CreateGameObject("Hidden");
    hidden->SetActive(false);
    // The tag lets the FindWithTag check below show that templates are skipped there as well as in
    // Find.
    world.CreateGameObjectInScene("Stencil", World::TemplateScene)->SetTag("Template");
    GameObject* gone = world.CreateGameObject("Gone");
    // No frame runs in this test, so Gone is still in memory and must be skipped on its pending
    // destroy alone.
    world.Destroy(*gone);

    EXPECT_EQ(world.Find("Bag"), a);
    EXPECT_EQ(world.Find("Hidden"), nullptr);
    EXPECT_EQ(world.Find("Stencil"), nullptr);
    EXPECT_EQ(world.Find("Gone"), nullptr);
    EXPECT_EQ(world.FindWithTag("Player"), a);
    EXPECT_EQ(world.FindWithTag("Template"), nullptr);
    EXPECT_TRUE(a->CompareTag("Player"));
}

TEST_F(SceneTest, FindObjectsOfTypeIncludesInactiveOnlyWhenAsked) {
    Scarecrow* visible = world.CreateGameObject("Field")->AddComponent<Scarecrow>();
    GameObject* shed = world.CreateGameObject("Shed");
    shed->SetActive(false);
    // Its object is already inactive, so this one turns up only with IncludeInactive::Yes. The
    // template's component below turns up with neither setting.
    Scarecrow* stored = shed->AddComponent<Scarecrow>();
    world.CreateGameObjectInScene("Stencil", World::TemplateScene)->AddComponent<Scarecrow>();

    std::vector<Scarecrow*> active;
    world.FindObjectsOfType(active);
    EXPECT_EQ(active, std::vector<Scarecrow*>{visible});
    std::vector<Scarecrow*> all;
    world.FindObjectsOfType(all, IncludeInactive::Yes);
    EXPECT_EQ(all, (std::vector<Scarecrow*>{visible, stored}));
    EXPECT_EQ(world.FindObjectOfType<Scarecrow>(), visible);
    // Now both Scarecrows outside the template scene are inactive, so the plain lookup gives null
    // and the inclusive one gives the first again.
    visible->GetGameObject().SetActive(false);
    EXPECT_EQ(world.FindObjectOfType<Scarecrow>(), nullptr);
    EXPECT_EQ(world.FindObjectOfType<Scarecrow>(IncludeInactive::Yes), visible);
}

TEST_F(SceneTest, ComponentLookupsInChildrenAndParents) {
    GameObject* root = world.CreateGameObject("Root");
    GameObject* middle = world.CreateGameObject("Middle", &root->GetTransform());
    GameObject* off = world.CreateGameObject("Off", &middle->GetTransform());
    GameObject* leaf = world.CreateGameObject("Leaf", &off->GetTransform());
    off->SetActive(false);
    // The components are added in the order middle, leaf, root. Results that read root, middle,
    // leaf therefore show that the lookup follows the tree and not the order of adding.
    Scarecrow* onMiddle = middle->AddComponent<Scarecrow>();
    Scarecrow* onLeaf = leaf->AddComponent<Scarecrow>();
    Scarecrow* onRoot = root->AddComponent<Scarecrow>();

    EXPECT_EQ(root->GetComponent<Scarecrow>(), onRoot);
    EXPECT_EQ(middle->GetComponentInChildren<Scarecrow>(), onMiddle) << "the object itself comes first";
    // Off is inactive, which hides everything below it, even though Leaf was not switched off
    // itself.
    EXPECT_EQ(off->GetComponentInChildren<Scarecrow>(), nullptr);
    EXPECT_EQ(off->GetComponentInChildren<Scarecrow>(IncludeInactive::Yes), onLeaf);
    std::vector<Scarecrow*> below;
    root->GetComponentsInChildren(below);
    EXPECT_EQ(below, (std::vector<Scarecrow*>{onRoot, onMiddle}));
    below.clear();
    root->GetComponentsInChildren(below, IncludeInactive::Yes);
    EXPECT_EQ(below, (std::vector<Scarecrow*>{onRoot, onMiddle, onLeaf}));

    // Leaf sits under the inactive Off and so is not active in the hierarchy; the flag lets the
    // search accept its component all the same.
    EXPECT_EQ(leaf->GetComponentInParent<Scarecrow>(IncludeInactive::Yes), onLeaf);
    // Off has no Scarecrow of its own, so the search climbs to the nearest parent that has one.
    EXPECT_EQ(off->GetComponentInParent<Scarecrow>(), onMiddle);
    world.Destroy(*onMiddle);
    EXPECT_EQ(off->GetComponentInParent<Scarecrow>(), onRoot) << "a component on its way out is skipped";
    // Walking a path from a transform passes through the inactive Off, unlike the world's Find,
    // which skips inactive objects.
    EXPECT_NE(root->GetTransform().Find("Middle/Off/Leaf"), nullptr);
}

TEST_F(SceneTest, ComponentsAddedByTypeName) {
    ComponentTypes::Register<HookRecorder>();  // scenes name classes registered at start-up
    Component* c = world.CreateGameObject("Field")->AddComponent("HookRecorder");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->TypeName(), "HookRecorder");
    EXPECT_EQ(CountOf("Field.OnCreate"), 1u);
    // A type name that is not registered gives null; the object it was asked for has been created
    // by then.
    EXPECT_EQ(world.CreateGameObject("Other")->AddComponent("NoSuchThing"), nullptr);
}

TEST_F(SceneTest, LayersAreCheckedAndNamed) {
    GameObject* g = world.CreateGameObject("Leaf");
    g->SetLayer(4);
    EXPECT_EQ(g->GetLayer(), 4);
    g->SetLayer(32);
    EXPECT_EQ(g->GetLayer(), 4) << "out of range is refused";
    EXPECT_TRUE(Log::Contains(LogLevel::Warning, "Layer 32"));
    EXPECT_EQ(Layers::NameToLayer("Water"), 4);
    EXPECT_EQ(Layers::NameToLayer("Nope"), -1);
    // Unknown names must be left out of the mask: bits 0 and 5 give 1 + 32 = 33. Using the -1 of
    // an unknown name as a shift count would be undefined.
    EXPECT_EQ(Layers::Mask({"Default", "UI", "Nope"}), (1u << 0) | (1u << 5));
}

// The world's own teardown: live objects (persistent ones too) are disabled and destroyed,
// template objects get nothing.
TEST(WorldTeardownTest, DestroyingTheWorldEndsEveryLiveObject) {
    Log::SetEcho(false);
    CallLog calls;
    // The log pointer is static, so it serves every recorder. It has to stay set until the World
    // below is gone, because the destructor's hooks still write through it.
    HookRecorder::log = &calls;
    {
        // The inner scope makes the destructor run before the checks, while calls, declared
        // outside, is still alive to receive the hooks.
        World world;
        world.CreateGameObject("Live")->AddComponent<HookRecorder>();
        GameObject* keeper = world.CreateGameObject("Keeper");
        keeper->AddComponent<HookRecorder>();
        world.DontDestroyOnLoad(*keeper);
        world.CreateGameObjectInScene("Stencil", World::TemplateScene)->AddComponent<HookRecorder>();
        world.RunFrame(1.0f / 30);
        // Drops the hooks of set-up and of the frame, leaving the log to the destructor.
        calls.clear();
    }
    HookRecorder::log = nullptr;
    EXPECT_EQ(calls, (CallLog{"Live.OnDisable", "Live.OnDestroy", "Keeper.OnDisable", "Keeper.OnDestroy"}));
    // Once the scope has closed there is no current world, which TryCurrent reports as null.
    EXPECT_EQ(World::TryCurrent(), nullptr);
}

TEST(WorldTeardownTest, ObjectMadeWhileTheWorldShutsDownDoesNotCrashIt) {
    Log::SetEcho(false);
    CallLog calls;
    HookRecorder::log = &calls;
    {
        World world;
        // Keeper's OnDestroy instantiates this template through a raw pointer, so the teardown has
        // to end persistent objects while templates still exist.
        GameObject* puff = world.CreateGameObjectInScene("Puff", World::TemplateScene);
        GameObject* keeper = world.CreateGameObject("Keeper");
        HookRecorder* recorder = keeper->AddComponent<HookRecorder>();
        world.DontDestroyOnLoad(*keeper);
        // A persistent object leaving something behind as the last scenes go.
        recorder->onDestroy = [puff](HookRecorder&) {
            World::Current().Instantiate(*puff);
            World::Current().CreateGameObject("Dust");
        };
        world.RunFrame(1.0f / 30);
        calls.clear();
    }
    HookRecorder::log = nullptr;
    // Neither the copy of Puff nor Dust has a recorder, so only Keeper shows up; what matters is
    // that the destructor copes with the two late objects and returns.
    EXPECT_EQ(calls, (CallLog{"Keeper.OnDisable", "Keeper.OnDestroy"}));
}

}  // namespace
