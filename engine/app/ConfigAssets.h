#pragma once

#include "engine/core/Asset.h"

#include <memory>
#include <string_view>

namespace engine {

// Configuration assets are read-only records authored as JSON files under assets/:
//     assets/<path>.json   {"type": "GameInfo", "fields": { ...described fields... }}
// Registering a class makes Assets::Load<T>(path) (and Resources::Load<T>(name), and asset
// references in scenes) read such files into a fresh T through its field description.

using ConfigAssetFactory = std::shared_ptr<Asset> (*)();

void RegisterConfigAssetType(std::string_view typeName, ConfigAssetFactory factory);

template <class T>
void RegisterConfigAsset() {
    RegisterConfigAssetType(T::StaticAssetTypeName(), []() -> std::shared_ptr<Asset> { return std::make_shared<T>(); });
}

}  // namespace engine
