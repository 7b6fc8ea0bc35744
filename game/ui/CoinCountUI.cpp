#include "game/ui/CoinCountUI.h"

#include "engine/core/GameObject.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/RectTransform.h"
#include "game/foundation/EventSystemManager.h"
#include "game/player/PlayerManager.h"
#include "game/ui/NumberFormat.h"

#include <algorithm>

// The balance only moves when a gain label completes, so gains that arrive during one add up
// into the next label (its amount is the whole difference to the balance shown). A balance
// that falls, or does not move, is shown at once: leaving the running label alone would let
// its completion put the older, higher total back on screen after the spend. So a fall kills
// the label without completing it; the gain it showed is already part of the new balance.
// The same holds when the counter is switched off mid-label: the label stops and the balance
// shown is the last one reported, so nothing is left half-way for the next time it shows.

namespace game {

void CoinCountUI::VisitFields(engine::FieldVisitor& v) {
    engine::Visit(v, "coinCountText", coinCountText);
    engine::Visit(v, "addCoinText", addCoinText);
    engine::Visit(v, "coinFormat", coinFormat);
    engine::Visit(v, "addCoinMoveDistance", addCoinMoveDistance);
    engine::Visit(v, "addCoinStayDuration", addCoinStayDuration);
    engine::Visit(v, "addCoinDuration", addCoinDuration);
    engine::Visit(v, "addCoinEase", addCoinEase);
    engine::Visit(v, "testCoin", testCoin);
    if (v.IsReading()) ApplySettingLimits();
}

void CoinCountUI::ApplySettingLimits() {
    addCoinMoveDistance = std::max(addCoinMoveDistance, 0.0f);
    addCoinStayDuration = std::max(addCoinStayDuration, 0.0f);
    addCoinDuration = std::max(addCoinDuration, MinimumAddCoinDuration);
}

void CoinCountUI::OnCreate() {
    engine::Text* label = addCoinText.Get();
    if (!label) return;
    if (const engine::RectTransform* rect = label->GetRectTransform()) _addCoinTextOriginPosition = rect->AnchoredPosition();
    _addCoinTextOriginColor = label->GetColor();
    SetAddCoinTextVisible(false);
}

void CoinCountUI::OnEnable() {
    EventSystemManager::OnCoinCountChanged.Add(this, &CoinCountUI::UpdateCoinCount);
    if (const PlayerManager* player = PlayerManager::Instance()) {
        _latestCoinCount = player->CoinCount();
        RefreshCoinCountImmediate(_latestCoinCount);
    }
}

void CoinCountUI::OnDisable() {
    EventSystemManager::OnCoinCountChanged.Remove(this, &CoinCountUI::UpdateCoinCount);
    if (!IsAnimating()) return;
    KillAddCoinSequence();
    ResetAddCoinText();
    SetAddCoinTextVisible(false);
    RefreshCoinCountImmediate(_latestCoinCount);
}

void CoinCountUI::UpdateCoinCount(float coinCount) {
    if (!coinCountText) return;
    _latestCoinCount = coinCount;
    const float gain = coinCount - _currentCoinCount;
    if (gain <= 0 || !addCoinText) {
        if (IsAnimating()) {
            KillAddCoinSequence();
            ResetAddCoinText();
            SetAddCoinTextVisible(false);
        }
        RefreshCoinCountImmediate(coinCount);
        return;
    }
    PlayAddCoinAnimation(gain, coinCount);
}

void CoinCountUI::RefreshCoinCountImmediate(float coinCount) {
    _currentCoinCount = coinCount;
    engine::Text* text = coinCountText.Get();
    if (!text) return;
    _label.clear();
    _label += '$';
    NumberFormat::AppendTo(_label, coinCount, coinFormat);
    text->SetText(_label);
}

void CoinCountUI::PlayAddCoinAnimation(float addCoin, float targetCoinCount) {
    KillAddCoinSequence();
    ResetAddCoinText();
    engine::Text* label = addCoinText.Get();
    if (!label) {
        RefreshCoinCountImmediate(targetCoinCount);
        return;
    }
    _label.clear();
    _label += "+$";
    NumberFormat::AppendTo(_label, addCoin, coinFormat);
    label->SetText(_label);
    SetAddCoinTextVisible(true);

    engine::Sequence sequence = engine::Tweens::Sequence();
    sequence.AppendInterval(addCoinStayDuration);
    if (engine::RectTransform* rect = label->GetRectTransform()) {
        const engine::Vector2 to = _addCoinTextOriginPosition + engine::Vector2(-1, 0) * addCoinMoveDistance;
        sequence.Append(engine::Tweens::DoAnchorPos(*rect, to, addCoinDuration).SetEase(addCoinEase));
        sequence.Join(engine::Tweens::DoFade(*label, 0, addCoinDuration).SetEase(addCoinEase));
    } else {
        sequence.Append(engine::Tweens::DoFade(*label, 0, addCoinDuration).SetEase(addCoinEase));
    }
    sequence.SetTarget(*this).OnComplete([this, targetCoinCount] {
        _addCoinSequence = {};
        RefreshCoinCountImmediate(targetCoinCount);
        ResetAddCoinText();
        SetAddCoinTextVisible(false);
    });
    _addCoinSequence = sequence;
}

void CoinCountUI::ResetAddCoinText() {
    engine::Text* label = addCoinText.Get();
    if (!label) return;
    if (engine::RectTransform* rect = label->GetRectTransform()) rect->SetAnchoredPosition(_addCoinTextOriginPosition);
    label->SetColor(_addCoinTextOriginColor);
}

void CoinCountUI::SetAddCoinTextVisible(bool visible) {
    if (engine::Text* label = addCoinText.Get()) label->GetGameObject().SetActive(visible);
}

void CoinCountUI::KillAddCoinSequence() {
    _addCoinSequence.Kill();
    _addCoinSequence = {};
}

void CoinCountUI::TestUpdate() { UpdateCoinCount(testCoin); }

}  // namespace game
