#include "tools/leafbaker/YardBake.h"

// The scene is built from its file with the leaf world's sidecar reference taken out, so a
// missing or stale sidecar (the usual state before a bake) cannot stop the bake itself. The
// scene file is then written back from its own parsed document with only the polygons'
// leafCount and the sidecar reference changed; everything the yard builder wrote stays as it
// was. The world's polygons are matched to the document's by their order: the scene builder
// makes objects and components in document order, and the world is walked the same way.

#include "engine/app/App.h"
#include "engine/app/SceneFile.h"
#include "engine/core/Asset.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/json/Json.h"
#include "game/app/GameModule.h"
#include "game/leafworld/LeafBakedData.h"
#include "game/leafworld/LeafManager.h"
#include "game/leafworld/LeafSpawnArea.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>

namespace leafbaker {

namespace {

namespace fs = std::filesystem;

// One frame's worth of time, so physics steps once and knows every collider.
constexpr float FrameSeconds = 1.0f / 30.0f;

// The LeafSpawnArea components of the document in build order, and the LeafManager's fields.
struct DocumentParts {
    std::vector<engine::JsonValue*> polygons;  // their component objects
    engine::JsonValue* managerFields = nullptr;
    int managers = 0;
};

engine::JsonValue& FieldsOf(engine::JsonValue& component) {
    if (engine::JsonValue* fields = component.Find("fields"); fields && fields->IsObject()) return *fields;
    return component.Add("fields", engine::JsonValue::MakeObject());
}

void CollectParts(engine::JsonValue& object, DocumentParts& parts) {
    if (engine::JsonValue* components = object.Find("components"); components && components->IsArray()) {
        for (engine::JsonValue& component : components->AsArray()) {
            const engine::JsonValue* type = component.Find("type");
            if (!type || !type->IsString()) continue;
            if (type->AsString() == "LeafSpawnArea") parts.polygons.push_back(&component);
            if (type->AsString() == "LeafManager") {
                if (parts.managers++ == 0) parts.managerFields = &FieldsOf(component);
            }
        }
    }
    if (engine::JsonValue* children = object.Find("children"); children && children->IsArray()) {
        for (engine::JsonValue& child : children->AsArray()) CollectParts(child, parts);
    }
}

DocumentParts FindParts(engine::JsonValue& document) {
    DocumentParts parts;
    if (engine::JsonValue* objects = document.Find("objects"); objects && objects->IsArray()) {
        for (engine::JsonValue& object : objects->AsArray()) CollectParts(object, parts);
    }
    return parts;
}

void SetMember(engine::JsonValue& object, const std::string& name, engine::JsonValue value) {
    if (engine::JsonValue* member = object.Find(name)) *member = std::move(value);
    else object.Add(name, std::move(value));
}

void RemoveMember(engine::JsonValue& object, const std::string& name) {
    auto& members = object.AsObject();
    std::erase_if(members, [&](const engine::JsonValue::Member& m) { return m.first == name; });
}

void WriteText(const std::string& file, const std::string& text) {
    std::error_code ec;
    fs::create_directories(fs::path(file).parent_path(), ec);
    const std::string temporary = file + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary);
        out << text;
        if (!out.flush()) throw BakeError(file + ": cannot be written");
    }
    fs::rename(temporary, file, ec);
    if (ec) throw BakeError(file + ": cannot be put in place (" + ec.message() + ")");
}

// A stress yard's folder loads like the asset folder: every other entry of the source folder
// is linked in, and its scenes folder holds the baked scene.
void LinkOtherAssets(const fs::path& from, const fs::path& to) {
    std::error_code ec;
    fs::create_directories(to / "scenes", ec);
    for (const fs::directory_entry& entry : fs::directory_iterator(from, ec)) {
        const fs::path name = entry.path().filename();
        if (name == "scenes" || fs::equivalent(entry.path(), to, ec)) continue;
        const fs::path link = to / name;
        if (fs::exists(fs::symlink_status(link))) continue;
        fs::create_symlink(fs::absolute(entry.path()), link, ec);
        if (ec) throw BakeError(link.string() + ": cannot link the assets (" + ec.message() + ")");
    }
}

}  // namespace

std::string SidecarAssetPath(const std::string& scene) { return "scenes/" + scene + ".leaves"; }

void RegisterBakerTypes() {
    static const bool registered = [] {
        engine::RegisterEngineTypes();
        game::RegisterGameTypes();
        return true;
    }();
    (void)registered;
}

BakeReport BakeYard(const BakeOptions& options) {
    const auto started = std::chrono::steady_clock::now();
    if (options.scene.empty() || options.scene.find('/') != std::string::npos) throw BakeError("bad scene name '" + options.scene + "'");
    RegisterBakerTypes();
    engine::Assets::SetRoot(options.assetsDir);
    engine::Assets::ClearCache();
    const std::string sourceFile = engine::Assets::FilePath("scenes/" + options.scene, ".json");
    engine::JsonValue document = engine::ReadJsonAsset(sourceFile);
    DocumentParts parts = FindParts(document);
    if (parts.managers == 0) throw BakeError(sourceFile + ": no LeafManager in the scene");
    if (parts.managers > 1) throw BakeError(sourceFile + ": more than one LeafManager in the scene");

    // The bake's own copy of the scene, without the sidecar it is about to make.
    engine::JsonValue buildDocument = document;
    {
        DocumentParts buildParts = FindParts(buildDocument);
        RemoveMember(*buildParts.managerFields, "bakedLeafData");
    }

    BakeReport report;
    game::LeafGridData grid;
    std::vector<game::BakedLeafRecord> leaves;
    std::vector<std::int64_t> polygonCounts;  // per document polygon; -1: not a placement polygon
    {
        engine::World world;
        const engine::SceneId scene = world.CreateScene(options.scene, engine::SceneState::Inert);
        engine::SceneBuilder builder(world, scene, sourceFile);
        const engine::JsonValue* objects = buildDocument.Find("objects");
        if (!objects) throw BakeError(sourceFile + ": missing \"objects\"");
        builder.Begin(*objects);
        builder.BuildAll();
        world.SetActiveScene(scene);
        world.ActivateScene(scene);
        world.RunFrame(FrameSeconds);

        game::LeafManager* manager = world.FindObjectOfType<game::LeafManager>(engine::IncludeInactive::Yes);
        if (!manager) throw BakeError(sourceFile + ": the LeafManager did not load");
        std::vector<game::LeafSpawnArea*> inOrder;
        world.ForEachLiveObject([&](engine::GameObject& object) {
            object.GetComponents(inOrder);
            return true;
        });
        if (inOrder.size() != parts.polygons.size()) {
            throw BakeError(sourceFile + ": " + std::to_string(parts.polygons.size()) + " LeafSpawnArea components in the file but " +
                            std::to_string(inOrder.size()) + " in the loaded scene");
        }
        const std::vector<game::LeafSpawnArea*> polygons = LeafPlacer::PlacementPolygons(*manager);

        LeafPlacer::Options placement;
        placement.seed = options.seed;
        placement.totalLeaves = options.leaves;
        placement.minLeafSize = options.minLeafSize;
        placement.maxLeafSize = options.maxLeafSize;
        LeafPlacer::Result placed = LeafPlacer::Place(*manager, polygons, placement);
        grid = LeafGridBuilder::Build(manager->gridSettings, static_cast<std::uint32_t>(manager->groundLayer), placed.leaves,
                                      polygons, report.grid);
        leaves = std::move(placed.leaves);
        report.areas = placed.areas;
        report.failed = placed.failed;

        for (game::LeafSpawnArea* polygon : inOrder) {
            const bool placesLeaves = std::find(polygons.begin(), polygons.end(), polygon) != polygons.end();
            std::int64_t count = -1;
            if (placesLeaves) {
                count = 0;
                for (const LeafPlacer::AreaResult& area : report.areas) {
                    if (area.area == polygon->leafArea) count = area.placed;
                }
            }
            polygonCounts.push_back(count);
        }
    }

    const fs::path outRoot = options.outDir.empty() ? fs::path(options.assetsDir) : fs::path(options.outDir);
    if (!options.outDir.empty()) LinkOtherAssets(options.assetsDir, outRoot);
    report.sceneFile = (outRoot / "scenes" / (options.scene + ".json")).string();
    report.sidecarFile = (outRoot / (SidecarAssetPath(options.scene) + std::string(game::LeafBakedData::FileExtension))).string();
    try {
        game::LeafBakedData::WriteFile(report.sidecarFile, leaves, grid);
    } catch (const std::runtime_error& e) {
        throw BakeError(e.what());
    }
    for (std::size_t i = 0; i < parts.polygons.size(); ++i) {
        if (polygonCounts[i] >= 0) SetMember(FieldsOf(*parts.polygons[i]), "leafCount", engine::JsonValue(polygonCounts[i]));
    }
    SetMember(*parts.managerFields, "bakedLeafData", engine::JsonValue(SidecarAssetPath(options.scene)));
    WriteText(report.sceneFile, engine::Json::WritePretty(document) + "\n");

    report.leaves = static_cast<std::int64_t>(leaves.size());
    report.columns = grid.columns;
    report.rows = grid.rows;
    report.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    return report;
}

}  // namespace leafbaker
