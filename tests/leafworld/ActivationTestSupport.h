#pragma once

// The yard of LeafWorldTestSupport.h with what waking physics leaves needs: the game's own
// physics-leaf template (assets are read from the game's folder, the store stays in the temp
// folder), the player's activation polygon as a square round an object the test moves, and a
// collect point for the player's flights. Leaves lie flat on a 10 × 10 m grid of 2 m cells
// from the origin unless a test lays out its own.

#include "engine/app/ObjectTemplate.h"
#include "engine/core/Asset.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Physics.h"
#include "engine/render/OutlineHighlight.h"
#include "game/foundation/EventSystemManager.h"
#include "game/handling/PhysicalLeaf.h"
#include "game/leafworld/LeafSpawnArea.h"
#include "tests/leafworld/LeafWorldTestSupport.h"

#include <functional>
#include <string>

namespace game::leafworldtest {

// What the activation adds to a yard.
struct ActivationSetup {
    float halfSize = 1.5f;                      // the polygon is a square of twice this
    engine::Vector3 areaPosition{5, 0, 5};      // where the polygon starts
    int poolSize = 60;
    bool withTemplate = true;                   // the game's physics-leaf template
    engine::Vector3 collectRootPosition{5, 1, -3};
    float collectDuration = 0.35f;
};

// A frame of 0.04 s: delays of 0.1 s and 0.3 s pass on the 3rd and the 8th frame.
inline constexpr float Step = 0.04f;
// Far from every leaf, and beside the grid.
inline const engine::Vector3 Away{5, 0, -40};

class ActivationTest : public LeafWorldTest {
protected:
    void SetUp() override {
        LeafWorldTest::SetUp();
        engine::Assets::SetRoot(LEAFYARD_TEST_ASSET_DIR);
        engine::Assets::ClearCache();
    }

    static YardSetup Flat(std::vector<BakedLeafRecord> leaves) {
        YardSetup setup;
        setup.leaves = std::move(leaves);
        setup.grid = FlatGrid({0, 0, 0}, 2.0f, 5, 5);
        return setup;
    }

    // Builds the yard with the polygon, the pool and a collect point; the first frame is the
    // caller's.
    Yard BuildActive(YardSetup setup, ActivationSetup activation = {}) {
        const auto managerSettings = setup.manager;
        setup.manager = [this, activation, managerSettings](LeafManager& manager) {
            const engine::SceneId scene = manager.GetGameObject().GetScene();
            engine::GameObject* object = world->CreateGameObjectInScene("ActivateArea", scene);
            object->GetTransform().SetPosition(activation.areaPosition);
            area = object->AddComponent<LeafSpawnArea>();
            // It belongs to no yard area: it reports no leaves and no visits.
            area->leafCount = 0;
            area->notifyWhenPlayerEnter = false;
            const float h = activation.halfSize;
            area->localPoints = {{-h, -h}, {h, -h}, {h, h}, {-h, h}};
            manager.playerActivateArea = area;
            manager.maxPhysicalCount = activation.poolSize;
            if (activation.withTemplate) {
                manager.physicalLeafPrefab = engine::Assets::Load<engine::ObjectTemplate>("templates/PhysicalLeaf");
            }
            if (managerSettings) managerSettings(manager);
        };
        const auto playerSettings = setup.player;
        setup.player = [this, activation, playerSettings](PlayerManager& player) {
            engine::GameObject* root = world->CreateGameObjectInScene("CollectRoot", player.GetGameObject().GetScene());
            root->GetTransform().SetPosition(activation.collectRootPosition);
            collectRoot = &root->GetTransform();
            player.collectLeafRoot = collectRoot;
            player.collectLeafDuration = activation.collectDuration;
            if (playerSettings) playerSettings(player);
        };
        yard = Build(setup);
        return yard;
    }

    void MoveAreaTo(const engine::Vector3& p) { area->GetTransform().SetPosition(p); }
    LeafEntity& LeafAt(int index) { return yard.manager->AllLeaves()[static_cast<std::size_t>(index)]; }
    PhysicalLeaf* PhysicsOf(int index) { return LeafAt(index).physicalLeaf.Get(); }
    int PhysicalCount() {
        int n = 0;
        for (const LeafEntity& leaf : yard.manager->AllLeaves()) n += leaf.isPhysical ? 1 : 0;
        return n;
    }
    static bool Highlighted(const PhysicalLeaf& leaf) {
        const engine::OutlineHighlight* highlight = leaf.highlightEffect.Get();
        return highlight && highlight->IsHighlighted();
    }

    Yard yard;
    LeafSpawnArea* area = nullptr;
    engine::Transform* collectRoot = nullptr;
};

}  // namespace game::leafworldtest
