#include "game/handling/LeafDiscardManager.h"

#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/tween/Tweens.h"
#include "game/control/PlayerLeafSelectionManager.h"
#include "game/foundation/AudioManager.h"
#include "game/foundation/EventSystemManager.h"
#include "game/player/PlayerManager.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>

// Coins are paid per batch when its last leaf lands, so the balance rises with the leaves
// arriving rather than with the press. That leaves a window in which thrown leaves are neither
// carried nor paid; anything that writes the record in that window would lose them. Instead
// of teaching the player state about flights, the player state raises one hook before it
// saves and this component pays every batch still in the air there, marking it paid so its
// landing only plays the coin sound. A batch is thus paid exactly once: on landing, at a save,
// or when quitting lands everything at once.
//
// A leaf's flight reports its landing from the tween's kill callback, which runs after the
// completion and also when the flight ends any other way (its leaf destroyed, a stray kill),
// so no batch waits forever for a leaf that never arrives.

namespace game {

void LeafDiscardManager::VisitFields(engine::FieldVisitor& v) {
    engine::Visit(v, "collectedLeafCountText", collectedLeafCountText);
    engine::Visit(v, "collectedLeafCountImage", collectedLeafCountImage);
    engine::Visit(v, "raycastSelectionManager", raycastSelectionManager);
    engine::Visit(v, "requireTrashBinToDiscard", requireTrashBinToDiscard);
    engine::Visit(v, "discardLeafPrefab", discardLeafPrefab);
    engine::Visit(v, "discardStartRoot", discardStartRoot);
    engine::Visit(v, "discardTargetRoot", discardTargetRoot);
    engine::Visit(v, "discardPoolSize", discardPoolSize);
    engine::Visit(v, "discardDuration", discardDuration);
    engine::Visit(v, "discardMaxHeight", discardMaxHeight);
    engine::Visit(v, "discardMinHeight", discardMinHeight);
    engine::Visit(v, "discardHeightClamp", discardHeightClamp);
    engine::Visit(v, "discardForwardDistance", discardForwardDistance);
    engine::Visit(v, "discardSideOffset", discardSideOffset);
    engine::Visit(v, "discardRotateEase", discardRotateEase);
    engine::Visit(v, "coinAudioSource", coinAudioSource);
    engine::Visit(v, "coinAudioClip", coinAudioClip);
    engine::Visit(v, "coinAudioClip2", coinAudioClip2);
    if (v.IsReading()) ClampSettings();
}

void LeafDiscardManager::ClampSettings() {
    discardPoolSize = std::max(0, discardPoolSize);
    discardDuration = std::max(MinimumDiscardDuration, discardDuration);
    discardMinHeight = std::max(0.0f, discardMinHeight);
    discardHeightClamp = std::max(discardMinHeight, discardHeightClamp);
    discardForwardDistance = std::max(0.0f, discardForwardDistance);
    discardSideOffset = std::max(0.0f, discardSideOffset);
}

// ---- lifecycle -----------------------------------------------------------------------------

void LeafDiscardManager::OnCreate() {
    ClampSettings();
    _batches.reserve(ReservedBatches);
    _flying.reserve(ReservedFlights);
    // Not tied to being active: batches thrown before this object was switched off still
    // have to be in a save taken meanwhile.
    PlayerManager::OnBeforeSave.Add(this, &LeafDiscardManager::SettleBeforeSave);
    if (!discardLeafPrefab) return;
    for (std::int32_t i = 0; i < discardPoolSize; ++i) {
        if (engine::GameObject* leaf = MakeLeaf()) _pool.emplace_back(leaf);
    }
}

void LeafDiscardManager::OnDestroy() { PlayerManager::OnBeforeSave.Remove(this, &LeafDiscardManager::SettleBeforeSave); }

void LeafDiscardManager::OnEnable() {
    EventSystemManager::OnCollectedLeafCountChanged.Add(
        this, static_cast<void (LeafDiscardManager::*)(int, int)>(&LeafDiscardManager::UpdateCollectedCountText));
}

void LeafDiscardManager::OnDisable() {
    EventSystemManager::OnCollectedLeafCountChanged.Remove(
        this, static_cast<void (LeafDiscardManager::*)(int, int)>(&LeafDiscardManager::UpdateCollectedCountText));
}

// Thrown leaves are paid before the player state writes its record on the way out.
void LeafDiscardManager::OnApplicationQuit() { FinishFlyingBatches(); }

// ---- discarding ----------------------------------------------------------------------------

int LeafDiscardManager::DiscardCollectedLeaves() {
    PlayerManager* player = PlayerManager::Instance();
    return player ? DiscardCollectedLeaves(player->CollectedLeafCount()) : 0;
}

int LeafDiscardManager::DiscardCollectedLeaves(int count) {
    PlayerManager* player = PlayerManager::Instance();
    if (!player) return 0;
    PlayerLeafSelectionManager* selection = raycastSelectionManager.Get();
    if (requireTrashBinToDiscard && (!selection || !selection->HasTrashBin())) return 0;
    count = std::clamp(count, 0, player->CollectedLeafCount());
    if (count == 0) return 0;

    count = player->RemoveCollectedLeaves(count);
    if (count == 0) return 0;
    if (AudioManager* audio = AudioManager::Instance()) audio->PlayOnShotRandom(AudioType::LeafGrab);

    const engine::Vector3 start = ThrowStart();
    const engine::Vector3 target = ThrowTarget();
    const float height = ArcHeight(start, target);
    const engine::Vector3 side = SideDirection(start, target) * engine::Random::Range(-discardSideOffset, discardSideOffset);

    auto batch = std::make_shared<Batch>();
    batch->size = count;
    _batches.push_back(batch);
    for (int i = 0; i < count; ++i) {
        ThrowLeaf(i, count, batch, start, target, height, side);
        EventSystemManager::OnLeafDiscarded.Invoke();
    }
    return count;
}

void LeafDiscardManager::ThrowLeaf(int index, int count, const std::shared_ptr<Batch>& batch,
                                   const engine::Vector3& start, const engine::Vector3& target, float height,
                                   const engine::Vector3& side) {
    engine::GameObject* leaf = TakeLeaf();
    if (!leaf) {
        // Nothing to show: the leaf is there at once.
        LandBatchLeaf(batch);
        return;
    }
    engine::Transform& transform = leaf->GetTransform();
    transform.SetPosition(start);
    transform.SetLocalRotation(engine::math::Euler(0.0f, static_cast<float>(engine::Random::RangeInt(0, 360)), 0.0f));
    const float startT = StartParameter(index, count);
    transform.SetPosition(CurvePoint(start, target, height, side, startT));
    const float duration = (1.0f - startT) * discardDuration;

    const std::uint32_t id = ++_nextFlightId;
    engine::Ref<LeafDiscardManager> self(this);
    engine::Ref<engine::GameObject> leafRef(leaf);
    engine::Transform* moved = &transform;  // the tween is tied to it, so only used while it lives
    Flight flight;
    flight.id = id;
    flight.leaf = leaf;
    flight.batch = batch;
    flight.path = engine::Tweens::To<float>(
                      [startT] { return startT; },
                      [moved, start, target, height, side](float t) {
                          moved->SetPosition(CurvePoint(start, target, height, side, t));
                      },
                      1.0f, duration)
                      .SetEase(engine::Ease::Linear)
                      .SetTarget(transform)
                      .OnComplete([self, leafRef] {
                          if (self && leafRef) self->GiveBackLeaf(*leafRef);
                      })
                      .OnKill([self, id, batch] {
                          if (self) self->LandLeaf(id, batch);
                      });
    const engine::Vector3 tumble{engine::Random::Range(-360.0f, 360.0f), engine::Random::Range(-360.0f, 360.0f),
                                 engine::Random::Range(-360.0f, 360.0f)};
    engine::Tweens::DoLocalRotate(transform, tumble, duration, engine::RotateMode::FastBeyond360).SetEase(discardRotateEase);
    _flying.push_back(std::move(flight));
}

void LeafDiscardManager::LandLeaf(std::uint32_t flightId, const std::shared_ptr<Batch>& batch) {
    const auto it = std::find_if(_flying.begin(), _flying.end(), [flightId](const Flight& f) { return f.id == flightId; });
    if (it == _flying.end()) return;  // landed already
    if (it != _flying.end() - 1) *it = std::move(_flying.back());
    _flying.pop_back();
    LandBatchLeaf(batch);
}

void LeafDiscardManager::LandBatchLeaf(const std::shared_ptr<Batch>& batch) {
    if (++batch->landed < batch->size) return;
    if (!batch->paid) PayBatch(*batch);
    PlayCoinSound();
    std::erase(_batches, batch);
}

void LeafDiscardManager::PayBatch(Batch& batch) {
    batch.paid = true;
    if (PlayerManager* player = PlayerManager::Instance()) player->AddCoinByLeafCount(batch.size);
}

void LeafDiscardManager::PlayCoinSound() {
    engine::AudioSource* source = coinAudioSource.Get();
    if (!source || !source->IsActiveAndEnabled()) return;
    const engine::AssetRef<engine::AudioClip>* clip = nullptr;
    if (coinAudioClip && coinAudioClip2) {
        clip = engine::Random::Value() < 0.5f ? &coinAudioClip : &coinAudioClip2;
    } else if (coinAudioClip) {
        clip = &coinAudioClip;
    } else if (coinAudioClip2) {
        clip = &coinAudioClip2;
    }
    if (clip) source->PlayOneShot(*clip);
}

// ---- saving and quitting -------------------------------------------------------------------

void LeafDiscardManager::SettleBeforeSave() { SettleFlyingBatches(); }

int LeafDiscardManager::SettleFlyingBatches() {
    int paid = 0;
    // By index: paying raises the coin event, whose listeners must not invalidate the walk.
    for (std::size_t i = 0; i < _batches.size(); ++i) {
        Batch& batch = *_batches[i];
        if (batch.paid) continue;
        PayBatch(batch);
        paid += batch.size;
    }
    return paid;
}

void LeafDiscardManager::FinishFlyingBatches() {
    while (!_flying.empty()) {
        // Copies: completing the flight removes its entry.
        const std::uint32_t id = _flying.back().id;
        engine::Tween path = _flying.back().path;
        const std::shared_ptr<Batch> batch = _flying.back().batch;
        path.Complete();
        if (!_flying.empty() && _flying.back().id == id) {
            // The flight had ended without telling (it cannot, but a batch must not hang on it).
            engine::Ref<engine::GameObject> leaf = _flying.back().leaf;
            _flying.pop_back();
            if (leaf) GiveBackLeaf(*leaf);
            LandBatchLeaf(batch);
        }
    }
    SettleFlyingBatches();
    _batches.clear();
}

int LeafDiscardManager::UnpaidLeafCount() const {
    int count = 0;
    for (const auto& batch : _batches) count += batch->paid ? 0 : batch->size;
    return count;
}

// ---- the throw curve -----------------------------------------------------------------------

engine::Vector3 LeafDiscardManager::ThrowStart() const {
    if (const engine::Transform* root = discardStartRoot.Get()) return root->Position();
    return GetTransform().Position();
}

engine::Vector3 LeafDiscardManager::ThrowTarget() const {
    const PlayerLeafSelectionManager* selection = raycastSelectionManager.Get();
    if (selection && selection->HasTrashBin()) return selection->CurrentTrashBinPosition();
    if (const engine::Transform* root = discardTargetRoot.Get()) return root->Position();
    return GetTransform().Position() + GetTransform().Forward() * discardForwardDistance;
}

float LeafDiscardManager::ArcHeight(const engine::Vector3& start, const engine::Vector3& target) const {
    const float height = discardMaxHeight / (glm::distance(start, target) + 0.1f);
    return std::clamp(height, discardMinHeight, std::max(discardMinHeight, discardHeightClamp));
}

engine::Vector3 LeafDiscardManager::SideDirection(const engine::Vector3& start, const engine::Vector3& target) const {
    constexpr float LengthEpsilon = 0.00001f;
    engine::Vector3 d = target - start;
    d.y = 0.0f;
    if (d.x * d.x + d.z * d.z <= SideDirectionEpsilon) d = GetTransform().Forward();
    const float dLength = glm::length(d);
    d = dLength > LengthEpsilon ? d / dLength : engine::Vector3{0, 0, 0};
    engine::Vector3 s = glm::cross(engine::math::Up, d);
    const float sLength = glm::length(s);
    s = sLength > LengthEpsilon ? s / sLength : engine::Vector3{0, 0, 0};
    if (glm::dot(s, s) <= SideDirectionEpsilon) s = GetTransform().Right();
    return s;
}

engine::Vector3 LeafDiscardManager::CurvePoint(const engine::Vector3& start, const engine::Vector3& target, float height,
                                               const engine::Vector3& side, float t) {
    if (t >= 1.0f) return target;  // sin(π) is not quite 0 in floats
    const float along = std::clamp(t, 0.0f, 1.0f);
    const float lift = std::sin(engine::math::Pi * t);
    return start + (target - start) * along + engine::math::Up * (lift * height) + side * lift;
}

float LeafDiscardManager::StartParameter(int index, int count) {
    if (count < 2) return 0.0f;
    return (static_cast<float>(index) / static_cast<float>(count - 1)) / static_cast<float>(std::max(count, 1));
}

// ---- the HUD counter -----------------------------------------------------------------------

void LeafDiscardManager::UpdateCollectedCountText(int, int) { UpdateCollectedCountText(); }

void LeafDiscardManager::UpdateCollectedCountText() {
    const PlayerManager* player = PlayerManager::Instance();
    if (!player) return;
    const int carried = player->CollectedLeafCount();
    if (engine::Text* text = collectedLeafCountText.Get()) {
        const auto written = std::to_chars(std::begin(_countText), std::end(_countText), carried);
        text->SetText(std::string_view(_countText, static_cast<std::size_t>(written.ptr - _countText)));
    }
    if (engine::Image* image = collectedLeafCountImage.Get()) {
        const int capacity = player->MaxCollectedLeafCount();
        image->SetFillAmount(capacity > 0 ? static_cast<float>(carried) / static_cast<float>(capacity) : 0.0f);
    }
}

// ---- pool of flying leaves -----------------------------------------------------------------

engine::GameObject* LeafDiscardManager::MakeLeaf() {
    const engine::GameObject* prefab = discardLeafPrefab.Get();
    if (!prefab) return nullptr;
    engine::GameObject* leaf = engine::Instantiate(*prefab, &GetTransform());
    if (leaf) leaf->SetActive(false);
    return leaf;
}

engine::GameObject* LeafDiscardManager::TakeLeaf() {
    engine::GameObject* leaf = nullptr;
    while (!leaf && !_pool.empty()) {
        leaf = _pool.front().Get();  // none when something destroyed it meanwhile
        _pool.pop_front();
    }
    if (!leaf) leaf = MakeLeaf();
    if (!leaf) return nullptr;
    engine::Tweens::KillAll(leaf->GetTransform());
    leaf->SetActive(true);
    return leaf;
}

void LeafDiscardManager::GiveBackLeaf(engine::GameObject& leaf) {
    engine::Tweens::KillAll(leaf.GetTransform());
    leaf.SetActive(false);
    _pool.emplace_back(&leaf);
}

}  // namespace game
