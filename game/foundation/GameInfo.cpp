#include "game/foundation/GameInfo.h"

// The cache holds the shared table while callers get a plain pointer: every user reads it
// within one call and none keeps it, so a ResetInstance between scenes cannot leave anyone
// holding a dangling row. A failed load is not remembered, so an asset added later is found.

namespace game {

GameInfo* GameInfo::Instance() {
    if (!_instance) _instance = engine::Resources::Load<GameInfo>("GameInfo");
    return _instance.get();
}

void GameInfo::ResetInstance() { _instance.reset(); }

const LeafAreaInfo* GameInfo::GetAreaName(LeafArea leafArea) const {
    for (const LeafAreaInfo& row : LeafAreaInfoList) {
        if (row.leafArea == leafArea) return &row;
    }
    return nullptr;
}

void GameInfo::VisitFields(engine::FieldVisitor& v) { engine::Visit(v, "LeafAreaInfoList", LeafAreaInfoList); }

}  // namespace game
