#include "engine/core/Asset.h"

#include <map>

namespace engine {

namespace {
struct AssetState {
    std::string root = "assets";
    std::map<std::string, AssetLoader, std::less<>> loaders;
    std::map<std::string, std::shared_ptr<Asset>, std::less<>> cache;
};
AssetState& State() {
    static AssetState state;
    return state;
}
}  // namespace

void Assets::SetRoot(std::string folder) {
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    State().root = std::move(folder);
}

const std::string& Assets::Root() { return State().root; }

std::string Assets::FilePath(std::string_view path, std::string_view extension) {
    std::string out = State().root;
    out += '/';
    out += path;
    out += extension;
    return out;
}

void Assets::RegisterLoader(std::string_view typeName, AssetLoader loader) {
    State().loaders[std::string(typeName)] = std::move(loader);
}

bool Assets::HasLoader(std::string_view typeName) { return State().loaders.contains(typeName); }

std::shared_ptr<Asset> Assets::Load(std::string_view path, const AssetTypeInfo& type) {
    auto& s = State();
    if (auto it = s.cache.find(path); it != s.cache.end()) {
        if (!type.accepts(it->second.get())) {
            throw AssetError("asset '" + std::string(path) + "' is a " + std::string(it->second->AssetTypeName()) +
                             ", not a " + std::string(type.typeName));
        }
        return it->second;
    }
    auto loader = s.loaders.find(type.typeName);
    if (loader == s.loaders.end()) {
        throw AssetError("no loader for asset type " + std::string(type.typeName) + " (asset '" +
                         std::string(path) + "')");
    }
    std::shared_ptr<Asset> asset = loader->second(std::string(path));
    if (!asset || !type.accepts(asset.get())) {
        throw AssetError("asset '" + std::string(path) + "' is not a " + std::string(type.typeName));
    }
    asset->SetPath(std::string(path));
    s.cache.emplace(std::string(path), asset);
    return asset;
}

std::shared_ptr<Asset> Assets::TryLoad(std::string_view path, const AssetTypeInfo& type, std::string* error) {
    try {
        return Load(path, type);
    } catch (const std::exception& e) {
        if (error) *error = e.what();
        return nullptr;
    }
}

void Assets::Add(const std::shared_ptr<Asset>& asset) {
    if (asset) State().cache[asset->Path()] = asset;
}

void Assets::ClearCache() { State().cache.clear(); }

void Assets::Evict(std::string_view path) {
    auto& cache = State().cache;
    if (auto it = cache.find(path); it != cache.end()) cache.erase(it);
}

}  // namespace engine
