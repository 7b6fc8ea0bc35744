#include "game/platform/AddCoinButton.h"

#include "engine/core/Log.h"
#include "game/platform/AdManager.h"
#include "game/player/PlayerManager.h"

namespace game {

void AddCoinButton::VisitFields(engine::FieldVisitor& v) { engine::Visit(v, "addCoinButton", addCoinButton); }

void AddCoinButton::OnCreate() {
    if (engine::Button* button = addCoinButton.Get()) button->onClick.Add(this, &AddCoinButton::GetReward);
}

void AddCoinButton::OnDestroy() {
    if (engine::Button* button = addCoinButton.Get()) button->onClick.Remove(this, &AddCoinButton::GetReward);
}

void AddCoinButton::GetReward() {
    AdManager* ads = AdManager::instance();
    if (!ads) {
        engine::Log::Warning("No ad bridge; the coin video is not shown");
        return;
    }
    // The player state is looked up when the answer comes: it may have been replaced by then.
    ads->ShowVideo([] {
        if (PlayerManager* player = PlayerManager::Instance()) player->AddCoin(RewardCoins);
    });
}

}  // namespace game
