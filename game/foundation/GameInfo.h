#pragma once

#include "engine/core/Asset.h"
#include "engine/core/FieldVisitor.h"
#include "game/foundation/GameEnums.h"
#include "game/foundation/LeafAreaInfo.h"

#include <memory>
#include <vector>

namespace game {

// The area table, one per game, found by the resource name "GameInfo".
class GameInfo final : public engine::Asset {
    ENGINE_ASSET(GameInfo)

public:
    // One row per yard area; the list order is a clearing order.
    std::vector<LeafAreaInfo> LeafAreaInfoList;

    // The cached table; loads "GameInfo" from the resources on first use. None while the
    // resources have no such asset, and then the next call tries again.
    static GameInfo* Instance();
    // Loads and caches the table, throwing engine::AssetError naming the file when it is
    // missing or malformed: the game's start-up check, so a broken table is not mistaken for
    // one without rewards.
    static void Require();
    // Forgets the cached table (tests, and a fresh start after the assets were reloaded).
    static void ResetInstance();

    // The first row for `leafArea` in list order (the whole row, despite the name), or none.
    const LeafAreaInfo* GetAreaName(LeafArea leafArea) const;

    void VisitFields(engine::FieldVisitor& v) override;

private:
    static inline std::shared_ptr<GameInfo> _instance;
};

}  // namespace game
