#pragma once

// Shared pieces of the leaf-world tests: a real store in a temp folder, a fresh world per
// test, a yard put together in code (leaves, grid, player state, camera, leaf world, built
// inert so settings are filled first, then made live like a loaded scene), and a recorder of
// the instanced draw requests the leaf world makes.

#include "engine/core/Asset.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/Graphics.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFactory.h"
#include "engine/store/KeyValueStore.h"
#include "engine/store/Prefs.h"
#include "game/leafworld/LeafManager.h"
#include "game/player/PlayerManager.h"
#include "tests/support/TempDir.h"
#include "tools/leafbaker/YardBake.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace game::leafworldtest {

// One instanced draw request: which type (by its material), how many matrices, where they put
// their leaves.
struct DrawRequest {
    const engine::Material* material;
    int subMesh;
    std::size_t count;
};

// Sees every instanced request while it exists.
class DrawRecorder {
public:
    DrawRecorder() {
        engine::Graphics::SetInstancedDrawObserver(
            [this](const engine::Mesh&, int subMesh, const engine::Material& material, std::span<const engine::Matrix4> m) {
                requests.push_back({&material, subMesh, m.size()});
                for (const engine::Matrix4& matrix : m) positions.emplace_back(matrix[3]);
            });
    }
    ~DrawRecorder() { engine::Graphics::SetInstancedDrawObserver(nullptr); }
    DrawRecorder(const DrawRecorder&) = delete;
    DrawRecorder& operator=(const DrawRecorder&) = delete;

    void Clear() {
        requests.clear();
        positions.clear();
    }
    std::size_t Instances() const {
        std::size_t n = 0;
        for (const DrawRequest& r : requests) n += r.count;
        return n;
    }
    // Whether some drawn leaf stands at (x, z).
    bool DrewAt(float x, float z) const {
        for (const engine::Vector3& p : positions) {
            if (std::abs(p.x - x) < 1e-4f && std::abs(p.z - z) < 1e-4f) return true;
        }
        return false;
    }

    std::vector<DrawRequest> requests;
    std::vector<engine::Vector3> positions;
};

// An authored leaf lying flat at (x, 0, z).
inline BakedLeafRecord Leaf(float x, float z, LeafArea area, int type = 0, float y = 0) {
    return BakedLeafRecord({x, y, z}, engine::Quaternion(1, 0, 0, 0), 0.2f, type, area);
}

// A valid flat grid: `columns` × `rows` cells of `cellSize` from `origin`, ground at the
// origin's height everywhere (3 × 3 samples), boxes half a metre above and below.
inline LeafGridData FlatGrid(engine::Vector3 origin, float cellSize, int columns, int rows) {
    LeafGridData grid;
    grid.origin = origin;
    grid.cellSize = cellSize;
    grid.columns = columns;
    grid.rows = rows;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            LeafGridCellData cell;
            cell.index = c + columns * r;
            cell.x = c;
            cell.z = r;
            const engine::Vector3 lo(origin.x + cellSize * static_cast<float>(c), origin.y - 0.5f, origin.z + cellSize * static_cast<float>(r));
            cell.bounds = engine::Bounds::FromMinMax(lo, lo + engine::Vector3(cellSize, 1.0f, cellSize));
            cell.minHeight = cell.maxHeight = cell.centerHeight = origin.y;
            cell.hasGround = true;
            cell.heightSampleAxis = 3;
            cell.heightSamples.assign(9, origin.y);
            grid.cells.push_back(cell);
        }
    }
    grid.worldBounds = engine::Bounds::FromMinMax(origin - engine::Vector3(0, 0.5f, 0),
                                                  origin + engine::Vector3(cellSize * static_cast<float>(columns), 0.5f,
                                                                           cellSize * static_cast<float>(rows)));
    return grid;
}

// What a yard put together in code holds.
struct YardSetup {
    std::vector<BakedLeafRecord> leaves;
    LeafGridData grid;
    bool withPlayer = true;
    bool withCamera = true;
    engine::Vector3 cameraPosition{0, 10, -10};
    engine::Vector3 cameraEuler{45, 0, 0};
    int leafTypes = 2;
    // Settings of the player state and the leaf world before they are created.
    std::function<void(PlayerManager&)> player;
    std::function<void(LeafManager&)> manager;
};

struct Yard {
    LeafManager* manager = nullptr;
    PlayerManager* player = nullptr;
    engine::Camera* camera = nullptr;
};

class LeafWorldTest : public ::testing::Test {
protected:
    static constexpr float Frame = 1.0f / 30.0f;

    void SetUp() override {
        engine::Log::SetEcho(false);
        engine::Log::Clear();
        leafbaker::RegisterBakerTypes();
        engine::Assets::SetRoot(dir.Path());
        engine::Assets::ClearCache();
        OpenStore();
        world = std::make_unique<engine::World>();
        mesh = engine::MeshFactory::CreateLeaf();
        for (int k = 0; k < 4; ++k) materials.push_back(std::make_shared<engine::Material>(engine::Color(1, 0.5f, 0.1f * k)));
    }
    void TearDown() override {
        world.reset();
        engine::Prefs::SetStore(nullptr);
        store.reset();
        engine::Assets::ClearCache();
        engine::Log::SetEcho(true);
    }

    void OpenStore() {
        engine::Prefs::SetStore(nullptr);
        store.reset();
        store = engine::KeyValueStore::Open(dir.File("leafyard.sqlite3"));
        engine::Prefs::SetStore(store.get());
    }

    // Builds the yard inert, fills the settings and makes it live (creation has run; the
    // first frame, with OnStart, is the caller's).
    Yard Build(const YardSetup& setup) {
        Yard yard;
        const engine::SceneId scene = world->CreateScene("Yard", engine::SceneState::Inert);
        if (setup.withPlayer) {
            engine::GameObject* object = world->CreateGameObjectInScene("Player", scene);
            yard.player = object->AddComponent<PlayerManager>();
            yard.player->activeLeafAreaOrder = {LeafArea::MenLang, LeafArea::RuKou,      LeafArea::CheDao,    LeafArea::CheKu,
                                                LeafArea::LanQiuChang, LeafArea::QianYuan, LeafArea::GongJuPeng};
            yard.player->saveOnApplicationQuit = false;
            yard.player->saveOnApplicationPause = false;
            if (setup.player) setup.player(*yard.player);
        }
        if (setup.withCamera) {
            engine::GameObject* object = world->CreateGameObjectInScene("Main Camera", scene);
            object->SetTag("MainCamera");
            object->GetTransform().SetPosition(setup.cameraPosition);
            object->GetTransform().SetEulerAngles(setup.cameraEuler);
            yard.camera = object->AddComponent<engine::Camera>();
            yard.camera->SetAspect(16.0f / 9.0f);
            yard.camera->farClipPlane = 200;
        }
        engine::GameObject* object = world->CreateGameObjectInScene("LeafManager", scene);
        yard.manager = object->AddComponent<LeafManager>();
        yard.manager->serializedLeaves = setup.leaves;
        yard.manager->leafGridData = setup.grid;
        yard.manager->renderDormantLeaves = true;
        yard.manager->leafTypes.resize(static_cast<std::size_t>(setup.leafTypes));
        for (int k = 0; k < setup.leafTypes; ++k) {
            yard.manager->leafTypes[static_cast<std::size_t>(k)].mesh = mesh;
            yard.manager->leafTypes[static_cast<std::size_t>(k)].materials = {materials[static_cast<std::size_t>(k % 4)]};
        }
        if (setup.manager) setup.manager(*yard.manager);
        world->ActivateScene(scene);
        return yard;
    }

    void RunFrames(int count, float delta = Frame) {
        for (int i = 0; i < count; ++i) world->RunFrame(delta);
    }
    // Drops the world for a fresh one; the store stays as it is.
    void FreshWorld() {
        world.reset();
        world = std::make_unique<engine::World>();
        engine::Log::Clear();
    }

    engine::testing::TempDir dir;
    std::unique_ptr<engine::KeyValueStore> store;
    std::unique_ptr<engine::World> world;
    std::shared_ptr<engine::Mesh> mesh;
    std::vector<std::shared_ptr<engine::Material>> materials;
};

}  // namespace game::leafworldtest
