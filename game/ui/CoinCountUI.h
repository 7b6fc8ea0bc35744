#pragma once

#include "engine/core/Component.h"
#include "engine/core/FieldVisitor.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/tween/Ease.h"
#include "engine/tween/Sequence.h"
#include "engine/ui/Text.h"

#include <string>

namespace game {

// The coin balance of the HUD, "$" and the amount. When coins are earned, a "+$" label with
// the gain stands still for a moment, then drifts to the left and fades, and only then does the
// balance move to the new amount. Gains that come while a label runs add up into one new
// label; a balance that falls is shown at once and ends any running label, so the counter
// always settles on the real balance.
class CoinCountUI final : public engine::Component {
    ENGINE_COMPONENT(CoinCountUI)

    // ---- settings from the scene
    engine::Ref<engine::Text> coinCountText;   // the balance; without it coin changes are ignored
    engine::Ref<engine::Text> addCoinText;     // the gain label; inactive while no gain shows
    std::string coinFormat = "0.00";           // picture of both numbers (see NumberFormat)
    float addCoinMoveDistance = 80;            // UI units drifted to the left, at least 0
    float addCoinStayDuration = 0.3f;          // seconds the label stands still, at least 0
    float addCoinDuration = 0.6f;              // seconds of drift and fade, at least 0.01
    engine::Ease addCoinEase = engine::Ease::OutCubic;
    float testCoin = 0;                        // balance fed by TestUpdate (a debug command)

    // Lower bounds of the settings, applied whenever they are read.
    static constexpr float MinimumAddCoinDuration = 0.01f;

    void VisitFields(engine::FieldVisitor& v) override;
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;

    // Hub handler of OnCoinCountChanged: a gain plays the label, anything else shows at once.
    void UpdateCoinCount(float coinCount);
    // Shows `coinCount` as the balance now.
    void RefreshCoinCountImmediate(float coinCount);
    // Plays the gain label for `addCoin`, then shows `targetCoinCount`.
    void PlayAddCoinAnimation(float addCoin, float targetCoinCount);
    // Puts the label back where and how it was laid out.
    void ResetAddCoinText();
    // Shows or hides the label's object.
    void SetAddCoinTextVisible(bool visible);
    // Stops the running label without completing it.
    void KillAddCoinSequence();
    // Debug command "RefreshCoinCount": feeds testCoin as a new balance.
    void TestUpdate();

    // The balance shown now (the one before the gains while a label runs).
    float CurrentCoinCount() const { return _currentCoinCount; }
    // The balance last reported; the display ends on it.
    float LatestCoinCount() const { return _latestCoinCount; }
    bool IsAnimating() const { return _addCoinSequence.IsActive(); }

private:
    void ApplySettingLimits();

    engine::Sequence _addCoinSequence;
    engine::Vector2 _addCoinTextOriginPosition{0, 0};
    engine::Color _addCoinTextOriginColor = engine::Color::White();
    float _currentCoinCount = 0;
    float _latestCoinCount = 0;
    std::string _label;  // reused for building the texts
};

}  // namespace game
