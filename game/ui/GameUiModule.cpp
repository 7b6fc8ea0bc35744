#include "game/ui/GameUiModule.h"

#include "engine/core/ComponentTypes.h"
#include "game/ui/CoinCountUI.h"
#include "game/ui/Crosshair.h"
#include "game/ui/GameInfoUI.h"
#include "game/ui/HudSpawner.h"
#include "game/ui/LeafFinderUI.h"
#include "game/ui/JournalAreaListUI.h"
#include "game/ui/JournalPanelUI.h"
#include "game/ui/JournalToolListUI.h"
#include "game/ui/LeafAreaCompletedTipUI.h"
#include "game/ui/LeafAreaCompletedUpgradeUI.h"
#include "game/ui/LeafAreaFreeUpgradeItemUI.h"
#include "game/ui/PanelCursorRule.h"
#include "game/ui/RankItem.h"
#include "game/ui/RankItemInfoUI.h"
#include "game/ui/RankUI.h"
#include "game/ui/PopTipsUI.h"

namespace game {

void RegisterGameUiTypes() {
    engine::ComponentTypes::Register<CoinCountUI>();
    engine::ComponentTypes::Register<GameInfoUI>();
    engine::ComponentTypes::Register<PopTipsUI>();
    engine::ComponentTypes::Register<Crosshair>();
    engine::ComponentTypes::Register<HudSpawner>();
    engine::ComponentTypes::Register<LeafFinderUI>();
    // The journal, the upgrade panels and the completion banner.
    engine::ComponentTypes::Register<RankUI>();
    engine::ComponentTypes::Register<RankItem>();
    engine::ComponentTypes::Register<RankItemInfoUI>();
    engine::ComponentTypes::Register<LeafAreaFreeUpgradeItemUI>();
    engine::ComponentTypes::Register<LeafAreaCompletedUpgradeUI>();
    engine::ComponentTypes::Register<LeafAreaCompletedTipUI>();
    engine::ComponentTypes::Register<JournalPanelUI>();
    engine::ComponentTypes::Register<JournalAreaListUI>();
    engine::ComponentTypes::Register<JournalToolListUI>();
    engine::ComponentTypes::Register<PanelCursorRule>();
}

}  // namespace game
