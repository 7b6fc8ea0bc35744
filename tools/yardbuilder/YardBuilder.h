#pragma once

#include "engine/core/Math.h"
#include "engine/json/JsonValue.h"
#include "tools/yardbuilder/MeshBuilder.h"
#include "tools/yardbuilder/SceneObject.h"
#include "tools/yardbuilder/YardLayout.h"
#include "tools/yardbuilder/YardTerrain.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace yardbuilder {

// Writes the yard scene "MainScene": its meshes (assets/meshes/yard/*.obj), its materials
// (assets/materials/yard/*.json) and the scene file with the ground, the buildings, the court,
// the fences, the trash bin, the tool places, one leaf area polygon per yard area, the leaf
// world's manager with its four leaf types, a sun and a sky; and what the player plays with:
// the player rig, the sound service, the on-screen controls, the leaf discard and the HUD. The
// player's PlayerManager settings are kept from the existing scene; everything else is written
// from code. The same inputs give the same bytes.
class YardBuilder {
public:
    // Where a camera stands and looks: pitch down and yaw right, in degrees.
    struct CameraPose {
        engine::Vector3 position{0, 0, 0};
        float pitch = 0;
        float yaw = 0;
    };
    struct Options {
        std::string assetRoot;     // the asset folder meshes and materials go into
        std::string sceneFile;     // the scene written; empty: <assetRoot>/scenes/MainScene.json
        std::string playerSource;  // the scene the player is copied from; empty: the scene written
        bool leafWorld = true;     // false: no manager and no polygon components (geometry only)
        std::optional<CameraPose> camera;  // the preview camera somewhere else
    };
    // One yard area's polygon as laid out: world corner points and the pacing leaf count.
    struct AreaPlan {
        std::string area;          // the LeafArea enumerator
        std::vector<engine::Vector2> points;  // world x, z
        float height;              // the ground under it, where the placer's rays start
        int leafCount;
    };

    explicit YardBuilder(Options options);

    // Builds and writes everything; false with a message naming what failed.
    bool Run(std::string* error);
    // What the last run wrote: the files, the meshes' size and each area's leaf density.
    std::string Summary() const;

    // The seven area polygons in the order the yard clears them.
    static const std::vector<AreaPlan>& Areas();
    // Area of a polygon in square metres (either winding).
    static float PolygonArea(const std::vector<engine::Vector2>& points);

private:
    bool LoadPlayer(std::string* error);
    std::unique_ptr<SceneObject> NewObject(const std::string& name);
    SceneObject& AddObject(SceneObject& parent, const std::string& name);
    // A child holding one BoxCollider that spans the box from `min` to `max`.
    SceneObject& AddBoxCollider(SceneObject& parent, const std::string& name, const std::string& layer,
                                const engine::Vector3& min, const engine::Vector3& max);
    // An object drawing `mesh` with the materials its sub-meshes were built with.
    SceneObject& AddMeshObject(SceneObject& parent, const std::string& name, const std::string& mesh,
                               const MeshBuilder& builder);
    // A child drawing a built-in mesh with one material.
    SceneObject& AddShape(SceneObject& parent, const std::string& name, const std::string& mesh,
                          const std::string& material, const engine::Vector3& position, const engine::Vector3& scale,
                          const engine::Vector3& rotation = {0, 0, 0});
    float Ground(float x, float z) const { return _terrain.Height(x, z); }

    void BuildHouse(MeshBuilder& m) const;
    void BuildPorch(MeshBuilder& m) const;
    void BuildGarage(MeshBuilder& m) const;
    void BuildPath(MeshBuilder& m) const;
    void BuildCourt(MeshBuilder& m) const;
    void BuildShed(MeshBuilder& m) const;
    void BuildBeds(MeshBuilder& m) const;
    void BuildFence(MeshBuilder& m) const;
    void BuildNeighbours(MeshBuilder& m) const;
    bool WriteMesh(const std::string& name, const MeshBuilder& m, std::string* error) const;

    void AddEnvironment(std::vector<std::unique_ptr<SceneObject>>& roots);
    void AddYard(std::vector<std::unique_ptr<SceneObject>>& roots);
    void AddTrees(SceneObject& yard);
    void AddPlants(SceneObject& yard);
    void AddTrashBin(std::vector<std::unique_ptr<SceneObject>>& roots, const std::string& name, const YardLayout::Rect& pad,
                     float yaw);
    void AddToolPlaces(std::vector<std::unique_ptr<SceneObject>>& roots);
    void AddLeafWorld(std::vector<std::unique_ptr<SceneObject>>& roots);
    void AddPlayer(std::vector<std::unique_ptr<SceneObject>>& roots);

    // ---- the play rig (YardRig.cpp)
    // A UI rectangle on the reference canvas: anchors, pivot, anchored position, size.
    struct UiRect {
        engine::Vector2 anchorMin{0.5f, 0.5f};
        engine::Vector2 anchorMax{0.5f, 0.5f};
        engine::Vector2 pivot{0.5f, 0.5f};
        engine::Vector2 position{0, 0};
        engine::Vector2 size{100, 100};
    };
    // Ids other objects' fields point at, known before those objects are written.
    struct RigIds {
        std::int64_t player = 0;  // also the aim (PlayerLeafSelectionManager)
        std::int64_t discardStart = 0;
        std::int64_t activateArea = 0;
        std::int64_t discard = 0;
        std::int64_t carriedText = 0;
        std::int64_t carriedFill = 0;
    };
    std::unique_ptr<SceneObject> NewRect(const std::string& name, const UiRect& rect);
    SceneObject& AddRect(SceneObject& parent, const std::string& name, const UiRect& rect);
    SceneObject& AddKeyLabel(SceneObject& button);
    void AddIcon(SceneObject& button, const char* sprite, float size);
    std::unique_ptr<SceneObject> BuildPlayer();
    void AddAudio(std::vector<std::unique_ptr<SceneObject>>& roots);
    void AddPlayControls(std::vector<std::unique_ptr<SceneObject>>& roots);
    void AddDiscard(std::vector<std::unique_ptr<SceneObject>>& roots);
    void FinishDiscard();
    void AddHud(std::vector<std::unique_ptr<SceneObject>>& roots);
    // The rake model, line and region in the player's rig, its button and the mode switch on
    // the touch canvas, and the leaf world's raking references (YardRake.cpp).
    bool AddRake(std::vector<std::unique_ptr<SceneObject>>& roots, std::string* error);
    // ---- the ad bridge and the reward-video button (YardAds.cpp)
    void AddAds(std::vector<std::unique_ptr<SceneObject>>& roots);
    // The journal, the free-upgrade panel and the completion banner (YardPanels.cpp).
    void AddPanels(std::vector<std::unique_ptr<SceneObject>>& roots);
    // ---- the pause button and panels (YardMenus.cpp)
    SceneObject& AddMenuButton(SceneObject& parent, const std::string& name, const UiRect& rect, const char* label,
                               float labelSize, const engine::JsonValue& color);
    void AddPauseMenu(std::vector<std::unique_ptr<SceneObject>>& roots);
    // The LeafManager's fields for waking physics leaves round the player.
    engine::JsonValue ActivationFields() const;

    // ---- leaf bags and the inlet (YardBags.cpp)
    // The bag's mesh, materials and template, the player's bag manager and hold point, the bag
    // buttons, and the drain on the driveway.
    bool AddLeafBagsAndInlet(std::vector<std::unique_ptr<SceneObject>>& roots, std::string* error);
    bool WriteLeafBagAssets(std::string* error) const;
    void AddLeafBagControls(std::vector<std::unique_ptr<SceneObject>>& roots);
    void AddInlet(std::vector<std::unique_ptr<SceneObject>>& roots);
    // ---- the tools standing in the yard, their inspection and purchase panel (YardTools.cpp)
    void AddSceneTools(std::vector<std::unique_ptr<SceneObject>>& roots);
    void AddToolModel(SceneObject& tool, int model);
    void AddToolPanel(std::vector<std::unique_ptr<SceneObject>>& roots);

    Options _options;
    YardTerrain _terrain;
    std::vector<std::pair<std::string, MeshBuilder>> _meshes;
    engine::JsonValue _playerSettings;  // the kept PlayerManager fields
    std::unique_ptr<SceneObject> _playerObject;
    SceneObject* _discardObject = nullptr;
    RigIds _ids;
    std::int64_t _nextId = 1;
};

}  // namespace yardbuilder
