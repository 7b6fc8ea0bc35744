/*
 * Runs one offered chest from its first tap to its end. Taps raise a shared fill value and the
 * frame update drains it, tests it against the opening mark and draws it. Reaching the mark closes
 * the chest and passes the reward on to a video request, while the close button drops the reward.
 * Both ways end in the same closing method, which destroys the object.
 */
#include "game/platform/BoxManager.h"

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/tween/Tweens.h"
#include "game/platform/AdManager.h"

#include <algorithm>
#include <utility>

// The reward is taken out of the chest before the chest closes and is handed to the video
// request by value: closing destroys the chest, and the video's answer comes frames later.

namespace game {

namespace {
// The tap punch: up in a blink, back with a little overshoot.
constexpr float PunchScale = 1.12f;
constexpr float PunchUp = 0.06f;
constexpr float PunchBack = 0.14f;
}  // namespace

void BoxManager::VisitFields(engine::FieldVisitor& v) {
    engine::Visit(v, "tapTarget", tapTarget);
    engine::Visit(v, "boxObj", boxObj);
    engine::Visit(v, "sprites", sprites);
    engine::Visit(v, "boxImg", boxImg);
    engine::Visit(v, "clickAddValue", clickAddValue);
    engine::Visit(v, "fillImg", fillImg);
    engine::Visit(v, "btn", btn);
    engine::Visit(v, "closeBtn", closeBtn);
}

void BoxManager::OnStart() {
    if (!sprites.empty()) {
        _chosenSprite = engine::Random::RangeInt(0, static_cast<int>(sprites.size()));
        if (engine::Image* image = boxImg.Get()) image->sprite = sprites[static_cast<std::size_t>(_chosenSprite)];
    }
    if (engine::Image* fill = fillImg.Get()) fill->SetFillAmount(0);
    if (engine::Button* tap = btn.Get()) tap->onClick.Add(this, &BoxManager::OnClick);
    if (engine::Button* close = closeBtn.Get()) close->onClick.Add(this, &BoxManager::HideBox);
}

void BoxManager::OnDestroy() {
    // Ends a punch still in progress, so that it does not go on scaling the target after the chest
    // is gone.
    _tapTween.Kill();
    if (engine::Button* tap = btn.Get()) tap->onClick.Remove(this, &BoxManager::OnClick);
    if (engine::Button* close = closeBtn.Get()) close->onClick.Remove(this, &BoxManager::HideBox);
}

void BoxManager::ShowADBox(std::function<void()> reward) {
    engine::Log::Info("调用宝箱");
    isShowBox = true;
    callback = std::move(reward);
    if (engine::GameObject* box = boxObj.Get()) box->SetActive(true);
}

void BoxManager::OnUpdate() {
    if (!isShowBox) return;
    // Three taps a second at the default 0.1 only balance the drain of 0.3, so the player must tap
    // faster to gain. The drain comes before the test: a tap from 0.86 to 0.96 still opens after a
    // 1/60 s frame (0.955), but not after one of 0.05 s (0.945).
    filledValue = std::max(0.0f, filledValue - DrainPerSecond * engine::Time::DeltaTime());
    if (filledValue >= OpenAt) {
        std::function<void()> reward = std::move(callback);
        callback = nullptr;
        HideBox();
        if (AdManager* ads = AdManager::instance()) {
            ads->ShowVideo([reward = std::move(reward)] {
                // The chest can be offered with an empty function, and calling one would throw.
                if (reward) reward();
            });
        } else {
            engine::Log::Warning("No ad bridge; the chest's video is not shown and no reward is granted");
        }
    }
    if (engine::Image* fill = fillImg.Get()) fill->SetFillAmount(filledValue);
}

void BoxManager::OnClick() {
    if (!isShowBox) return;
    filledValue = std::min(1.0f, filledValue + clickAddValue);
    if (engine::Transform* target = tapTarget.Get()) {
        // Quick taps would otherwise leave two punches driving the same scale. Both steps aim at
        // fixed scales, so an interrupted punch never adds to the next.
        _tapTween.Kill();
        engine::Sequence punch = engine::Tweens::Sequence();
        punch.Append(engine::Tweens::DoScale(*target, PunchScale, PunchUp).SetEase(engine::Ease::OutQuad))
            .Append(engine::Tweens::DoScale(*target, 1.0f, PunchBack).SetEase(engine::Ease::OutBack));
        _tapTween = punch;
    }
}

void BoxManager::HideBox() {
    isShowBox = false;
    callback = nullptr;
    if (engine::GameObject* box = boxObj.Get()) box->SetActive(false);
    // A closed chest is done with: the next offer copies the template again.
    engine::World::Current().Destroy(GetGameObject());
}

}  // namespace game
