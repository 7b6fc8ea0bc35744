/*
 * Keeps the asset folder, the loaders and the loaded assets in one static state shared by the
 * whole class. A load tries the cache first; on a miss it runs the loader registered for the type,
 * checks the result and stores it, so loaders must be registered before the first load. Cached
 * entries are shared pointers, so dropping one leaves an asset alive while others still hold it.
 */
#include "engine/core/Asset.h"

#include <map>

namespace engine {

namespace {
struct AssetState {
    std::string root = "assets";
    // std::less<> lets lookups take a string_view without building a string.
    std::map<std::string, AssetLoader, std::less<>> loaders;
    std::map<std::string, std::shared_ptr<Asset>, std::less<>> cache;
};
AssetState& State() {
    static AssetState state;
    return state;
}
std::string CacheKey(std::string_view typeName, std::string_view path) {
    std::string key(typeName);
    key += ':';
    key += path;
    return key;
}
}  // namespace

// FilePath adds its own slash, so "data//" is cut to "data"; a lone "/" stays.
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
    // One file may stand for assets of several types (a PNG is a texture and a sprite), so
    // the cache holds one entry per type and path.
    const std::string key = CacheKey(type.typeName, path);
    if (auto it = s.cache.find(key); it != s.cache.end()) return it->second;
    auto loader = s.loaders.find(type.typeName);
    if (loader == s.loaders.end()) {
        throw AssetError("no loader for asset type " + std::string(type.typeName) + " (asset '" +
                         std::string(path) + "')");
    }
    // A loader that throws leaves the cache untouched, so the next call tries again.
    std::shared_ptr<Asset> asset = loader->second(std::string(path));
    if (!asset || !type.accepts(asset.get())) {
        throw AssetError("asset '" + std::string(path) + "' is not a " + std::string(type.typeName));
    }
    asset->SetPath(std::string(path));
    s.cache.emplace(key, asset);
    return asset;
}

std::shared_ptr<Asset> Assets::TryLoad(std::string_view path, const AssetTypeInfo& type, std::string* error) {
    try {
        // Catches every standard exception, not just AssetError; *error is written only on
        // failure.
        return Load(path, type);
    } catch (const std::exception& e) {
        if (error) *error = e.what();
        return nullptr;
    }
}

void Assets::Add(const std::shared_ptr<Asset>& asset) {
    // The path is part of the key, so it must be set beforehand; an existing entry is replaced.
    if (asset) State().cache[CacheKey(asset->AssetTypeName(), asset->Path())] = asset;
}

void Assets::ClearCache() { State().cache.clear(); }

void Assets::Evict(std::string_view path) {
    // Compares the asset's path, not the key, so entries of every type under it go.
    std::erase_if(State().cache, [&](const auto& entry) { return entry.second->Path() == path; });
}

}  // namespace engine
