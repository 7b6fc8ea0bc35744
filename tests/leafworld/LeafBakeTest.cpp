// The baker on the sample yard, and the game starting from what it baked: counts per area
// written back into the polygons, leaves on the ground and never under the shed, the same
// bytes for the same seed, stress yards of any size, and a start-up that reports exact totals
// and draws the active area from its first frame.

#include "tests/leafworld/LeafWorldTestSupport.h"

#include "engine/app/SceneFile.h"
#include "engine/app/SceneManager.h"
#include "engine/json/Json.h"
#include "game/foundation/EventSystemManager.h"
#include "game/leafworld/GeneratedLeafObject.h"
#include "tests/support/RunProgram.h"
#include "tools/leafbaker/SampleYard.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <numeric>
#include <sstream>

namespace game::leafworldtest {
namespace {

namespace fs = std::filesystem;
using engine::Vector3;

std::string Slurp(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The fields of every component of `type` in a scene file, in file order.
std::vector<engine::JsonValue> ComponentFields(const engine::JsonValue& document, std::string_view type) {
    std::vector<engine::JsonValue> found;
    std::function<void(const engine::JsonValue&)> walk = [&](const engine::JsonValue& object) {
        if (const auto* components = object.Find("components")) {
            for (const auto& c : components->AsArray()) {
                if (c.Find("type")->AsString() == type) found.push_back(c.Find("fields") ? *c.Find("fields") : engine::JsonValue());
            }
        }
        if (const auto* children = object.Find("children")) {
            for (const auto& child : children->AsArray()) walk(child);
        }
    };
    for (const auto& object : document.Find("objects")->AsArray()) walk(object);
    return found;
}

class BakeTest : public LeafWorldTest {
protected:
    void SetUp() override {
        LeafWorldTest::SetUp();
        leafbaker::SampleYard{}.Write(dir.Path(), "Sample");
    }
    leafbaker::BakeReport Bake(const std::function<void(leafbaker::BakeOptions&)>& adjust = {}) {
        leafbaker::BakeOptions options;
        options.assetsDir = dir.Path();
        options.scene = "Sample";
        options.seed = 5;
        if (adjust) adjust(options);
        leafbaker::BakeReport report = leafbaker::BakeYard(options);
        engine::Assets::SetRoot(dir.Path());
        engine::Assets::ClearCache();
        return report;
    }
    engine::JsonValue SceneDocument(const std::string& root = {}) const {
        return engine::Json::Parse(Slurp((root.empty() ? dir.Path() : root) + "/scenes/Sample.json"));
    }
    // Rewrites the sample scene's LeafManager fields and shed through `edit`.
    void EditScene(const std::function<void(engine::JsonValue& manager, engine::JsonValue& shed)>& edit) {
        engine::JsonValue document = SceneDocument();
        engine::JsonValue* manager = nullptr;
        engine::JsonValue* shed = nullptr;
        for (auto& object : document.Find("objects")->AsArray()) {
            if (object.Find("name")->AsString() == "Shed") shed = &object;
            if (object.Find("name")->AsString() == "LeafManager") manager = object.Find("components")->AsArray()[0].Find("fields");
        }
        edit(*manager, *shed);
        dir.WriteFile("scenes/Sample.json", engine::Json::WritePretty(document));
    }
    LeafManager* Start() {
        FreshWorld();
        engine::SceneManager::LoadNow(*world, "Sample");
        RunFrames(1);
        return LeafManager::Instance();
    }
};

TEST_F(BakeTest, TheBakeWritesEachAreasCountIntoItsPolygonAndPointsTheSceneAtTheSidecar) {
    const leafbaker::BakeReport report = Bake();
    // The sample's counts: the shipped pacing divided by 25.
    const std::map<LeafArea, int> asked{{LeafArea::MenLang, 60},     {LeafArea::RuKou, 100},   {LeafArea::CheDao, 160},
                                        {LeafArea::CheKu, 120},      {LeafArea::LanQiuChang, 360}, {LeafArea::QianYuan, 480},
                                        {LeafArea::GongJuPeng, 240}};
    ASSERT_EQ(report.areas.size(), 7u);
    for (const auto& area : report.areas) {
        EXPECT_EQ(area.requested, asked.at(area.area)) << engine::EnumName(area.area);
        EXPECT_EQ(area.placed, area.requested) << engine::EnumName(area.area);
    }
    EXPECT_EQ(report.leaves, 1520);
    EXPECT_EQ(report.grid.outOfGridLeaves, 0);
    const engine::JsonValue document = SceneDocument();
    EXPECT_EQ(ComponentFields(document, "LeafManager")[0].Find("bakedLeafData")->AsString(), "scenes/Sample.leaves");
    for (const engine::JsonValue& polygon : ComponentFields(document, "LeafSpawnArea")) {
        const LeafArea area = *engine::ParseEnum<LeafArea>(polygon.Find("leafArea")->AsString());
        EXPECT_EQ(polygon.Find("leafCount")->AsInteger(), asked.at(area));
    }
    EXPECT_TRUE(fs::exists(dir.File("scenes/Sample.leaves.bin")));
}

TEST_F(BakeTest, LeavesLieOnTheGroundOfTheirAreaAndNeverUnderTheShed) {
    Bake();
    LeafManager* manager = Start();
    ASSERT_NE(manager, nullptr);
    std::vector<LeafSpawnArea*> polygons;
    world->FindObjectsOfType(polygons);
    std::map<int, int> perType;
    int onTheBed = 0;
    for (const LeafEntity& leaf : manager->AllLeaves()) {
        const Vector3 p = leaf.position;
        const auto home = std::find_if(polygons.begin(), polygons.end(), [&](LeafSpawnArea* a) { return a->leafArea == leaf.leafArea; });
        ASSERT_NE(home, polygons.end());
        EXPECT_TRUE((*home)->ContainsWorldPoint(p));
        // The raised bed (x 5..9, z -10.5..-7.5) is 0.3 high; elsewhere the ground is at 0.
        // Within 5 cm of the bed's rim the physics shape rounds its edges off.
        const bool bed = p.x > 5 && p.x < 9 && p.z > -10.5f && p.z < -7.5f;
        const bool rim = p.x > 4.95f && p.x < 9.05f && p.z > -10.55f && p.z < -7.45f &&
                         !(p.x > 5.05f && p.x < 8.95f && p.z > -10.45f && p.z < -7.55f);
        onTheBed += bed ? 1 : 0;
        if (!rim) {
            EXPECT_NEAR(p.y, (bed ? 0.3f : 0.0f) + leafbaker::LeafPlacer::LeafGroundLift, 1e-4f);
        }
        EXPECT_FALSE(p.x > -20.5f && p.x < -15.5f && p.z > 6.5f && p.z < 11.5f) << "under the shed";
        // Leaves are 0.13 to 0.24 m long; the built-in leaf mesh is 1 m.
        EXPECT_GE(leaf.scale, 0.13f - 1e-5f);
        EXPECT_LE(leaf.scale, 0.24f + 1e-5f);
        EXPECT_NEAR(glm::length(leaf.rotation), 1.0f, 1e-5f);
        ++perType[leaf.leafType];
    }
    EXPECT_GT(onTheBed, 0);
    EXPECT_EQ(perType.size(), 4u);  // every type is used
    // The grid's heights see the bed too.
    Vector3 grounded, normal;
    ASSERT_TRUE(manager->GridRuntime()->TrySampleHeight({7, 5, -9}, grounded, normal));
    EXPECT_NEAR(grounded.y, 0.3f, 1e-4f);
}

TEST_F(BakeTest, TheSameSeedBakesTheSameBytes) {
    Bake();
    const std::string first = Slurp(dir.File("scenes/Sample.leaves.bin"));
    Bake();  // again, from the scene it rewrote: the counts ask for the same again
    EXPECT_EQ(Slurp(dir.File("scenes/Sample.leaves.bin")), first);
    Bake([](leafbaker::BakeOptions& o) { o.seed = 6; });
    EXPECT_NE(Slurp(dir.File("scenes/Sample.leaves.bin")), first);
}

TEST_F(BakeTest, AreasGetTheLeavesThatWerePlacedWhenSomeFindNoGround) {
    // The shed now covers the porch's left half (x -24.5..-17.5 of -28..-14) and each leaf
    // gets a single try, so about half the porch's 60 leaves find no ground.
    EditScene([](engine::JsonValue& manager, engine::JsonValue& shed) {
        manager.Add("maxPlacementAttemptsPerLeaf", 1);
        *shed.Find("position") = engine::JsonValue(engine::JsonValue::Array{-21, 1.5, -9.5});
        *shed.Find("scale") = engine::JsonValue(engine::JsonValue::Array{7, 3, 17});
    });
    const leafbaker::BakeReport report = Bake();
    const auto porch = std::find_if(report.areas.begin(), report.areas.end(), [](const auto& a) { return a.area == LeafArea::MenLang; });
    ASSERT_NE(porch, report.areas.end());
    EXPECT_LT(porch->placed, 50);
    EXPECT_GT(porch->placed, 10);
    EXPECT_EQ(report.failed, porch->requested - porch->placed);

    LeafManager* manager = Start();
    PlayerManager* player = PlayerManager::Instance();
    EXPECT_EQ(player->GetAreaTotalCount(LeafArea::MenLang), porch->placed);
    // Walking in reports the exact count, so the area display's share agrees with progress.
    std::vector<int> reported;
    const auto token = EventSystemManager::OnLeafAreaChanged.Add([&](LeafArea area, int, int total) {
        if (area == LeafArea::MenLang) reported.push_back(total);
    });
    player->GetTransform().SetPosition({-16, 0, 19.5f});  // out of every area first
    RunFrames(1);
    player->GetTransform().SetPosition({-16, 0, -10});
    RunFrames(1);
    EventSystemManager::OnLeafAreaChanged.Remove(token);
    EXPECT_EQ(reported, std::vector<int>{static_cast<int>(porch->placed)});
    EXPECT_EQ(player->GetAreaTotalCount(LeafArea::MenLang), porch->placed);
    // Clearing the porch completes it: the total is what exists.
    player->DebugCompleteLeafArea(LeafArea::MenLang);
    EXPECT_TRUE(player->IsAreaCompleted(LeafArea::MenLang));
    EXPECT_EQ(player->GetAreaCollectedCount(LeafArea::MenLang), porch->placed);
    int collected = 0;
    for (const LeafEntity& leaf : manager->AllLeaves()) collected += leaf.isCollected ? 1 : 0;
    EXPECT_EQ(collected, porch->placed);
}

TEST_F(BakeTest, AStressYardSpreadsAnyTotalOverTheAreasIntoItsOwnFolder) {
    const std::string out = dir.File("stress");
    const leafbaker::BakeReport report = Bake([&](leafbaker::BakeOptions& o) {
        o.leaves = 10007;
        o.outDir = out;
    });
    EXPECT_EQ(report.leaves, 10007);
    // In proportion to 60 : 360 : 160 : 120 : 100 : 480 : 240 (of 1520), within one leaf.
    const std::map<LeafArea, double> share{{LeafArea::MenLang, 60},     {LeafArea::LanQiuChang, 360}, {LeafArea::CheDao, 160},
                                           {LeafArea::CheKu, 120},      {LeafArea::RuKou, 100},       {LeafArea::QianYuan, 480},
                                           {LeafArea::GongJuPeng, 240}};
    for (const auto& area : report.areas) {
        EXPECT_NEAR(static_cast<double>(area.placed), 10007.0 * share.at(area.area) / 1520.0, 1.0) << engine::EnumName(area.area);
    }
    EXPECT_TRUE(fs::exists(out + "/scenes/Sample.leaves.bin"));
    EXPECT_TRUE(fs::is_symlink(out + "/materials"));
    // The source scene stays unbaked.
    EXPECT_EQ(ComponentFields(SceneDocument(), "LeafManager")[0].Find("bakedLeafData"), nullptr);
    // And the folder loads as an asset folder of its own.
    engine::Assets::SetRoot(out);
    LeafManager* manager = Start();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->AllLeaves().size(), 10007u);
    EXPECT_EQ(PlayerManager::Instance()->GetAreaTotalCount(LeafArea::QianYuan),
              static_cast<int>(std::find_if(report.areas.begin(), report.areas.end(), [](const auto& a) {
                                   return a.area == LeafArea::QianYuan;
                               })->placed));
}

TEST_F(BakeTest, ApportioningKeepsTheTotalAndTheProportions) {
    struct Case {
        std::int64_t total;
        std::vector<std::int64_t> weights;
        std::vector<std::int64_t> parts;
    };
    const Case cases[] = {
        {10, {1, 1, 1}, {4, 3, 3}},     // ties go to the earlier area
        {10, {1, 2, 2}, {2, 4, 4}},     // exact
        {11, {1, 2, 2}, {2, 5, 4}},     // 2.2, 4.4, 4.4: the earlier 4.4 gets the spare leaf
        {5, {0, 3, 0}, {0, 5, 0}},
        {7, {0, 0}, {0, 0}},
    };
    for (const Case& c : cases) EXPECT_EQ(leafbaker::LeafPlacer::Apportion(c.total, c.weights), c.parts) << c.total;
    // A million over the shipped pacing: every area within one leaf of its exact share.
    const std::vector<std::int64_t> pacing{1500, 2500, 4000, 3000, 9000, 12000, 6000};
    const std::vector<std::int64_t> parts = leafbaker::LeafPlacer::Apportion(1000000, pacing);
    EXPECT_EQ(std::accumulate(parts.begin(), parts.end(), std::int64_t{0}), 1000000);
    for (std::size_t i = 0; i < pacing.size(); ++i) {
        EXPECT_NEAR(static_cast<double>(parts[i]), 1e6 * static_cast<double>(pacing[i]) / 38000.0, 1.0) << i;
    }
}

TEST_F(BakeTest, StartUpReportsExactTotalsAndDrawsTheActiveAreaFromTheFirstFrame) {
    Bake();
    DrawRecorder draws;
    LeafManager* manager = Start();
    ASSERT_NE(manager, nullptr);
    PlayerManager* player = PlayerManager::Instance();
    EXPECT_EQ(manager->AllLeaves().size(), 1520u);
    EXPECT_EQ(player->GetAreaTotalCount(LeafArea::QianYuan), 480);
    ASSERT_TRUE(player->HasActiveLeafArea());
    EXPECT_EQ(player->ActiveLeafArea(), LeafArea::MenLang);
    EXPECT_EQ(manager->ActiveLeafArea(), LeafArea::MenLang);
    // The first frame drew porch leaves only, some of the 60.
    std::vector<LeafSpawnArea*> polygons;
    world->FindObjectsOfType(polygons);
    const LeafSpawnArea* porch = *std::find_if(polygons.begin(), polygons.end(), [](auto* a) { return a->leafArea == LeafArea::MenLang; });
    EXPECT_GT(draws.positions.size(), 20u);
    EXPECT_LE(draws.positions.size(), 60u);
    for (const Vector3& p : draws.positions) EXPECT_TRUE(porch->ContainsWorldPoint(p));
    // The clearing order the spawn areas give: their order among their parent's children.
    std::vector<LeafArea> order;
    manager->GetSpawnAreaOrder(order);
    EXPECT_EQ(order, (std::vector<LeafArea>{LeafArea::MenLang, LeafArea::RuKou, LeafArea::CheDao, LeafArea::CheKu,
                                            LeafArea::LanQiuChang, LeafArea::QianYuan, LeafArea::GongJuPeng}));
}

TEST_F(BakeTest, AnAreaWithoutLeavesKeepsTheTotalItsPolygonReported) {
    YardSetup setup;
    setup.withCamera = false;
    setup.grid = FlatGrid({0, 0, 0}, 2, 4, 4);
    setup.leaves = {Leaf(1, 1, LeafArea::MenLang), Leaf(2, 1, LeafArea::MenLang)};
    setup.manager = [&](LeafManager& m) {
        // Polygons that report more than exists (the porch) and an area without leaves.
        const std::pair<LeafArea, int> reports[] = {{LeafArea::MenLang, 999}, {LeafArea::CheKu, 40}};
        for (const auto& [area, count] : reports) {
            engine::GameObject* g = world->CreateGameObjectInScene("Area", m.GetGameObject().GetScene());
            auto* polygon = g->AddComponent<LeafSpawnArea>();
            polygon->leafArea = area;
            polygon->leafCount = count;
            polygon->notifyWhenPlayerEnter = false;
            polygon->ResetToSquare();
        }
    };
    Yard yard = Build(setup);
    RunFrames(1);
    EXPECT_EQ(yard.player->GetAreaTotalCount(LeafArea::MenLang), 2);  // the exact count overwrote 999
    EXPECT_EQ(yard.player->GetAreaTotalCount(LeafArea::CheKu), 40);   // no leaves: the polygon's report stands
}

TEST_F(BakeTest, PerLeafObjectsShowTheActiveAreaWhenInstancingIsOff) {
    struct Case {
        bool instancing;
        std::vector<bool> shown;  // porch, porch, driveway, another owner's, out of range
    };
    const Case cases[] = {{false, {true, false, false, true, true}}, {true, {false, false, false, true, true}}};
    for (const Case& c : cases) {
        FreshWorld();
        YardSetup setup;
        setup.withCamera = false;
        setup.grid = FlatGrid({0, 0, 0}, 2, 4, 4);
        setup.leaves = {Leaf(1, 1, LeafArea::MenLang), Leaf(2, 1, LeafArea::MenLang), Leaf(3, 1, LeafArea::CheDao)};
        std::vector<engine::GameObject*> objects;
        setup.manager = [&](LeafManager& m) {
            m.renderDormantLeaves = c.instancing;
            engine::GameObject* root = world->CreateGameObjectInScene("Leaves", m.GetGameObject().GetScene());
            m.generatedLeafRoot = &root->GetTransform();
            const int indices[] = {0, 1, 2, 0, 7};
            for (int k = 0; k < 5; ++k) {
                engine::GameObject* g = world->CreateGameObject("Leaf", &root->GetTransform());
                auto* marker = g->AddComponent<GeneratedLeafObject>();
                marker->owner = k == 3 ? nullptr : &m;
                marker->leafIndex = indices[k];
                objects.push_back(g);
            }
        };
        // Leaf 1 is collected before the first frame.
        Yard yard = Build(setup);
        yard.manager->TryCompleteCollectLeaf(&yard.manager->AllLeaves()[1]);
        RunFrames(1);
        for (std::size_t k = 0; k < objects.size(); ++k) {
            EXPECT_EQ(objects[k]->IsActiveSelf(), c.shown[k]) << "object " << k << (c.instancing ? " with" : " without") << " instancing";
        }
        EXPECT_EQ(yard.manager->AllLeaves()[0].visualGO.Get(), objects[0]);
    }
}

TEST_F(BakeTest, TheBakerProgramReportsBadFlagsAndMissingScenes) {
    const engine::testing::ProgramResult bad = engine::testing::RunProgram("leafbaker", "--leaves many");
    EXPECT_EQ(bad.exitCode, 2);
    const engine::testing::ProgramResult missing =
        engine::testing::RunProgram("leafbaker", "--assets " + dir.Path() + " --scene Nowhere");
    EXPECT_EQ(missing.exitCode, 2);
    EXPECT_NE(missing.err.find("Nowhere.json"), std::string::npos) << missing.err;
    const engine::testing::ProgramResult good =
        engine::testing::RunProgram("leafbaker", "--assets " + dir.Path() + " --scene Sample --leaves 700 --out " + dir.File("o"));
    EXPECT_EQ(good.exitCode, 0) << good.err;
    EXPECT_NE(good.out.find("700 leaves in all"), std::string::npos) << good.out;
}

}  // namespace
}  // namespace game::leafworldtest
