#pragma once

#include "engine/core/Asset.h"
#include "engine/core/FieldVisitor.h"

#include <string>

namespace game {

// The build's configuration, found by the resource name "SO/AutoBuildConfig".
class AutoBuildConfig final : public engine::Asset {
    ENGINE_ASSET(AutoBuildConfig)

public:
    bool useNoAdPackage = false;  // true: the ad-free build
    std::string geoIpUrl;         // address of the geo-IP service; empty: no city lookup

    void VisitFields(engine::FieldVisitor& v) override {
        engine::Visit(v, "useNoAdPackage", useNoAdPackage);
        engine::Visit(v, "geoIpUrl", geoIpUrl);
    }
};

}  // namespace game
