#pragma once

#include <functional>
#include <stdexcept>
#include <memory>
#include <string>
#include <string_view>

namespace engine {

class FieldVisitor;

// Something loaded from a file under assets/ and shared read-only: configuration records,
// object templates, textures, sprites, sounds, meshes. Identified by its path relative to the
// asset folder, without extension ("resources/GameInfo", "textures/leaf_maple").
class Asset {
public:
    virtual ~Asset() = default;
    virtual std::string_view AssetTypeName() const = 0;
    // Configuration assets describe their fields here; other assets have none.
    virtual void VisitFields(FieldVisitor&) {}

    const std::string& Path() const { return _path; }
    void SetPath(std::string path) { _path = std::move(path); }

private:
    std::string _path;
};

// Declares the asset type's name inside its class.
#define ENGINE_ASSET(Type)                                                    \
public:                                                                       \
    static constexpr std::string_view StaticAssetTypeName() { return #Type; } \
    std::string_view AssetTypeName() const override { return #Type; }

// What the field visitor needs to know about the target type of an asset reference.
struct AssetTypeInfo {
    std::string_view typeName;
    bool (*accepts)(const Asset*);
};

template <class T>
const AssetTypeInfo& AssetTypeOf() {
    static const AssetTypeInfo info{T::StaticAssetTypeName(),
                                    [](const Asset* a) { return dynamic_cast<const T*>(a) != nullptr; }};
    return info;
}

class AssetRefBase {
public:
    const std::shared_ptr<Asset>& GetAsset() const { return _asset; }
    void SetAsset(std::shared_ptr<Asset> asset) { _asset = std::move(asset); }
    explicit operator bool() const { return _asset != nullptr; }

protected:
    std::shared_ptr<Asset> _asset;
};

// A reference from a component or record to a shared asset.
template <class T>
class AssetRef : public AssetRefBase {
public:
    AssetRef() = default;
    AssetRef(std::nullptr_t) {}
    AssetRef(std::shared_ptr<T> asset) { _asset = std::move(asset); }
    T* Get() const { return static_cast<T*>(_asset.get()); }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    std::shared_ptr<T> Shared() const { return std::static_pointer_cast<T>(_asset); }
    friend bool operator==(const AssetRef& a, const AssetRef& b) { return a._asset == b._asset; }
};

// Loads an asset of one type from a path. Throws AssetError on a missing or unreadable file.
using AssetLoader = std::function<std::shared_ptr<Asset>(const std::string& path)>;

struct AssetError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The asset cache. Loaders are registered per asset type by the modules that know the file
// formats (the app registers configuration records and templates, render textures, and so on).
class Assets {
public:
    static void SetRoot(std::string folder);
    static const std::string& Root();
    // Full file path of an asset path plus extension.
    static std::string FilePath(std::string_view path, std::string_view extension);

    static void RegisterLoader(std::string_view typeName, AssetLoader loader);
    static bool HasLoader(std::string_view typeName);

    // Loads (or returns the cached) asset. Throws AssetError naming the file when it is
    // missing, malformed, or of another type than asked for.
    static std::shared_ptr<Asset> Load(std::string_view path, const AssetTypeInfo& type);
    // Like Load, but returns none instead of throwing; the reason goes to *error when given.
    static std::shared_ptr<Asset> TryLoad(std::string_view path, const AssetTypeInfo& type,
                                          std::string* error = nullptr);

    template <class T>
    static std::shared_ptr<T> Load(std::string_view path) {
        return std::static_pointer_cast<T>(Load(path, AssetTypeOf<T>()));
    }
    template <class T>
    static std::shared_ptr<T> TryLoad(std::string_view path, std::string* error = nullptr) {
        return std::static_pointer_cast<T>(TryLoad(path, AssetTypeOf<T>(), error));
    }

    // Puts an asset made in code into the cache under its path (tests, generated content).
    static void Add(const std::shared_ptr<Asset>& asset);
    // Drops every cached asset (loaders stay registered).
    static void ClearCache();
    // Drops one cached asset, so the next load reads its file again.
    static void Evict(std::string_view path);
};

// Assets found by resource name ("GameInfo", "SO/AutoBuildConfig"): the files under
// assets/resources/.
class Resources {
public:
    template <class T>
    static std::shared_ptr<T> Load(std::string_view name) {
        return Assets::TryLoad<T>(std::string("resources/") + std::string(name));
    }
};

}  // namespace engine
