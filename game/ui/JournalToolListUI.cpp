/*
 * Shows ownership on the journal's tool rows. Buying a tool or loading the player record leads to
 * the same full Refresh, which asks PlayerManager again instead of using the event's arguments.
 */
#include "game/ui/JournalToolListUI.h"

#include "game/foundation/EventSystemManager.h"
#include "game/player/PlayerManager.h"

namespace game {

void JournalToolListUI::VisitFields(engine::FieldVisitor& v) { engine::Visit(v, "rows", rows); }

void JournalToolListUI::OnEnable() {
    EventSystemManager::OnSceneToolPurchased.Add(this, &JournalToolListUI::OnToolPurchased);
    EventSystemManager::OnPlayerInfoLoaded.Add(this, &JournalToolListUI::OnPlayerInfoLoaded);
    // Catches up on purchases made while the handlers were detached.
    Refresh();
}

void JournalToolListUI::OnDisable() {
    EventSystemManager::OnSceneToolPurchased.Remove(this, &JournalToolListUI::OnToolPurchased);
    EventSystemManager::OnPlayerInfoLoaded.Remove(this, &JournalToolListUI::OnPlayerInfoLoaded);
}

void JournalToolListUI::OnToolPurchased(ToolType) { Refresh(); }

void JournalToolListUI::OnPlayerInfoLoaded(PlayerInfo&) { Refresh(); }

void JournalToolListUI::Refresh() {
    const PlayerManager* player = PlayerManager::Instance();
    for (const JournalToolRow& row : rows) {
        // Without a PlayerManager each tool counts as not owned: the row says so and its owned
        // object is switched off.
        const bool owned = player && player->IsToolOwned(row.toolType);
        if (engine::Text* t = row.stateText.Get()) t->SetText(owned ? OwnedText : NotOwnedText);
        if (engine::GameObject* g = row.ownedObject.Get()) g->SetActive(owned);
    }
}

}  // namespace game
