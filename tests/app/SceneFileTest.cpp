/*
 * Checks how JSON scene, template and config files become live objects in a World, and that a
 * scene written from live objects loads back. The tests write their files into a temporary folder
 * that serves as the asset root, load them through SceneManager or Resources, then look at the
 * objects found by name. Probe and Settings give the loader fields of several kinds to fill, and
 * Probe also records its lifecycle calls. The asset root, the asset cache, the message log and
 * Probe's record are static, so the fixture sets them afresh before each test.
 */
#include "engine/app/ConfigAssets.h"
#include "engine/app/ObjectTemplate.h"
#include "engine/app/SceneFile.h"
#include "engine/app/SceneManager.h"
#include "engine/core/Log.h"
#include "engine/json/Json.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>

namespace engine {
namespace {

ENGINE_ENUM(Mood, Calm, Busy)

class Settings final : public Asset {
    ENGINE_ASSET(Settings)

public:
    // The tests that read speed store 3.5, 2 or 4, never this default, so a field that was not
    // loaded shows up.
    float speed = 1;
    std::vector<std::string> names;
    void VisitFields(FieldVisitor& v) override {
        Visit(v, "speed", speed);
        Visit(v, "names", names);
    }
};

// Carries a number, an enum, an asset and references to an object, a transform, another component
// and a template, so one component covers the kinds of field a scene file can set.
class Probe final : public Component {
    ENGINE_COMPONENT(Probe)

public:
    std::int32_t count = 0;
    Mood mood = Mood::Calm;
    Ref<GameObject> other;
    Ref<Transform> point;
    Ref<Probe> peer;
    Ref<GameObject> prefab;
    AssetRef<Settings> settings;
    std::vector<std::string>* events = nullptr;

    // The strings are the keys under "fields" in the JSON. A key that matches none of them, such
    // as "cuont", leaves the member at its default.
    void VisitFields(FieldVisitor& v) override {
        Visit(v, "count", count);
        Visit(v, "mood", mood);
        Visit(v, "other", other);
        Visit(v, "point", point);
        Visit(v, "peer", peer);
        Visit(v, "prefab", prefab);
        Visit(v, "settings", settings);
    }
    // Shared by all Probes, so it gives the order of calls across objects, not just within one.
    static inline std::vector<std::string> log;
    void OnCreate() override { log.push_back("create " + GetGameObject().GetName()); }
    void OnEnable() override { log.push_back("enable " + GetGameObject().GetName()); }
};

class SceneFileTest : public ::testing::Test {
protected:
    // Types are registered before anything loads, since the files name them only by string. The
    // cache has to be emptied because tests reuse paths with other contents: config/Fast holds
    // speed 3.5 in one test and 2 in another.
    void SetUp() override {
        ComponentTypes::Register<Probe>();
        RegisterConfigAsset<Settings>();
        ObjectTemplate::RegisterLoader();
        Assets::SetRoot(dir.Path());
        Assets::ClearCache();
        Probe::log.clear();
        Log::Clear();
    }
    // Runs before the fixture's members are destroyed, so cached assets are dropped while world
    // and the folder still exist.
    void TearDown() override { Assets::ClearCache(); }
    void Write(const std::string& relative, const std::string& text) { dir.WriteFile(relative, text); }

    testing::TempDir dir;
    World world;
};

TEST_F(SceneFileTest, BuildsHierarchyPosesAndFieldsWithReferencesInBothDirections) {
    // The file lies at config/Fast.json under the asset root; the scene below refers to it as
    // config/Fast, without the extension.
    Write("config/Fast.json", R"({"type":"Settings","fields":{"speed":3.5,"names":["a","b"]}})");
    Write("scenes/Yard.json", R"({"objects":[
      {"name":"A","id":1,"tag":"Player","position":[1,2,3],"rotation":[0,90,0],
       "components":[{"type":"Probe","fields":{"count":4,"mood":"Busy","other":{"ref":2},"point":{"ref":3},
                      "peer":{"ref":2},"settings":"config/Fast"}}],
       "children":[{"name":"Hand","id":3,"position":[0,0,1]}]},
      {"name":"B","id":2,"active":false,"components":[{"type":"Probe","fields":{"peer":{"ref":1}}}]}
    ]})");
    SceneManager::LoadNow(world, "Yard");
    GameObject* a = world.Find("A");
    ASSERT_NE(a, nullptr);
    Probe* pa = a->GetComponent<Probe>();
    EXPECT_EQ(pa->count, 4);
    EXPECT_EQ(pa->mood, Mood::Busy);
    EXPECT_EQ(pa->other->GetName(), "B");
    EXPECT_EQ(pa->point->GetGameObject().GetName(), "Hand");
    EXPECT_EQ(pa->peer->GetGameObject().GetName(), "B");
    ASSERT_TRUE(pa->settings);
    EXPECT_EQ(pa->settings->speed, 3.5f);
    // Closes the circle: A names id 2 before B has been read, and B names id 1 after A, so both a
    // forward and a backward reference must resolve.
    EXPECT_EQ(pa->peer->peer.Get(), pa);
    // Hand sits one unit ahead of A, which faces +X after turning 90 degrees right.
    const Vector3 hand = pa->point->Position();
    // A stands at (1,2,3) and the turn takes Hand's local (0,0,1) to (1,0,0), which gives (2,2,3).
    // The tolerance absorbs rounding in the rotation.
    EXPECT_NEAR(hand.x, 2, 1e-5);
    EXPECT_NEAR(hand.y, 2, 1e-5);
    EXPECT_NEAR(hand.z, 3, 1e-5);
    EXPECT_TRUE(a->CompareTag("Player"));
    // B is inactive: created, never enabled; every creation comes before any enabling.
    EXPECT_EQ(Probe::log, (std::vector<std::string>{"create A", "create B", "enable A"}));
    EXPECT_EQ(SceneManager::ActiveSceneName(), "Yard");
}

TEST_F(SceneFileTest, TemplateReferencesLoadIntoTheTemplateSceneAndInstanceWithCopiedFields) {
    Write("templates/Leaf.json", R"({"type":"ObjectTemplate","object":{"name":"Leaf","id":1,
      "components":[{"type":"Probe","fields":{"count":7,"point":{"ref":2}}}],
      "children":[{"name":"Tip","id":2}]}})");
    Write("scenes/Yard.json", R"({"objects":[{"name":"Pool","components":[{"type":"Probe","fields":{"prefab":{"template":"templates/Leaf"}}}]}]})");
    SceneManager::LoadNow(world, "Yard");
    Probe* pool = world.Find("Pool")->GetComponent<Probe>();
    ASSERT_TRUE(pool->prefab);
    EXPECT_TRUE(pool->prefab->IsTemplate());
    EXPECT_EQ(std::count(Probe::log.begin(), Probe::log.end(), "create Leaf"), 0);  // templates get no lifecycle

    // Copies the template's root under Pool; the count of 7 set in the template file must come
    // along.
    GameObject* copy = world.Instantiate(*pool->prefab, &pool->GetTransform());
    Probe* leaf = copy->GetComponent<Probe>();
    EXPECT_EQ(leaf->count, 7);
    // The reference inside the template points at the copy's own child.
    EXPECT_EQ(leaf->point.Get(), copy->GetTransform().Find("Tip"));
    EXPECT_EQ(ObjectTemplate::PathOf(*pool->prefab), "templates/Leaf");
}

TEST_F(SceneFileTest, BrokenScenesFailWithTheFileNamedAndLeaveTheCurrentSceneAlone) {
    Write("scenes/Good.json", R"({"objects":[{"name":"Keeper"}]})");
    SceneManager::LoadNow(world, "Good");
    struct Case {
        const char* name;
        const char* text;  // null: no file
        const char* inMessage;
    };
    // Each case breaks one thing, and inMessage is the part of the error that lets a reader find
    // it.
    const Case cases[] = {
        {"Missing", nullptr, "unknown scene 'Missing'"},
        {"Malformed", R"({"objects":[{"name":"X",}]})", "Malformed.json"},
        {"UnknownType", R"({"objects":[{"components":[{"type":"NoSuchThing"}]}]})", "unknown component type"},
        {"BadRef", R"({"objects":[{"components":[{"type":"Probe","fields":{"other":{"ref":99}}}]}]})", "no object with id 99"},
        {"WrongKind", R"({"objects":[{"components":[{"type":"Probe","fields":{"count":"four"}}]}]})", "count"},
        {"MissingAsset", R"({"objects":[{"components":[{"type":"Probe","fields":{"settings":"config/Nope"}}]}]})",
         "config/Nope"},
        {"DuplicateId", R"({"objects":[{"id":1},{"id":1}]})", "used twice"},
        {"BadLayer", R"({"objects":[{"layer":"NoSuchLayer"}]})", "unknown layer"},
    };
    // All cases run against the same world, so Keeper must outlast every failed load in turn. Only
    // SceneLoadError is caught: another exception type would escape and fail the test.
    for (const Case& c : cases) {
        if (c.text) Write(std::string("scenes/") + c.name + ".json", c.text);
        try {
            SceneManager::LoadNow(world, c.name);
            ADD_FAILURE() << c.name << " loaded";
        } catch (const SceneLoadError& e) {
            EXPECT_NE(std::string(e.what()).find(c.inMessage), std::string::npos) << e.what();
        }
        EXPECT_NE(world.Find("Keeper"), nullptr) << c.name;
        EXPECT_EQ(SceneManager::ActiveSceneName(), "Good") << c.name;
    }
}

TEST_F(SceneFileTest, UnknownFieldsAndKeysAreWarnedNotFatal) {
    // Two misspellings at different levels: "colour" is a key of the object, "cuont" a field of
    // the component.
    Write("scenes/Typo.json", R"({"objects":[{"name":"A","colour":"red","components":[{"type":"Probe","fields":{"cuont":1}}]}]})");
    SceneManager::LoadNow(world, "Typo");
    EXPECT_TRUE(Log::Contains(LogLevel::Warning, "cuont"));
    EXPECT_TRUE(Log::Contains(LogLevel::Warning, "colour"));
}

TEST_F(SceneFileTest, WriterOutputLoadsBackToTheSameObjects) {
    Write("config/Fast.json", R"({"type":"Settings","fields":{"speed":2}})");
    Write("templates/Leaf.json", R"({"type":"ObjectTemplate","object":{"name":"Leaf"}})");
    GameObject* root = world.CreateGameObject("Root");
    root->SetLayer(5);
    root->GetTransform().SetLocalPosition({1, 2, 3});
    GameObject* child = world.CreateGameObject("Child", &root->GetTransform());
    child->SetActive(false);
    // Count, mood and the references all differ from Probe's defaults, so one lost on the way
    // would come back as 0, Calm or empty.
    auto* probe = root->AddComponent<Probe>();
    probe->count = 9;
    probe->mood = Mood::Busy;
    // No id is set by hand; the link to Child survives only if the written document itself
    // identifies the child.
    probe->point = &child->GetTransform();
    probe->settings = Assets::Load<Settings>("config/Fast");
    probe->prefab = Assets::Load<ObjectTemplate>("templates/Leaf")->Root();

    // Only the root is handed over; Child has to be written as part of its hierarchy.
    const JsonValue document = SceneWriter::Write({root});
    Write("scenes/Written.json", Json::WritePretty(document));
    SceneManager::LoadNow(world, "Written");
    GameObject* loaded = world.Find("Root");
    ASSERT_NE(loaded, nullptr);
    Probe* p = loaded->GetComponent<Probe>();
    EXPECT_EQ(p->count, 9);
    EXPECT_EQ(p->mood, Mood::Busy);
    EXPECT_EQ(p->point->GetGameObject().GetName(), "Child");
    EXPECT_FALSE(p->point->GetGameObject().IsActiveSelf());
    EXPECT_EQ(p->settings->speed, 2.0f);
    EXPECT_EQ(p->prefab->GetName(), "Leaf");
    EXPECT_EQ(loaded->GetLayer(), 5);
    EXPECT_EQ(loaded->GetTransform().LocalPosition(), (Vector3{1, 2, 3}));
}

TEST_F(SceneFileTest, BackgroundLoadClimbsToNinetyPercentAndWaitsForActivation) {
    std::string objects;
    for (int i = 0; i < 300; ++i) objects += std::string(i ? "," : "") + R"({"name":"O)" + std::to_string(i) + R"(","components":[{"type":"Probe"}]})";
    Write("scenes/Big.json", "{\"objects\":[" + objects + "]}");
    Write("scenes/Small.json", R"({"objects":[{"name":"Old"}]})");
    // LoadSceneAsync takes no world, so the one to load into is set here.
    SceneManager::Install(world);
    SceneManager::LoadNow(world, "Small");

    auto op = SceneManager::LoadSceneAsync("Big");
    // Held back before the first frame runs, so the new scene cannot go live during the loop.
    op->SetAllowSceneActivation(false);
    float last = 0;
    int frames = 0;
    // The limit of 100 frames ends the loop if progress stalls. At 64 pieces a frame, 600 pieces
    // need about ten.
    while (op->Progress() < 0.9f && frames < 100) {
        world.RunFrame(1.0f / 30);
        EXPECT_GE(op->Progress(), last);
        last = op->Progress();
        ++frames;
    }
    EXPECT_GT(frames, 3);  // 300 objects and 300 components at 64 a frame take several frames
    // Further frames must not push progress past 0.9 while activation is held back.
    for (int i = 0; i < 5; ++i) world.RunFrame(1.0f / 30);
    EXPECT_FLOAT_EQ(op->Progress(), 0.9f);
    EXPECT_FALSE(op->IsDone());
    EXPECT_NE(world.Find("Old"), nullptr);  // the old scene runs on meanwhile
    EXPECT_EQ(world.Find("O0"), nullptr);   // nothing of the new one is live yet

    op->SetAllowSceneActivation(true);
    // A single frame is enough to swap the scenes once activation is allowed.
    world.RunFrame(1.0f / 30);
    EXPECT_TRUE(op->IsDone());
    EXPECT_FLOAT_EQ(op->Progress(), 1.0f);
    EXPECT_EQ(world.Find("Old"), nullptr);
    EXPECT_NE(world.Find("O299"), nullptr);
    EXPECT_EQ(SceneManager::ActiveSceneName(), "Big");
    SceneManager::Uninstall();
}

TEST_F(SceneFileTest, ResourcesAreFoundByNameUnderTheResourcesFolderIncludingSubfolders) {
    Write("resources/SO/Tuning.json", R"({"type":"Settings","fields":{"speed":4}})");
    auto settings = Resources::Load<Settings>("SO/Tuning");
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->speed, 4.0f);
    EXPECT_EQ(Resources::Load<Settings>("SO/Missing"), nullptr);  // absent: none, no throw
    Write("resources/Wrong.json", R"({"type":"SomethingElse","fields":{}})");
    // A file of another type gives null too, whereas a missing asset named by a scene field makes
    // that scene's load fail.
    EXPECT_EQ(Resources::Load<Settings>("Wrong"), nullptr);
}

TEST_F(SceneFileTest, ObjectsMarkedToSurviveStayAcrossASceneLoad) {
    Write("scenes/One.json", R"({"objects":[{"name":"Keeper"},{"name":"Gone"}]})");
    Write("scenes/Two.json", R"({"objects":[{"name":"New"}]})");
    SceneManager::LoadNow(world, "One");
    // Marked after the first load and before the second, which removes the unmarked Gone.
    world.DontDestroyOnLoad(*world.Find("Keeper"));
    SceneManager::LoadNow(world, "Two");
    EXPECT_NE(world.Find("Keeper"), nullptr);
    EXPECT_EQ(world.Find("Gone"), nullptr);
    EXPECT_NE(world.Find("New"), nullptr);
}

}  // namespace
}  // namespace engine
