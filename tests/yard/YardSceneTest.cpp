// The shipped yard (assets/scenes/MainScene.json and what it names), loaded through the real
// scene loader into a headless world with physics, as the game loads it: the area polygons lie
// on open ground and do not overlap, the player starts on the ground, steps can be climbed and
// raised beds cannot, the fence closes the yard, and the builder still writes what is shipped.

#include "engine/app/App.h"
#include "engine/app/SceneManager.h"
#include "engine/core/Asset.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/json/Json.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RaycastHit.h"
#include "engine/store/KeyValueStore.h"
#include "engine/store/Prefs.h"
#include "game/app/GameModule.h"
#include "game/control/PlayerInputManager.h"
#include "game/control/PlayerLeafSelectionManager.h"
#include "game/control/PlayerMoveManager.h"
#include "game/foundation/AudioManager.h"
#include "game/foundation/GameLayers.h"
#include "game/handling/HoldCollectButton.h"
#include "game/handling/HoldDiscardButton.h"
#include "game/handling/HoldRakeButton.h"
#include "game/handling/ModeChangeUI.h"
#include "game/handling/Rake.h"
#include "game/control/KeyHoldsButton.h"
#include "game/leafworld/LeafMoveLine.h"
#include "engine/render/MeshRenderer.h"
#include "game/handling/LeafDiscardManager.h"
#include "game/handling/TrashBin.h"
#include "game/leafworld/LeafManager.h"
#include "game/leafworld/LeafSpawnArea.h"
#include "game/ui/CoinCountUI.h"
#include "game/ui/GameInfoUI.h"
#include "tests/support/TempDir.h"
#include "tests/yard/ShippedYard.h"
#include "tools/yardbuilder/YardBuilder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using engine::Vector3;
using game::GameLayers;

constexpr float Frame = yardtest::ShippedYard::Frame;
constexpr std::uint32_t GroundMask = GameLayers::Mask(GameLayers::Ground);
constexpr std::uint32_t ObstacleMask = GameLayers::Mask(GameLayers::Obstacle);
// The yard's solid things; the player's own body is not one of them.
constexpr std::uint32_t NotGround = ~(GroundMask | GameLayers::Mask(GameLayers::Player));
// The default character controller: 2 m tall, radius 0.5, 0.08 skin, so it stands 1.08 m
// above the ground it is on, and climbs ledges up to 0.3 m.
constexpr float Stand = 1.08f;
constexpr float StepOffset = 0.3f;
// Room a leaf spot needs above it: nothing solid but ground within a player's height.
constexpr float ClearHeight = 2.0f;

// The pacing of the README: leaves per area.
const std::map<std::string, int> PacingLeaves = {
    {"MenLang", 1500}, {"RuKou", 2500},      {"CheDao", 4000},    {"CheKu", 3000},
    {"LanQiuChang", 9000}, {"QianYuan", 12000}, {"GongJuPeng", 6000},
};

std::string ReadText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The shipped yard, loaded once for the whole suite.
class YardSceneTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        yard = new yardtest::ShippedYard();
        world = yard->world.get();
        for (const engine::LogLine& line : engine::Log::Lines()) {
            if (line.level != engine::LogLevel::Info) loadProblems += line.text + "\n";
        }
    }
    static void TearDownTestSuite() {
        delete yard;
        world = nullptr;
    }

    static engine::GameObject& Find(const std::string& name) {
        engine::GameObject* g = world->Find(name);
        if (!g) throw std::runtime_error("no object '" + name + "' in the yard");
        return *g;
    }
    static engine::Bounds BoundsOf(const std::string& name) {
        return Find(name).GetComponent<engine::BoxCollider>()->GetBounds();
    }
    // The yard's area polygons (the player carries one more, for waking leaves, that holds none).
    static std::vector<game::LeafSpawnArea*> Areas() {
        std::vector<game::LeafSpawnArea*> all, areas;
        world->FindObjectsOfType(all);
        const engine::Transform& yardAreas = Find("LeafAreas").GetTransform();
        for (game::LeafSpawnArea* area : all) {
            if (area->GetTransform().IsChildOf(yardAreas)) areas.push_back(area);
        }
        return areas;
    }
    // The ground's height under (x, z), by a ray against the ground layer.
    static bool GroundAt(float x, float z, float& height) {
        engine::RaycastHit hit;
        if (!engine::Physics::Raycast({x, 50, z}, {0, -1, 0}, hit, 100, GroundMask)) return false;
        height = hit.point.y;
        return true;
    }

    // A character controller standing on the ground at (x, z), moved `frames` times by `step`
    // along the ground (and pressed down, as walking does). Returns where it ends.
    static Vector3 Walk(float x, float z, const Vector3& step, int frames) {
        float ground = 0;
        EXPECT_TRUE(GroundAt(x, z, ground));
        engine::GameObject& walker = *world->CreateGameObject("Walker");
        walker.GetTransform().SetPosition({x, ground + Stand + 0.02f, z});
        auto* controller = walker.AddComponent<engine::CharacterController>();
        EXPECT_EQ(controller->StepOffset(), StepOffset);
        world->RunFrame(Frame);
        for (int i = 0; i < frames; ++i) {
            controller->Move(step + Vector3{0, -0.1f, 0});
            world->RunFrame(Frame);
        }
        const Vector3 end = walker.GetTransform().Position();
        world->DestroyImmediate(walker);
        return end;
    }

    static inline yardtest::ShippedYard* yard = nullptr;
    static inline engine::World* world = nullptr;
    static inline std::string loadProblems;
};

TEST_F(YardSceneTest, LoadsWithEveryFieldKnownAndNothingMissing) {
    EXPECT_EQ(loadProblems, "");
    for (const char* name : {"Ground", "House", "Porch", "Garage", "GarageDoor", "EntrancePath", "BasketballCourt",
                             "ToolShed", "RaisedBeds", "Fence", "TrashBin", "BinTarget", "LeafAreas", "LeafManager",
                             "Main Camera", "Sun", "Player", "CollectPoint", "ActivateArea", "AudioManager",
                             "TouchControls", "HoldDiscardButton", "LeafDiscard", "HUD"}) {
        EXPECT_NE(world->Find(name), nullptr) << name;
    }
}

// Where a leaf may lie: a ray from above meets the ground layer there, and nothing else stands
// within a player's height above that spot (no wall, post, trunk, building or bin). Empty when
// it may, else what is wrong.
std::string LeafSpotProblem(float x, float z) {
    engine::RaycastHit hit;
    if (!engine::Physics::Raycast({x, 50, z}, {0, -1, 0}, hit, 100, GroundMask)) return "no ground";
    const float ground = hit.point.y;
    std::vector<engine::RaycastHit> hits;
    engine::Physics::RaycastAll({x, 50, z}, {0, -1, 0}, hits, 100, NotGround);
    for (const engine::RaycastHit& other : hits) {
        const engine::Bounds o = other.collider->GetBounds();
        if (o.Min().y < ground + ClearHeight && o.Max().y > ground + 0.02f) return "under " + other.gameObject->GetName();
    }
    return "";
}

TEST_F(YardSceneTest, EveryAreaPolygonLiesOnOpenGround) {
    // Points inside each polygon every 0.5 m, and along its outline every 0.1 m so that a
    // sliver over a wall cannot slip between the inner points.
    const std::vector<game::LeafSpawnArea*> areas = Areas();
    ASSERT_EQ(areas.size(), 7u);
    for (const game::LeafSpawnArea* area : areas) {
        SCOPED_TRACE(engine::EnumName(area->leafArea));
        ASSERT_TRUE(area->IsValid());
        std::vector<Vector3> spots;
        const engine::Bounds b = area->GetWorldBounds();
        for (float x = b.Min().x + 0.25f; x < b.Max().x; x += 0.5f) {
            for (float z = b.Min().z + 0.25f; z < b.Max().z; z += 0.5f) {
                if (area->ContainsWorldPoint({x, 0, z})) spots.push_back({x, 0, z});
            }
        }
        const std::size_t inside = spots.size();
        for (int i = 0; i < area->PointCount(); ++i) {
            const Vector3 from = area->LocalPointToWorld(area->GetLocalPoint(i));
            const Vector3 to = area->LocalPointToWorld(area->GetLocalPoint((i + 1) % area->PointCount()));
            const int steps = static_cast<int>(engine::math::Magnitude(to - from) / 0.1f) + 1;
            for (int k = 0; k < steps; ++k) spots.push_back(from + (to - from) * (static_cast<float>(k) / static_cast<float>(steps)));
        }
        int bad = 0;
        for (const Vector3& spot : spots) {
            const std::string problem = LeafSpotProblem(spot.x, spot.z);
            if (problem.empty()) continue;
            if (++bad <= 5) ADD_FAILURE() << "(" << spot.x << ", " << spot.z << "): " << problem;
        }
        EXPECT_GT(inside, 200u);  // the smallest area, the porch, has about 280 inner points
        EXPECT_EQ(bad, 0);
    }
}

TEST_F(YardSceneTest, AreaPolygonsDoNotOverlap) {
    const std::vector<game::LeafSpawnArea*> areas = Areas();
    int samples = 0;
    for (float x = -45; x <= 45; x += 0.25f) {
        for (float z = -35; z <= 35; z += 0.25f) {
            int containing = 0;
            for (const game::LeafSpawnArea* area : areas) containing += area->ContainsWorldPoint({x, 0, z}) ? 1 : 0;
            samples += containing;
            EXPECT_LE(containing, 1) << "(" << x << ", " << z << ")";
        }
    }
    EXPECT_GT(samples, 20000);  // about 1,870 m² of areas at 16 samples per m²
}

TEST_F(YardSceneTest, AreasHoldThePacedLeavesAtAlikeDensities) {
    std::map<std::string, int> counts;
    for (const game::LeafSpawnArea* area : Areas()) {
        const std::string name = engine::EnumName(area->leafArea);
        counts[name] = area->leafCount;
        EXPECT_TRUE(area->notifyWhenPlayerEnter) << name;
        // About 20 leaves per square metre everywhere, so no area looks bare or heaped.
        const float density = static_cast<float>(area->leafCount) / area->GetAreaWeight();
        EXPECT_GT(density, 16.0f) << name;
        EXPECT_LT(density, 26.0f) << name;
    }
    EXPECT_EQ(counts, PacingLeaves);
}

TEST_F(YardSceneTest, TheLeafManagerPlacesOverTheSevenPolygonsWithFourLeafTypes) {
    const game::LeafManager* manager = world->FindObjectOfType<game::LeafManager>();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->groundLayer, static_cast<std::int32_t>(GroundMask));
    EXPECT_TRUE(manager->renderDormantLeaves);
    EXPECT_TRUE(manager->bakedLeafData);
    ASSERT_EQ(manager->polygonSpawnAreas.size(), 7u);
    for (const auto& polygon : manager->polygonSpawnAreas) EXPECT_TRUE(polygon);
    ASSERT_EQ(manager->leafTypes.size(), 4u);
    for (const game::LeafTypeInfo& type : manager->leafTypes) EXPECT_TRUE(type.IsDrawable());
    // The baked leaves match the polygons' counts, 38,000 in all.
    EXPECT_EQ(manager->AllLeaves().size(), 38000u);
}

TEST_F(YardSceneTest, ThePlayerStartsOnTheGroundWithRoomToStand) {
    for (const char* name : {"Player", "PlayerStart"}) {
        SCOPED_TRACE(name);
        const Vector3 p = Find(name).GetTransform().Position();
        float ground = 0;
        ASSERT_TRUE(GroundAt(p.x, p.z, ground));
        EXPECT_NEAR(p.y, ground, 0.01f);
        engine::Collider* overlaps[4];
        EXPECT_EQ(engine::Physics::OverlapSphereNonAlloc(p + Vector3{0, 1.1f, 0}, 0.6f, overlaps, NotGround), 0);
    }
    // The player's camera stands at its eyes, looking towards the porch (north), a little down.
    const engine::Transform& camera = Find("Main Camera").GetTransform();
    EXPECT_NEAR(camera.Position().y - Find("Player").GetTransform().Position().y, 1.6f, 0.01f);
    EXPECT_LT(camera.Forward().y, -0.1f);
    EXPECT_NEAR(camera.Position().x, Find("Player").GetTransform().Position().x, 0.01f);
    EXPECT_GT(camera.Forward().z, 0.9f);
}

TEST_F(YardSceneTest, StepsAreLowEnoughToClimbAndTheControllerClimbsThem) {
    // The porch: ground, two steps, the deck; the path: its foot, two stairs, the landing.
    const engine::Bounds step1 = BoundsOf("Step1"), step2 = BoundsOf("Step2"), deck = BoundsOf("Deck");
    float foot = 0;
    ASSERT_TRUE(GroundAt(step1.center.x, step1.Min().z - 0.3f, foot));
    const float porch[] = {foot, step1.Max().y, step2.Max().y, deck.Max().y};
    const engine::Bounds stair1 = BoundsOf("Stair1"), stair2 = BoundsOf("Stair2"), landing = BoundsOf("Landing");
    float bankFoot = 0, beyond = 0;
    ASSERT_TRUE(GroundAt(stair1.center.x, stair1.Min().z - 0.3f, bankFoot));
    ASSERT_TRUE(GroundAt(landing.center.x, landing.Max().z + 0.3f, beyond));
    const float stairs[] = {bankFoot, stair1.Max().y, stair2.Max().y, landing.Max().y};
    for (int i = 1; i < 4; ++i) {
        EXPECT_GT(porch[i] - porch[i - 1], 0.05f) << "porch riser " << i;
        EXPECT_LE(porch[i] - porch[i - 1], StepOffset) << "porch riser " << i;
        EXPECT_GT(stairs[i] - stairs[i - 1], 0.05f) << "stair riser " << i;
        EXPECT_LE(stairs[i] - stairs[i - 1], StepOffset) << "stair riser " << i;
    }
    EXPECT_LE(std::fabs(landing.Max().y - beyond), StepOffset);

    // Walking north from the path onto the porch ends on the deck: 40 moves of 0.1 m from
    // 2 m before the first step.
    const Vector3 onPorch = Walk(step1.center.x, step1.Min().z - 2.0f, {0, 0, 0.1f}, 40);
    EXPECT_NEAR(onPorch.y, deck.Max().y + Stand, 0.05f);
    EXPECT_GT(onPorch.z, deck.Min().z + 1.0f);
    // Up the stairs in the bank, from street level to the terrace.
    const Vector3 upBank = Walk(stair1.center.x, stair1.Min().z - 2.0f, {0, 0, 0.1f}, 80);
    EXPECT_NEAR(upBank.y, landing.Max().y + Stand, 0.08f);
    EXPECT_GT(upBank.z, landing.Max().z);
}

TEST_F(YardSceneTest, RaisedBedsAreTooHighToStepOnto) {
    for (const char* name : {"RaisedBed1", "RaisedBed2"}) {
        SCOPED_TRACE(name);
        const engine::Bounds bed = BoundsOf(name);
        float ground = 0;
        ASSERT_TRUE(GroundAt(bed.Max().x + 0.3f, bed.center.z, ground));
        const float height = bed.Max().y - ground;
        EXPECT_GE(height, 0.4f);
        EXPECT_LE(height, 0.6f);
        // 40 moves of 0.1 m towards it from 2.5 m east of it: it stops at the bed's face,
        // its radius and skin away, still on the lawn.
        const Vector3 end = Walk(bed.Max().x + 2.5f, bed.center.z, {-0.1f, 0, 0}, 40);
        EXPECT_NEAR(end.x, bed.Max().x + 0.5f + 0.08f, 0.05f);
        float below = 0;
        ASSERT_TRUE(GroundAt(end.x, end.z, below));
        EXPECT_NEAR(end.y, below + Stand, 0.05f);
    }
}

TEST_F(YardSceneTest, TheFenceClosesTheYard) {
    // From the middle of every area and from the player's start, at walking height and at the
    // height of the player's middle at the top of a 1.5 m jump (1.08 + 1.5), rays in every
    // direction meet an obstacle well before 100 m.
    std::vector<Vector3> origins{Find("Player").GetTransform().Position()};
    for (const game::LeafSpawnArea* area : Areas()) origins.push_back(area->GetWorldBounds().center);
    for (Vector3 origin : origins) {
        float ground = 0;
        ASSERT_TRUE(GroundAt(origin.x, origin.z, ground));
        for (float lift : {1.0f, 2.6f}) {
            origin.y = ground + lift;
            for (int i = 0; i < 72; ++i) {
                const float a = static_cast<float>(i) * 5.0f * engine::math::Deg2Rad;
                const Vector3 direction{std::sin(a), 0, std::cos(a)};
                engine::RaycastHit hit;
                EXPECT_TRUE(engine::Physics::Raycast(origin, direction, hit, 100, ObstacleMask))
                    << "from (" << origin.x << ", " << origin.y << ", " << origin.z << ") towards " << i * 5 << " degrees";
            }
        }
    }
}

TEST_F(YardSceneTest, TheBinAndTheToolPlacesStandOnTheGround) {
    // Two bins, one by the garage and one by the porch steps: each outside every area, aimed
    // at a point above its lid.
    for (const char* name : {"TrashBin", "PorchTrashBin"}) {
        engine::GameObject& bin = Find(name);
        EXPECT_EQ(bin.GetTag(), "TrashBin") << name;
        EXPECT_EQ(bin.GetLayer(), GameLayers::Interactable) << name;
        const auto* collider = bin.GetComponent<engine::BoxCollider>();
        const auto* target = bin.GetComponent<game::TrashBin>();
        ASSERT_NE(collider, nullptr) << name;
        ASSERT_NE(target, nullptr) << name;
        ASSERT_NE(target->root.Get(), nullptr) << name;
        EXPECT_TRUE(target->root->IsChildOf(bin.GetTransform())) << name;
        EXPECT_GT(target->root->Position().y, collider->GetBounds().Max().y) << name;
        for (const game::LeafSpawnArea* area : Areas()) {
            for (const Vector3& corner : {collider->GetBounds().Min(), collider->GetBounds().Max()}) {
                EXPECT_FALSE(area->ContainsWorldPoint(corner)) << name << " in " << area->GetGameObject().GetName();
            }
        }
    }
    for (const char* name : {"TrashBin", "PorchTrashBin", "ToolPlace_Rake", "ToolPlace_MediumLeafBag", "ToolPlace_HighLeafBag", "ToolPlace_ChuiYeJi"}) {
        const Vector3 p = Find(name).GetTransform().Position();
        engine::RaycastHit hit;
        ASSERT_TRUE(engine::Physics::Raycast(p + Vector3{0, 0.5f, 0}, {0, -1, 0}, hit, 1.0f, GroundMask)) << name;
        EXPECT_NEAR(hit.point.y, p.y, 0.02f) << name;
    }
    // The blower waits in the shed, the rake by the porch, the bags by the garage.
    const auto near = [&](const char* tool, const char* place, float metres) {
        const Vector3 a = Find(tool).GetTransform().Position();
        const engine::Bounds b = world->Find(place)->GetComponentInChildren<engine::BoxCollider>()->GetBounds();
        const Vector3 d = glm::max(glm::max(b.Min() - a, a - b.Max()), Vector3{0, 0, 0});
        EXPECT_LT(std::sqrt(d.x * d.x + d.z * d.z), metres) << tool << " near " << place;
    };
    near("ToolPlace_ChuiYeJi", "ToolShed", 0.01f);
    near("ToolPlace_Rake", "Porch", 2.0f);
    near("PorchTrashBin", "Porch", 3.0f);
    near("ToolPlace_MediumLeafBag", "Garage", 2.0f);
    near("ToolPlace_HighLeafBag", "Garage", 2.0f);
}

// What the player plays with is wired together: the leaf world wakes leaves round the player
// into the shipped physics leaves, the aim looks through the player's camera, the bin is
// outlined and aimed at its target point, thrown leaves start in front of the eyes and pay with
// the coin sound, the hold buttons act through the aim and the discard, and the HUD is made.
TEST_F(YardSceneTest, ThePlayRigIsWiredTogether) {
    engine::GameObject& player = Find("Player");
    const game::LeafManager* leaves = world->FindObjectOfType<game::LeafManager>();
    ASSERT_NE(leaves, nullptr);
    ASSERT_NE(leaves->playerActivateArea.Get(), nullptr);
    EXPECT_TRUE(leaves->playerActivateArea->GetTransform().IsChildOf(player.GetTransform()));
    EXPECT_EQ(leaves->playerActivateArea->leafCount, 0);
    EXPECT_TRUE(leaves->physicalLeafPrefab);
    EXPECT_TRUE(leaves->enablePhysicalLeafActivation);

    const auto* aim = player.GetComponent<game::PlayerLeafSelectionManager>();
    ASSERT_NE(aim, nullptr);
    EXPECT_EQ(&aim->selectionCamera->GetGameObject(), &Find("Main Camera"));
    ASSERT_NE(game::PlayerInputManager::Instance(), nullptr);
    EXPECT_EQ(game::PlayerInputManager::Instance()->leafSelectionManager.Get(), aim);
    EXPECT_NE(player.GetComponent<game::PlayerMoveManager>(), nullptr);

    const auto* bin = Find("TrashBin").GetComponent<game::TrashBin>();
    ASSERT_NE(bin, nullptr);
    EXPECT_NE(bin->highlightEffect.Get(), nullptr);
    EXPECT_EQ(bin->root.Get(), &Find("BinTarget").GetTransform());

    const auto* discard = Find("LeafDiscard").GetComponent<game::LeafDiscardManager>();
    ASSERT_NE(discard, nullptr);
    EXPECT_EQ(discard->raycastSelectionManager.Get(), aim);
    EXPECT_TRUE(discard->discardStartRoot->IsChildOf(Find("Main Camera").GetTransform()));
    EXPECT_NE(discard->discardLeafPrefab.Get(), nullptr);
    EXPECT_TRUE(discard->coinAudioClip);
    EXPECT_NE(discard->collectedLeafCountText.Get(), nullptr);

    const auto* throwButton = Find("HoldDiscardButton").GetComponent<game::HoldDiscardButton>();
    ASSERT_NE(throwButton, nullptr);
    EXPECT_EQ(throwButton->discardManager.Get(), discard);
    EXPECT_EQ(throwButton->selectionManager.Get(), aim);
    // Touch-only, so hidden on the desktop; in a slot the mode switch hides in rake mode.
    const engine::Transform* collectObject = Find("TouchControls").GetTransform().Find("CollectSlot/HoldCollectButton");
    ASSERT_NE(collectObject, nullptr);
    const auto* collectButton = collectObject->GetGameObject().GetComponent<game::HoldCollectButton>();
    ASSERT_NE(collectButton, nullptr);
    EXPECT_EQ(collectButton->leafSelectionManager.Get(), aim);

    EXPECT_NE(game::AudioManager::Instance(), nullptr);
    EXPECT_NE(world->FindObjectOfType<game::CoinCountUI>(), nullptr);
    EXPECT_NE(world->FindObjectOfType<game::GameInfoUI>(), nullptr);
}

// Raking is wired into the player's rig: the leaf world rakes along the line and inside the
// region the player carries, from where the player's aim meets the ground; the rake model (a
// mesh of its own) waits in the right hand and follows the aim marker on the
// ground layer; the rake button (R) and the mode switch (Tab) sit on the touch canvas, and the
// game starts in collect mode with the rake, its button and the mode switch's way back hidden.
TEST_F(YardSceneTest, RakingIsWiredIntoThePlayersRigAndTheControls) {
    engine::GameObject& player = Find("Player");
    const game::LeafManager* leaves = world->FindObjectOfType<game::LeafManager>();
    ASSERT_NE(leaves, nullptr);
    ASSERT_NE(leaves->directionalMoveArea.Get(), nullptr);
    ASSERT_NE(leaves->directionalMoveLine.Get(), nullptr);
    EXPECT_TRUE(leaves->directionalMoveArea->GetTransform().IsChildOf(player.GetTransform()));
    EXPECT_TRUE(leaves->directionalMoveLine->GetTransform().IsChildOf(player.GetTransform()));
    EXPECT_EQ(leaves->directionalMoveArea->leafCount, 0);
    EXPECT_EQ(leaves->directionalMoveRaycastSource.Get(), player.GetComponent<game::PlayerLeafSelectionManager>());
    EXPECT_TRUE(leaves->CanStartDirectionalLeafMove());
    // The rake's region is no yard area.
    for (const game::LeafSpawnArea* area : Areas()) EXPECT_NE(area, leaves->directionalMoveArea.Get());

    const auto* rake = world->FindObjectOfType<game::Rake>(engine::IncludeInactive::Yes);
    ASSERT_NE(rake, nullptr);
    EXPECT_TRUE(rake->GetTransform().IsChildOf(player.GetTransform()));
    EXPECT_EQ(rake->rakeTransform.Get(), &rake->GetTransform());
    ASSERT_NE(rake->rightHandIdleTransform.Get(), nullptr);
    EXPECT_TRUE(rake->rightHandIdleTransform->IsChildOf(player.GetTransform()));
    EXPECT_EQ(rake->groundLayer, static_cast<std::int32_t>(GroundMask));
    ASSERT_NE(rake->rakingSource.Get(), nullptr);
    EXPECT_TRUE(rake->rakingSource->clip);
    ASSERT_NE(rake->centerTransform.Get(), nullptr);
    const auto* model = rake->GetGameObject().GetComponentInChildren<engine::MeshRenderer>(engine::IncludeInactive::Yes);
    ASSERT_NE(model, nullptr);
    EXPECT_TRUE(model->mesh);

    const auto* modes = world->FindObjectOfType<game::ModeChangeUI>();
    ASSERT_NE(modes, nullptr);
    EXPECT_FALSE(modes->IsRakeMode());
    EXPECT_EQ(modes->rakeObject.Get(), &rake->GetGameObject());
    EXPECT_FALSE(rake->GetGameObject().IsActiveSelf());
    ASSERT_NE(modes->rakeLeafButton.Get(), nullptr);
    EXPECT_FALSE(modes->rakeLeafButton->IsActiveSelf());
    ASSERT_NE(modes->collectLeafButton.Get(), nullptr);
    EXPECT_TRUE(modes->collectLeafButton->IsActiveSelf());
    ASSERT_NE(modes->modeRakeButton.Get(), nullptr);
    ASSERT_NE(modes->modeCollectButton.Get(), nullptr);
    EXPECT_TRUE(modes->modeRakeButton->GetGameObject().IsActiveSelf());
    EXPECT_FALSE(modes->modeCollectButton->GetGameObject().IsActiveSelf());
    const auto* rakeButton = modes->rakeLeafButton->GetComponent<game::HoldRakeButton>();
    ASSERT_NE(rakeButton, nullptr);
    EXPECT_NE(rakeButton->cooldownImage.Get(), nullptr);
    const auto* rakeKey = modes->rakeLeafButton->GetComponent<game::KeyHoldsButton>();
    ASSERT_NE(rakeKey, nullptr);
    EXPECT_EQ(rakeKey->key, engine::KeyCode::R);
    const auto* modeKey = modes->GetGameObject().GetComponent<game::KeyHoldsButton>();
    ASSERT_NE(modeKey, nullptr);
    EXPECT_EQ(modeKey->key, engine::KeyCode::Tab);
    EXPECT_EQ(modeKey->target.Get(), &modes->GetGameObject());
}

// The builder is deterministic and the shipped yard is what it writes: two runs give the same
// bytes, the meshes and materials equal the shipped ones, and the shipped scene differs only
// by what the leaf baker writes back (which, with every leaf placed, is nothing).
TEST(YardBuilder, WritesTheShippedYardTheSameWayEveryTime) {
    namespace fs = std::filesystem;
    engine::testing::TempDir a, b;
    const fs::path shipped = LEAFYARD_TEST_ASSET_DIR;
    for (const engine::testing::TempDir* out : {&a, &b}) {
        fs::create_directories(fs::path(out->Path()) / "scenes");
        yardbuilder::YardBuilder::Options options;
        options.assetRoot = out->Path();
        options.playerSource = (shipped / "scenes" / "MainScene.json").string();
        std::string error;
        ASSERT_TRUE(yardbuilder::YardBuilder(options).Run(&error)) << error;
    }
    int files = 0;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(a.Path())) {
        if (!entry.is_regular_file()) continue;
        ++files;
        const fs::path relative = fs::relative(entry.path(), a.Path());
        const std::string written = ReadText(entry.path());
        EXPECT_EQ(written, ReadText(fs::path(b.Path()) / relative)) << relative;
        if (relative.begin()->string() != "scenes") {
            EXPECT_EQ(written, ReadText(shipped / relative)) << relative << " is stale";
        }
    }
    EXPECT_GT(files, 50);
    const engine::JsonValue built = engine::Json::Parse(ReadText(fs::path(a.Path()) / "scenes" / "MainScene.json"));
    const engine::JsonValue baked = engine::Json::Parse(ReadText(shipped / "scenes" / "MainScene.json"));
    EXPECT_TRUE(built == baked) << "assets/scenes/MainScene.json is not what scripts/bake-yard writes";
}

}  // namespace
