/*
 * Loads an object hierarchy from a JSON file into the current world's template scene and wraps its
 * root in an asset. SceneBuilder does the building, and its errors are passed on as AssetError.
 * Each root's path is remembered, so that SceneWriter can write a reference to the template as
 * that path.
 */
#include "engine/app/ObjectTemplate.h"

#include "engine/app/SceneFile.h"
#include "engine/core/World.h"

#include <unordered_map>

namespace engine {

namespace {
// Keyed by the instance id of the template's root, so PathOf returns an empty string for the
// objects below it.
std::unordered_map<std::uint64_t, std::string>& TemplatePaths() {
    static std::unordered_map<std::uint64_t, std::string> paths;
    return paths;
}
}  // namespace

void ObjectTemplate::RegisterLoader() {
    Assets::RegisterLoader(StaticAssetTypeName(), [](const std::string& path) -> std::shared_ptr<Asset> {
        const std::string filePath = Assets::FilePath(path, ".json");
        JsonValue document;
        try {
            document = ReadJsonAsset(filePath);
        } catch (const SceneLoadError& e) {
            throw AssetError(e.what());
        }
        const JsonValue* type = document.Find("type");
        if (!type || !type->IsString() || type->AsString() != "ObjectTemplate") {
            throw AssetError(filePath + ": is not an object template (\"type\": \"ObjectTemplate\")");
        }
        const JsonValue* object = document.Find("object");
        if (!object) throw AssetError(filePath + ": missing \"object\"");
        World* world = World::TryCurrent();
        if (!world) throw AssetError(filePath + ": templates need a world to load into");
        // The builder takes an array of objects, so the single object is wrapped in one; that also
        // means there is exactly one root afterwards.
        JsonValue list = JsonValue::MakeArray();
        list.Push(*object);
        SceneBuilder builder(*world, World::TemplateScene, filePath);
        try {
            builder.Begin(list);
            builder.BuildAll();
        } catch (const SceneLoadError& e) {
            // Removes the objects made before the failure, which would otherwise stay in the
            // template scene with no asset to own them.
            builder.Abandon();
            throw AssetError(e.what());
        }
        auto asset = std::make_shared<ObjectTemplate>();
        asset->SetRoot(builder.Roots().front());
        TemplatePaths()[builder.Roots().front()->GetInstanceId()] = path;
        return asset;
    });
}

std::string ObjectTemplate::PathOf(const GameObject& templateObject) {
    auto it = TemplatePaths().find(templateObject.GetInstanceId());
    return it == TemplatePaths().end() ? std::string() : it->second;
}

}  // namespace engine
