#include "engine/render/RenderAssets.h"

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
        const Vector4 rect{0, 0, static_cast<float>(texture->Width()), static_cast<float>(texture->Height())};
        return std::make_shared<Sprite>(std::move(texture), rect);
    });
}

}  // namespace engine
