/*
 * Connects asset type names and component classes to the engine's registries. Each loader turns an
 * asset path into a file path or a built-in name and returns the finished asset. Loading a sprite
 * goes back through Assets for its picture, so it relies on the texture loader registered beside
 * it.
 */
#include "engine/render/RenderAssets.h"

#include "engine/render/SceneLighting.h"

#include "engine/core/ComponentTypes.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshFactory.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ObjMeshLoader.h"
#include "engine/render/OutlineHighlight.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"

namespace engine {

void RegisterRenderAssetLoaders() {
    Assets::RegisterLoader(Texture::StaticAssetTypeName(), [](const std::string& path) -> std::shared_ptr<Asset> {
        return Texture::LoadPng(Assets::FilePath(path, ".png"));
    });
    Assets::RegisterLoader(Sprite::StaticAssetTypeName(), [](const std::string& path) -> std::shared_ptr<Asset> {
        // A sprite shares the texture asset of the same path.
        AssetRef<Texture> texture(Assets::Load<Texture>(path));
        // The rectangle spans the whole texture: a 64 by 32 picture gives {0, 0, 64, 32}. It is
        // worked out before the texture reference is moved into the sprite.
        const Vector4 rect{0, 0, static_cast<float>(texture->Width()), static_cast<float>(texture->Height())};
        return std::make_shared<Sprite>(std::move(texture), rect);
    });
    Assets::RegisterLoader(Mesh::StaticAssetTypeName(), [](const std::string& path) -> std::shared_ptr<Asset> {
        constexpr std::string_view builtin = "builtin/";
        // The path "builtin/cube" asks the factory for "cube"; a name it does not know throws here
        // and never falls through to an .obj file.
        if (path.starts_with(builtin)) {
            if (auto mesh = MeshFactory::CreateBuiltin(std::string_view(path).substr(builtin.size()))) return mesh;
            throw AssetError("no built-in mesh '" + path + "'");
        }
        return ObjMeshLoader::LoadFile(Assets::FilePath(path, ".obj"));
    });
}

void RegisterRenderComponentTypes() {
    ComponentTypes::Register<Camera>();
    ComponentTypes::Register<Light>();
    ComponentTypes::Register<MeshRenderer>();
    ComponentTypes::Register<OutlineHighlight>();
    ComponentTypes::Register<SceneLighting>();
}

}  // namespace engine
