/*
 * Keeps the player's live numbers (coins, carried leaves, capacity, leaf value) beside the stored
 * PlayerInfo record and announces changes through EventSystemManager. OnCreate fills both from the
 * store or from the scene's settings; collected leaves, purchases, upgrades and area rewards then
 * change them. SaveGame copies the live numbers into the record, so the record's copies may lag
 * until then, while ranks, tools, abilities and area progress are changed in the record directly.
 * Once the leaf world has reported its totals, missed rewards are granted and the active area is
 * chosen again.
 */
#include "game/player/PlayerManager.h"

// Trade-offs:
// - Progress and tool entries live in small ordered maps of the record, and a pointer to an
//   entry is invalidated when another entry is made. Every handler of an event raised here may
//   call back in and make entries, so no entry is held across a raise: it is looked up again.
// - A collect flight reserves capacity until its tween dies in any way (arrived, killed, leaf
//   destroyed). The release rides on the tween's OnKill, with a flag so an arrival that has
//   already released does not release twice.
// - The settings that are also live state (coins, carried leaves, capacity, leaf value, leaves
//   per collect, cooldown) are private: the scene sets them through their description, play
//   changes them through the operations, which keep the ranges and raise the events.

#include "engine/core/EnumInfo.h"
#include "engine/core/Log.h"
#include "engine/core/StringFormat.h"
#include "engine/json/JsonFields.h"
#include "engine/store/Prefs.h"
#include "engine/tween/Tweens.h"
#include "game/foundation/EventSystemManager.h"
#include "game/foundation/GameInfo.h"
#include "game/player/ILeafWorldLink.h"
#include "game/player/PlayerInfoGuard.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <memory>

namespace game {

namespace {

// Set by OnCreate, so of several managers the last one created is the one Instance() gives.
engine::Ref<PlayerManager> g_instance;

// Counts add up in 64 bits so a huge request cannot wrap around before it is clamped.
std::int32_t ClampCount(std::int64_t value, std::int32_t lo, std::int32_t hi) {
    // Expects lo <= hi, as std::clamp does. For 2147483647 + 1 the sum arrives here as 2147483648
    // and, with hi at int max, leaves as 2147483647.
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, lo, hi));
}

// max(0, x) that also turns NaN into 0.
float NonNegative(float x) { return x > 0.0f ? x : 0.0f; }

// Shortest text that reads back as the same float, whatever the locale: 0.1f gives "0.1". 32
// characters are enough for any float in this form, so the error code is not looked at.
std::string FloatText(float value) {
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

std::string BoolText(bool value) { return value ? "true" : "false"; }

// Nearest integer, halves to the even neighbour, clamped to [0, int max]; NaN gives 0.
std::int32_t RoundLeafCount(float value) {
    // Widened to double because int max has no exact float; the comparison below would otherwise
    // be against 2147483648. In the usual rounding mode 2.5 gives 2 and 3.5 gives 4.
    const double rounded = std::nearbyint(static_cast<double>(value));
    // Written as a negation so that NaN, which is neither above nor below anything, leaves here
    // together with zero and the negatives.
    if (!(rounded > 0.0)) return 0;
    // Converting a double beyond the int range is undefined, so large values and infinity stop
    // here.
    if (rounded >= static_cast<double>(std::numeric_limits<std::int32_t>::max())) {
        return std::numeric_limits<std::int32_t>::max();
    }
    return static_cast<std::int32_t>(rounded);
}

// The stored text names map keys by enumerator; a key that is no enumerator of the type is
// as unreadable as a misspelt name.
template <class K, class V>
void CheckMapKeys(const engine::OrderedMap<K, V>& map, std::string_view member) {
    // The first bad key throws, which refuses the whole record instead of dropping one entry. An
    // entry whose value is null passes, as only the keys are looked at.
    for (const auto& entry : map) {
        if (!DescribeEnum(K{}).NameOf(static_cast<std::int32_t>(entry.first))) {
            throw engine::FieldError(std::string(member) + ": '" + std::to_string(static_cast<std::int32_t>(entry.first)) +
                                     "' is not a " + std::string(DescribeEnum(K{}).TypeName()));
        }
    }
}

}  // namespace

// One flight's shared state: both tween callbacks hold it.
struct PlayerManager::CollectFlight {
    // A reference that can come up empty: the tween may end after the manager is gone, and Release
    // then has no count to change.
    engine::Ref<PlayerManager> owner;
    // Called on arrival only; a flight that is killed drops it uncalled.
    std::function<void()> onComplete;
    bool released = false;

    void Release() {
        if (released) return;
        released = true;
        if (PlayerManager* manager = owner.Get()) manager->EndCollectFlight();
    }
};

PlayerManager* PlayerManager::Instance() { return g_instance.Get(); }

// One list serves reading and writing the scene settings. The corrections at the end run on
// reading only, so a writing visitor leaves the fields as they are.
void PlayerManager::VisitFields(engine::FieldVisitor& v) {
    engine::Visit(v, "skill", skill);
    engine::Visit(v, "loadOnAwake", loadOnAwake);
    engine::Visit(v, "saveOnApplicationPause", saveOnApplicationPause);
    engine::Visit(v, "saveOnApplicationQuit", saveOnApplicationQuit);
    engine::Visit(v, "activeLeafAreaOrder", activeLeafAreaOrder);
    engine::Visit(v, "logAreaRewardDebug", logAreaRewardDebug);
    engine::Visit(v, "debugRewardArea", debugRewardArea);
    engine::Visit(v, "debugIgnoreRewardClaimed", debugIgnoreRewardClaimed);
    engine::Visit(v, "coinCount", coinCount);
    engine::Visit(v, "defaultLeafGloat", defaultLeafGloat);
    engine::Visit(v, "collectedLeafCount", collectedLeafCount);
    engine::Visit(v, "maxCollectedLeafCount", maxCollectedLeafCount);
    engine::Visit(v, "collectLeafRoot", collectLeafRoot);
    engine::Visit(v, "collectLeafDuration", collectLeafDuration);
    engine::Visit(v, "collectLeafEase", collectLeafEase);
    engine::Visit(v, "selectableLeafCount", selectableLeafCount);
    engine::Visit(v, "collectCooldown", collectCooldown);
    if (v.IsReading()) {
        // The ranges hold for edited values too (scene files, template copies).
        if (maxCollectedLeafCount <= 0) maxCollectedLeafCount = DefaultMaxCollectedLeafCount;
        coinCount = NonNegative(coinCount);
        defaultLeafGloat = NonNegative(defaultLeafGloat);
        // Needs the capacity corrected above, because std::clamp is undefined when the upper bound
        // lies below the lower. A scene with 40 carried and room for 30 comes out with 30.
        collectedLeafCount = std::clamp(collectedLeafCount, 0, maxCollectedLeafCount);
        collectCooldown = std::max(MinimumCollectCooldown, collectCooldown);
        collectLeafDuration = NonNegative(collectLeafDuration);
    }
}

// ---- lifecycle -----------------------------------------------------------------------------

void PlayerManager::OnCreate() {
    // Set before loading, since LoadGame raises events whose listeners may ask for Instance().
    g_instance = this;
    if (loadOnAwake) {
        LoadGame();
    } else {
        // Nothing is announced here; OnStart does that in both cases.
        _playerInfo = CreateDefaultPlayerInfo();
    }
}

// One leaf counts in two separate ways: OnLeafCollectCompleted adds it to the carried leaves,
// OnLeafCollected to its area. Each Add needs the matching Remove in OnDisable, so that a disabled
// manager counts nothing and sells nothing through events.
void PlayerManager::OnEnable() {
    EventSystemManager::OnLeafCollectCompleted.Add(this, &PlayerManager::AddOneCollectedLeaf);
    EventSystemManager::OnLeafCollected.Add(this, &PlayerManager::RecordAreaLeafCollected);
    EventSystemManager::OnSceneToolBuyRequested.Add(this, &PlayerManager::OnSceneToolBuyRequested);
    EventSystemManager::OnSceneToolRewardRequested.Add(this, &PlayerManager::TryRewardSceneTool);
}

// Repeats the state for listeners that registered after OnCreate loaded it; with loadOnAwake off
// this is the first announcement.
void PlayerManager::OnStart() { RefreshPlayerInfoEvents(); }

void PlayerManager::OnDisable() {
    EventSystemManager::OnLeafCollectCompleted.Remove(this, &PlayerManager::AddOneCollectedLeaf);
    EventSystemManager::OnLeafCollected.Remove(this, &PlayerManager::RecordAreaLeafCollected);
    EventSystemManager::OnSceneToolBuyRequested.Remove(this, &PlayerManager::OnSceneToolBuyRequested);
    EventSystemManager::OnSceneToolRewardRequested.Remove(this, &PlayerManager::TryRewardSceneTool);
}

// Closing the game or leaving it in the background must not lose what was earned since the
// last explicit save.
void PlayerManager::OnApplicationPause(bool paused) {
    // Flights are left running here, and CapturePlayerInfo stores their leaves as carried.
    if (paused && saveOnApplicationPause) SaveGame();
}

void PlayerManager::OnApplicationQuit() {
    if (!saveOnApplicationQuit) return;
    // The leaves on their way arrive first, so the save holds them as carried and collected.
    CompleteCollectFlights();
    SaveGame();
}

// ---- read-only state -----------------------------------------------------------------------

std::int32_t PlayerManager::SelectableLeafCount() const { return std::max(0, selectableLeafCount); }
// With the minimum as the first argument a NaN cooldown also gives the minimum, because std::max
// returns its first argument unless the second compares greater.
float PlayerManager::CollectCooldown() const { return std::max(MinimumCollectCooldown, collectCooldown); }
// The abilities are read straight from the record; as long as there is none, the answer is no, and
// the speed bonus is 0.
bool PlayerManager::EnableHoldAutoCollect() const { return _playerInfo && _playerInfo->isUnLockContinuesCollectLeaf; }
bool PlayerManager::CanCreateLeafbag() const { return _playerInfo && _playerInfo->canCreateLeafbag; }
bool PlayerManager::CanDash() const { return _playerInfo && _playerInfo->canDash; }
float PlayerManager::MoveSpeedBonus() const { return _playerInfo ? _playerInfo->moveSpeedBonus : 0.0f; }
bool PlayerManager::HasToolShedKey() const { return _playerInfo && _playerInfo->hasToolShedKey; }

std::int32_t PlayerManager::RemainingLeafCapacity() const {
    // Leaves in flight already take up room: with a capacity of 30, 20 carried and 4 flying, 6
    // more fit. A negative difference reads as 0.
    return ClampCount(std::int64_t{maxCollectedLeafCount} - collectedLeafCount - _collectingLeafCount, 0,
                      std::numeric_limits<std::int32_t>::max());
}

bool PlayerManager::CanCollectLeaf() const {
    // The same sum as in RemainingLeafCapacity: 30 - 26 - 4 leaves 0, so no further flight may
    // start.
    return std::int64_t{maxCollectedLeafCount} - collectedLeafCount - _collectingLeafCount > 0;
}

// ---- coins ---------------------------------------------------------------------------------

void PlayerManager::AddCoin(float amount) {
    // The negated test turns away NaN as well, which would otherwise stay in coinCount through all
    // later additions.
    if (!(amount > 0.0f)) return;
    coinCount += amount;
    EventSystemManager::OnCoinCountChanged.Invoke(coinCount);
}

void PlayerManager::AddCoinByLeafCount(int leafCount) {
    if (leafCount <= 0) return;
    // Uses the leaf value of this moment: 10 leaves at 1.5 coins add 15.
    AddCoin(defaultLeafGloat * static_cast<float>(leafCount));
}

// The tolerance forgives the small errors that float sums of coins pick up; a negative price
// counts as 0.
bool PlayerManager::CanAfford(float amount) const { return coinCount >= NonNegative(amount) - CoinTolerance; }

// Tests, takes the coins, announces them and only then saves, so changes made by listeners are
// stored too. On a false result nothing has changed and no event was raised.
bool PlayerManager::TrySpendCoin(float amount, Save save) {
    const float price = NonNegative(amount);
    if (!CanAfford(price)) return false;
    // Within the tolerance the price may be slightly above the coins, and the clamp keeps the rest
    // from falling below 0.
    coinCount = NonNegative(coinCount - price);
    EventSystemManager::OnCoinCountChanged.Invoke(coinCount);
    if (save == Save::Yes) SaveGame();
    return true;
}

void PlayerManager::SetCoin(float value, Notify notify, Save save) {
    // Replaces the amount instead of adding to it; a negative or NaN value becomes 0.
    coinCount = NonNegative(value);
    if (notify == Notify::Yes) EventSystemManager::OnCoinCountChanged.Invoke(coinCount);
    if (save == Save::Yes) SaveGame();
}

// ---- carried leaves ------------------------------------------------------------------------

void PlayerManager::SetCollectedLeafCount(int count, Notify notify, Save save) {
    // Adding, removing and clearing all end here, so the clamp and the event stay in one place.
    // The capacity must be at least 0, which reading, loading and ApplyMaxCollectedLeafCount keep.
    collectedLeafCount = std::clamp(count, 0, maxCollectedLeafCount);
    if (notify == Notify::Yes) EventSystemManager::OnCollectedLeafCountChanged.Invoke(collectedLeafCount, maxCollectedLeafCount);
    if (save == Save::Yes) SaveGame();
}

void PlayerManager::AddCollectedLeaf(int count, Save save) {
    // A negative count adds nothing. With 28 carried, room for 30 and 5 added, the sum of 33
    // becomes 30 and the other 3 are dropped.
    const std::int64_t wanted = std::int64_t{collectedLeafCount} + std::max(0, count);
    SetCollectedLeafCount(ClampCount(wanted, 0, maxCollectedLeafCount), Notify::Yes, save);
}

// Runs once per arriving leaf; saving here would rewrite the whole record and flush the store each
// time.
void PlayerManager::AddOneCollectedLeaf() { AddCollectedLeaf(1, Save::No); }

int PlayerManager::RemoveCollectedLeaves(int count, Save save) {
    // Asking for 10 with 7 carried removes 7 and returns 7, so callers must go by the result and
    // not by their request. When nothing is removed there is no event and no save.
    const int removed = std::clamp(count, 0, collectedLeafCount);
    if (removed == 0) return 0;
    SetCollectedLeafCount(collectedLeafCount - removed, Notify::Yes, save);
    return removed;
}

void PlayerManager::ClearCollectedLeaves(Save save) { SetCollectedLeafCount(0, Notify::Yes, save); }

void PlayerManager::ApplyMaxCollectedLeafCount(int value) {
    // Capacity only grows. Applying a smaller bag after a larger one leaves it as it is, so the
    // order of the entries in ApplySavedTools does not affect the final capacity.
    const std::int32_t capacity = std::max(value, maxCollectedLeafCount);
    maxCollectedLeafCount = capacity;
    if (_playerInfo) _playerInfo->maxCollectedLeafCount = capacity;
    collectedLeafCount = std::clamp(collectedLeafCount, 0, capacity);
    EventSystemManager::OnCollectedLeafCountChanged.Invoke(collectedLeafCount, capacity);
}

// ---- collect flight ------------------------------------------------------------------------

bool PlayerManager::TryCollectLeaf(engine::GameObject* leaf, std::function<void()> onComplete) {
    // Both refusals come before a slot is reserved, so a false result leaves no count to undo and
    // onComplete is not called.
    if (!leaf || leaf->IsDestroyRequested()) return false;
    engine::Transform* root = collectLeafRoot.Get();
    if (!root || !CanCollectLeaf()) return false;

    const engine::Vector3 target = root->Position();  // fixed: the flight does not follow the player
    // Reserved at the start of the flight, so the next CanCollectLeaf already sees this leaf's
    // room as taken; CollectFlight::Release gives it back.
    ++_collectingLeafCount;
    auto flight = std::make_shared<CollectFlight>();
    flight->owner = this;
    flight->onComplete = std::move(onComplete);
    engine::Tween move = engine::Tweens::DoMove(leaf->GetTransform(), target, collectLeafDuration);
    // Unscaled time lets the leaf arrive even while game time stands still.
    move.SetEase(collectLeafEase)
        .SetUpdate(engine::TweenTime::Unscaled)
        .OnComplete([flight] {
            // The slot goes back first: onComplete may count the leaf as carried, and with the
            // slot still held that leaf would take up room twice.
            flight->Release();
            if (flight->onComplete) flight->onComplete();
        })
        .OnKill([flight] { flight->Release(); });
    // Ended flights are cleared out at the next start, so the list does not grow with every leaf
    // ever collected.
    std::erase_if(_collectFlights, [](const engine::Tween& t) { return !t.IsActive(); });
    _collectFlights.push_back(move);
    return true;
}

void PlayerManager::CompleteCollectFlights() {
    // Taken first: an arrival may start another flight, which is left to run.
    std::vector<engine::Tween> flights = std::move(_collectFlights);
    // A moved-from vector has unspecified contents, so it is emptied explicitly before an arrival
    // can add to it.
    _collectFlights.clear();
    for (engine::Tween& flight : flights) flight.Complete();
}

void PlayerManager::CollectLeaf(engine::GameObject* leaf, std::function<void()> onComplete) {
    // The result is dropped, so the caller cannot tell a refusal except by onComplete never
    // running.
    TryCollectLeaf(leaf, std::move(onComplete));
}

// Reached through CollectFlight::Release, at most once per flight. Stopping at 0 keeps a stray
// call from creating room that does not exist.
void PlayerManager::EndCollectFlight() { _collectingLeafCount = std::max(0, _collectingLeafCount - 1); }

void PlayerManager::RefreshPlayerInfoEvents() {
    // Announces the present numbers without changing them, although the last step may make a
    // progress entry for the active area.
    EventSystemManager::OnCollectedLeafCountChanged.Invoke(collectedLeafCount, maxCollectedLeafCount);
    if (_playerInfo) EventSystemManager::OnPlayerInfoLoaded.Invoke(*_playerInfo);
    NotifyActiveLeafAreaChanged();
}

// ---- area progress -------------------------------------------------------------------------

PlayerInfo& PlayerManager::EnsurePlayerInfo() {
    // Makes the record on first need from the live numbers, so the operations that write to it
    // work before any load.
    if (!_playerInfo) _playerInfo = CreateDefaultPlayerInfo();
    return *_playerInfo;
}

const AreaProgressInfo* PlayerManager::FindAreaProgress(LeafArea area) const {
    if (!_playerInfo) return nullptr;
    // A missing key and a stored null give the same null result. Nothing is created, which is what
    // lets the const queries use this.
    const auto* slot = _playerInfo->AreaProgressMap.Find(area);
    return slot && slot->has_value() ? &**slot : nullptr;
}

AreaProgressInfo* PlayerManager::GetAreaProgress(LeafArea area, Create create) {
    // Makes the record itself even with Create::No; only the area's entry depends on that
    // argument.
    PlayerInfo& info = EnsurePlayerInfo();
    auto* slot = info.AreaProgressMap.Find(area);
    if (slot && slot->has_value()) return &**slot;
    if (create == Create::No) return nullptr;
    // An entry stored as null keeps its place in the map and gets a value.
    if (!slot) slot = &info.AreaProgressMap[area];
    // The new entry starts at 0 of 0 with its reward unclaimed, which IsAreaCompleted takes as not
    // complete.
    slot->emplace();
    return &**slot;
}

int PlayerManager::GetAreaTotalCount(LeafArea area) const {
    const AreaProgressInfo* progress = FindAreaProgress(area);
    return progress ? progress->TotalCount : 0;
}

int PlayerManager::GetAreaCollectedCount(LeafArea area) const {
    const AreaProgressInfo* progress = FindAreaProgress(area);
    return progress ? progress->CollectedCount : 0;
}

void PlayerManager::SetAreaTotalCount(LeafArea area, int totalCount, Save save) {
    AreaProgressInfo* progress = GetAreaProgress(area, Create::Yes);
    // Only ever raises the total: a report of 40 after one of 50 leaves 50. SetAreaTotalCountExact
    // is the way to lower it.
    progress->TotalCount = std::max(progress->TotalCount, totalCount);
    if (save == Save::Yes) SaveGame();
}

void PlayerManager::SetAreaTotalCountExact(LeafArea area, int totalCount, Save save) {
    // Takes the number as given, downwards too. With 12 collected, a new total of 10 makes the
    // area complete, but its reward waits for ClaimMissedAreaRewards or the area's next collected
    // leaf.
    GetAreaProgress(area, Create::Yes)->TotalCount = totalCount;
    if (save == Save::Yes) SaveGame();
}

bool PlayerManager::IsAreaCompleted(LeafArea area) const {
    const AreaProgressInfo* progress = FindAreaProgress(area);
    // More than the total also counts: 12 of 10 is complete.
    return progress && progress->TotalCount > 0 && progress->CollectedCount >= progress->TotalCount;
}

bool PlayerManager::IsAreaRewardClaimed(LeafArea area) const {
    const AreaProgressInfo* progress = FindAreaProgress(area);
    return progress && progress->RewardClaimed;
}

// ---- active and current area ---------------------------------------------------------------

bool PlayerManager::TryGetActiveLeafArea(LeafArea& area) const {
    // Written even when the result is false, so callers must test the result before they use the
    // area.
    area = _activeLeafArea;
    return _hasActiveLeafArea;
}

std::vector<LeafArea> PlayerManager::GetLeafAreaOrder() const {
    // The first source that names an area wins: the scene's list, the registered leaf world, the
    // GameInfo table, and last the enumeration itself. The scene's list is returned as it stands,
    // with any repeats or gaps.
    if (!activeLeafAreaOrder.empty()) return activeLeafAreaOrder;
    std::vector<LeafArea> order;
    if (ILeafWorldLink* world = ILeafWorldLink::Current()) {
        world->GetSpawnAreaOrder(order);
        if (!order.empty()) return order;
    }
    if (const GameInfo* info = GameInfo::Instance()) {
        for (const LeafAreaInfo& row : info->LeafAreaInfoList) order.push_back(row.leafArea);
        if (!order.empty()) return order;
    }
    return engine::EnumValues<LeafArea>();
}

bool PlayerManager::TryFindNextIncompleteArea(LeafArea& area) const {
    for (LeafArea candidate : GetLeafAreaOrder()) {
        const AreaProgressInfo* progress = FindAreaProgress(candidate);
        // An area whose total is unknown is passed over, not chosen: with 10 of 10, 0 of 0 and 3
        // of 20 in order, the third is found.
        if (!progress || progress->TotalCount <= 0 || IsAreaCompleted(candidate)) continue;
        area = candidate;
        return true;
    }
    area = LeafArea::MenLang;
    return false;
}

void PlayerManager::RefreshActiveLeafAreaFromProgress(Notify notify) {
    // Keeps the saved area while it is unfinished and otherwise looks for the next unfinished one.
    // A fresh record knows no totals, so that search finds nothing until the leaf world has
    // reported them; OnLeafWorldAreaTotalsSynchronized therefore runs this again.
    const bool hasSaved = _playerInfo && _playerInfo->hasActiveLeafArea;
    const LeafArea saved = hasSaved ? _playerInfo->activeLeafArea : LeafArea::MenLang;
    if (!hasSaved || IsAreaCompleted(saved)) {
        LeafArea next = LeafArea::MenLang;
        if (TryFindNextIncompleteArea(next)) {
            _activeLeafArea = next;
            _hasActiveLeafArea = true;
        } else {
            // Only the flag is cleared; _activeLeafArea keeps its old value, which has no meaning
            // while the flag is false.
            _hasActiveLeafArea = false;
        }
    } else {
        // A saved area stays active even while its total is not known yet.
        _activeLeafArea = saved;
        _hasActiveLeafArea = true;
    }
    if (_playerInfo) {
        // Written back before the event, so a listener finds the record and the live pair in
        // agreement.
        _playerInfo->hasActiveLeafArea = _hasActiveLeafArea;
        _playerInfo->activeLeafArea = _activeLeafArea;
    }
    if (notify == Notify::Yes) NotifyActiveLeafAreaChanged();
}

void PlayerManager::NotifyActiveLeafAreaChanged() {
    if (!_hasActiveLeafArea) {
        // MenLang only fills the place of an area here; listeners must go by the false that
        // follows it.
        EventSystemManager::OnActiveLeafAreaChanged.Invoke(LeafArea::MenLang, false, 0, 0);
        return;
    }
    // A copy, so that both counts passed on come from one moment whatever the listeners do. A
    // saved area without an entry gets one at 0 of 0.
    const AreaProgressInfo progress = *GetAreaProgress(_activeLeafArea, Create::Yes);
    EventSystemManager::OnActiveLeafAreaChanged.Invoke(_activeLeafArea, true, progress.CollectedCount, progress.TotalCount);
}

void PlayerManager::AdvanceActiveLeafAreaAfterCompleted(LeafArea completedArea) {
    // Finishing some other area changes nothing here, so a player who clears areas out of order
    // keeps the active one.
    if (!IsActiveLeafArea(completedArea)) return;
    LeafArea next = LeafArea::MenLang;
    // The finished area is not found again: its counts are complete or its total is still unknown,
    // and both are passed over.
    if (TryFindNextIncompleteArea(next)) {
        _activeLeafArea = next;
    } else {
        _hasActiveLeafArea = false;
    }
    PlayerInfo& info = EnsurePlayerInfo();
    info.hasActiveLeafArea = _hasActiveLeafArea;
    info.activeLeafArea = _activeLeafArea;
    NotifyActiveLeafAreaChanged();
}

void PlayerManager::SetCurrentLeafArea(LeafArea area, int totalCount) {
    // The current area is separate from the active one; setting it does not change which area is
    // to be cleared.
    _currentLeafArea = area;
    _currentLeafAreaTotalCount = std::max(0, totalCount);
    _hasCurrentLeafArea = true;
    // A total of 0 or less says nothing about the area, so it does not touch the stored one.
    if (totalCount > 0) SetAreaTotalCount(area, totalCount, Save::No);
}

void PlayerManager::SetCurrentLeafArea(LeafArea area) {
    _currentLeafArea = area;
    // No total comes with this call, and the one of the area before must not be carried over to
    // this one.
    _currentLeafAreaTotalCount = 0;
    _hasCurrentLeafArea = true;
}

void PlayerManager::ClearCurrentLeafArea(LeafArea area) {
    // Ignored for any area but the current one: if the player enters a new area before the old one
    // reports leaving, the late call must not wipe the new one.
    if (!_hasCurrentLeafArea || _currentLeafArea != area) return;
    _hasCurrentLeafArea = false;
    _currentLeafAreaTotalCount = 0;
}

// ---- progress and rewards ------------------------------------------------------------------

void PlayerManager::RecordAreaLeafCollected(LeafArea area) {
    AreaProgressInfo* progress = GetAreaProgress(area, Create::Yes);
    // Added in 64 bits, so a counter already at int max stays there instead of wrapping to a
    // negative number.
    progress->CollectedCount = ClampCount(std::int64_t{progress->CollectedCount} + 1, 0, std::numeric_limits<std::int32_t>::max());
    // The stored total decides when it is known; otherwise the one given to SetCurrentLeafArea is
    // used. With neither the value is 0 and the leaf cannot complete the area.
    const int effectiveTotal = progress->TotalCount > 0 ? progress->TotalCount : _currentLeafAreaTotalCount;
    // Noted before CompleteArea, which may move the active area on; TellAreaDisplay has to know
    // how it was when the leaf came in.
    const bool wasActive = IsActiveLeafArea(area);
    const bool completed = effectiveTotal > 0 && progress->CollectedCount >= effectiveTotal;
    if (!completed) {
        if (wasActive) NotifyActiveLeafAreaChanged();
    } else {
        // `progress` must not be used after this call, because the events raised inside may have
        // moved the entry.
        CompleteArea(area);
    }
    TellAreaDisplay(area, wasActive, completed, effectiveTotal);
}

void PlayerManager::CompleteArea(LeafArea area) {
    // The reward comes first, then the next area, the tip and the save, so the stored record holds
    // the reward and the new active area together.
    if (AreaProgressInfo* progress = GetAreaProgress(area, Create::Yes); !progress->RewardClaimed) {
        TryClaimAreaReward(area, *progress);
    }
    AdvanceActiveLeafAreaAfterCompleted(area);
    EventSystemManager::OnLeafAreaCompletedTipRequested.Invoke(area);
    SaveGame();
}

// The area display follows the area the player stands in while it is the active one. The
// leaf that completes it makes it inactive, so that leaf is told here too: otherwise the
// display would stay one leaf short of 100 %.
void PlayerManager::TellAreaDisplay(LeafArea area, bool wasActive, bool completed, int total) {
    if (!_hasCurrentLeafArea || _currentLeafArea != area) return;
    if (!IsActiveLeafArea(area) && !(completed && wasActive)) return;
    // The collected count is looked up by area at this point, as no pointer from before
    // CompleteArea can be relied on.
    EventSystemManager::OnLeafAreaChanged.Invoke(area, GetAreaCollectedCount(area), total);
}

bool PlayerManager::TryClaimAreaReward(LeafArea area, AreaProgressInfo& progress) {
    // The debug setting lets a claimed reward through again, and a speed bonus is then added a
    // second time. Completion and ClaimMissedAreaRewards test the claim themselves, so the setting
    // takes effect through DebugClaimAreaReward.
    if (progress.RewardClaimed && !debugIgnoreRewardClaimed) return false;
    const GameInfo* gameInfo = GameInfo::Instance();
    const LeafAreaInfo* row = gameInfo ? gameInfo->GetAreaName(area) : nullptr;
    // Nothing is marked without a table row, so ClaimMissedAreaRewards can still grant the reward
    // once there is one.
    if (!row) {
        if (logAreaRewardDebug) {
            engine::Log::Warning(engine::Format("TryClaimAreaReward: no LeafAreaInfo found for {0}", {engine::EnumName(area)}));
        }
        return false;
    }
    if (logAreaRewardDebug) {
        engine::Log::Info(
            engine::Format("TryClaimAreaReward: area={0}, type={1}, value={2}, ",
                           {engine::EnumName(area), engine::EnumName(row->rewardType), FloatText(row->rewardValue)}) +
            engine::Format("collected={0}, total={1}",
                           {std::to_string(progress.CollectedCount), std::to_string(progress.TotalCount)}));
    }
    // Marked before anything is raised: a listener may add progress entries, which moves
    // `progress`, and must already see the reward as claimed.
    progress.RewardClaimed = true;
    // Copied so that the raises below do not depend on the table row staying in place while
    // listeners run.
    const AreaRewardType rewardType = row->rewardType;
    const std::string message = row->rewardMessage;
    // Applied before the events, so listeners already find the ability or bonus in force.
    ApplyAreaReward(*row);
    EventSystemManager::OnAreaRewardClaimed.Invoke(area, rewardType);
    if (!message.empty()) EventSystemManager::ShowMessageEvent.Invoke(message);
    return true;
}

void PlayerManager::ApplyAreaReward(const LeafAreaInfo& areaInfo) {
    // A negative or NaN value counts as 0, so a reward cannot lower the speed or the leaf value.
    const float value = NonNegative(areaInfo.rewardValue);
    PlayerInfo& info = EnsurePlayerInfo();
    switch (areaInfo.rewardType) {
        case AreaRewardType::ChongCi:
            info.canDash = true;
            break;
        case AreaRewardType::SuDu:
            // Bonuses add up: 0.5 and then 0.25 give 0.75. The event follows the addition, so
            // MoveSpeedBonus() already returns the sum.
            info.moveSpeedBonus += value;
            EventSystemManager::OnPlayerMoveStatsChanged.Invoke();
            break;
        case AreaRewardType::LuoYeJiaZhi:
            // The reward is a share of the present value, so repeated ones compound: 2 coins per
            // leaf with 0.5 become 3, and another 0.5 makes 4.5.
            defaultLeafGloat = defaultLeafGloat * (1.0f + value);
            info.defaultLeafGloat = defaultLeafGloat;
            break;
        case AreaRewardType::GongJuPengDingYaoShi:
            info.hasToolShedKey = true;
            break;
        case AreaRewardType::BangDaiNengLi:
            info.canCreateLeafbag = true;
            break;
    }
}

void PlayerManager::ClaimMissedAreaRewards() {
    // Clearing order first, so the rewards arrive in the order they were earned; then any area
    // the order leaves out. An area named twice is claimed once: the second visit finds it
    // claimed.
    std::vector<LeafArea> areas = GetLeafAreaOrder();
    for (LeafArea area : engine::EnumValues<LeafArea>()) {
        if (std::find(areas.begin(), areas.end(), area) == areas.end()) areas.push_back(area);
    }
    for (LeafArea area : areas) {
        if (!IsAreaCompleted(area) || IsAreaRewardClaimed(area)) continue;
        // The entry exists, since IsAreaCompleted found counts in it; this lookup gives write
        // access. No save follows, so a grant lasts only from the next SaveGame on, and a game
        // closed before that grants it again at its next start.
        if (TryClaimAreaReward(area, *GetAreaProgress(area, Create::Yes))) {
            engine::Log::Info("Area " + engine::EnumName(area) + " was complete without its reward; granted it now");
        }
    }
}

void PlayerManager::OnLeafWorldAreaTotalsSynchronized() {
    // Exact totals can complete areas that the saved totals left open. Their rewards are granted
    // first, so listeners told of the active area already see them.
    ClaimMissedAreaRewards();
    RefreshActiveLeafAreaFromProgress(Notify::Yes);
}

// ---- debug commands ------------------------------------------------------------------------

void PlayerManager::DebugClaimAreaReward() {
    // Grants the reward whether or not the area is complete, and makes its entry when there is
    // none.
    TryClaimAreaReward(debugRewardArea, *GetAreaProgress(debugRewardArea, Create::Yes));
}

void PlayerManager::DebugCompleteActiveLeafArea() {
    if (!_hasActiveLeafArea) {
        engine::Log::Info("DebugCompleteActiveLeafArea: no active leaf area.");
        return;
    }
    // The area is passed by value, so the change of _activeLeafArea during completion does not
    // disturb the rest of the run.
    DebugCompleteLeafArea(_activeLeafArea);
}

void PlayerManager::DebugCompleteRewardArea() { DebugCompleteLeafArea(debugRewardArea); }

void PlayerManager::DebugPrintAreaProgress() {
    // Prints without creating anything: missing progress shows as 0 of 0 and a missing table row
    // as None. The leaf value shown is the live one, not the record's copy.
    const LeafArea area = debugRewardArea;
    const AreaProgressInfo* progress = FindAreaProgress(area);
    const GameInfo* gameInfo = GameInfo::Instance();
    const LeafAreaInfo* row = gameInfo ? gameInfo->GetAreaName(area) : nullptr;
    const PlayerInfo* info = GetPlayerInfo();
    engine::Log::Info(
        engine::Format("Area={0}, collected={1}, total={2}, ",
                       {engine::EnumName(area), std::to_string(progress ? progress->CollectedCount : 0),
                        std::to_string(progress ? progress->TotalCount : 0)}) +
        engine::Format("rewardClaimed={0}, rewardType={1}, ",
                       {BoolText(progress && progress->RewardClaimed), row ? engine::EnumName(row->rewardType) : "None"}) +
        engine::Format("rewardValue={0}, canCreateLeafbag={1}, canDash={2}, ",
                       {FloatText(row ? row->rewardValue : 0.0f), BoolText(info && info->canCreateLeafbag),
                        BoolText(info && info->canDash)}) +
        engine::Format("moveSpeedBonus={0}, defaultLeafGloat={1}",
                       {FloatText(info ? info->moveSpeedBonus : 0.0f), FloatText(defaultLeafGloat)}));
}

void PlayerManager::DebugCompleteLeafArea(LeafArea area) {
    // Makes sure the entry exists before the leaf world is asked. It is fetched again afterwards,
    // as collecting leaves there may add entries and move this one.
    GetAreaProgress(area, Create::Yes);
    ILeafWorldLink* world = ILeafWorldLink::Current();
    const int worldCollected = world ? world->DebugCollectAllLeavesInArea(area) : 0;
    AreaProgressInfo* progress = GetAreaProgress(area, Create::Yes);
    // Ends with the larger of the stored total and the leaves just marked: 50 stored and 10 marked
    // give 50, 0 stored and 10 marked give 10. Both counts are then set to it, so the area reads
    // as full.
    int total = progress->TotalCount;
    if (total <= 0) total = worldCollected;
    if (worldCollected > total) total = worldCollected;
    progress->CollectedCount = total;
    progress->TotalCount = total;
    if (logAreaRewardDebug) {
        engine::Log::Info(engine::Format("DebugCompleteLeafArea: area={0}, worldCollected={1}, ",
                                         {engine::EnumName(area), std::to_string(worldCollected)}) +
                          engine::Format("collected={0}, total={1}", {std::to_string(total), std::to_string(total)}));
    }
    // Noted before CompleteArea moves the active area on, as in RecordAreaLeafCollected.
    const bool wasActive = IsActiveLeafArea(area);
    CompleteArea(area);
    TellAreaDisplay(area, wasActive, true, GetAreaTotalCount(area));
}

// ---- ranks ---------------------------------------------------------------------------------

int PlayerManager::GetRank(RankType rankType) const {
    if (!_playerInfo) return 0;
    const PlayerInfo& info = *_playerInfo;
    switch (rankType) {
        // A flag read as a rank: locked is 0 and unlocked is 1, so the first step of its table is
        // the one that unlocks it.
        case RankType::ContinuesCollect: return info.isUnLockContinuesCollectLeaf ? 1 : 0;
        case RankType::CollectTime: return info.continuesCollectLeafRank;
        case RankType::CollectLeafCount: return info.onceCollectLeafRank;
        case RankType::RakeLength: return info.rakeLengthRank;
        case RankType::RakeRadius: return info.rakeRadiusRank;
        case RankType::RakeStrength: return info.rakeStrengthRank;
        case RankType::BlowerStrength: return info.blowerStrengthRank;
        case RankType::BlowerRadius: return info.blowerLengthRank;
        case RankType::BlowerAccuracy: return info.blowerAccuracyRank;
    }
    return 0;
}

std::int32_t* PlayerManager::RankMember(RankType rankType) {
    PlayerInfo& info = EnsurePlayerInfo();
    switch (rankType) {
        case RankType::ContinuesCollect: return nullptr;  // a flag, not a count
        // The pairs must match those in GetRank, or an upgrade would raise one rank while the
        // display and the price follow another.
        case RankType::CollectTime: return &info.continuesCollectLeafRank;
        case RankType::CollectLeafCount: return &info.onceCollectLeafRank;
        case RankType::RakeLength: return &info.rakeLengthRank;
        case RankType::RakeRadius: return &info.rakeRadiusRank;
        case RankType::RakeStrength: return &info.rakeStrengthRank;
        case RankType::BlowerStrength: return &info.blowerStrengthRank;
        case RankType::BlowerRadius: return &info.blowerLengthRank;
        case RankType::BlowerAccuracy: return &info.blowerAccuracyRank;
    }
    return nullptr;
}

int PlayerManager::GetMaxRank(RankType rankType) const {
    const SkillInfo* info = nullptr;
    // The table has one step per rank, so three steps make 3 the highest rank. A type without an
    // entry gives 0.
    return TryGetSkillInfo(rankType, info) ? static_cast<int>(info->skill.size()) : 0;
}

bool PlayerManager::TryGetSkillInfo(RankType rankType, const SkillInfo*& skillInfo) const {
    skillInfo = nullptr;
    const PlayerSkill* table = skill.Get();
    if (!table) return false;
    // The first match wins, in the order hand, rake, blower. The pointer leads into the table
    // itself and lasts only as long as the table does.
    return TryGetSkillInfoFromList(&table->handSkills, rankType, skillInfo) ||
           TryGetSkillInfoFromList(&table->RakeSkills, rankType, skillInfo) ||
           TryGetSkillInfoFromList(&table->BlowerSkills, rankType, skillInfo);
}

bool PlayerManager::TryGetSkillInfoFromList(const std::vector<SkillInfo>* list, RankType rankType,
                                            const SkillInfo*& skillInfo) {
    skillInfo = nullptr;
    if (!list) return false;
    for (const SkillInfo& entry : *list) {
        if (entry.rankType == rankType) {
            skillInfo = &entry;
            return true;
        }
    }
    return false;
}

bool PlayerManager::TryGetNextSkill(RankType rankType, const Skill*& nextSkill) const {
    nextSkill = nullptr;
    const SkillInfo* info = nullptr;
    if (!TryGetSkillInfo(rankType, info) || info->skill.empty()) return false;
    const int rank = GetRank(rankType);
    if (rank < 0 || rank >= static_cast<int>(info->skill.size())) return false;
    // Rank n has taken the steps 0 to n - 1, so index n is the next: at rank 1 of 3 that is the
    // second step.
    nextSkill = &info->skill[static_cast<std::size_t>(rank)];
    return true;
}

bool PlayerManager::IsRankUpgradeable(RankType rankType) const {
    const int maxRank = GetMaxRank(rankType);
    const Skill* next = nullptr;
    return maxRank > 0 && GetRank(rankType) < maxRank && TryGetNextSkill(rankType, next);
}

float PlayerManager::GetCurrentRankValue(RankType rankType) const {
    // Cooldown and leaves per collect come from the live settings, which their upgrades change.
    // The rake and blower types have no such setting and are answered from the table, with 0
    // before the first upgrade.
    switch (rankType) {
        case RankType::ContinuesCollect: return 0.0f;
        case RankType::CollectTime: return CollectCooldown();
        case RankType::CollectLeafCount: return static_cast<float>(SelectableLeafCount());
        default: return GetAppliedOrDefaultRankValue(rankType, 0.0f);
    }
}

bool PlayerManager::TryGetCurrentRankValue(RankType rankType, float& value) const {
    if (rankType == RankType::ContinuesCollect) {
        // There is no number to show for a flag; the false tells the caller to leave the 0 unused.
        value = 0.0f;
        return false;
    }
    value = GetCurrentRankValue(rankType);
    return true;
}

float PlayerManager::GetAppliedOrDefaultRankValue(RankType rankType, float defaultValue) const {
    const int rank = GetRank(rankType);
    const SkillInfo* info = nullptr;
    if (rank > 0 && TryGetSkillInfo(rankType, info) && !info->skill.empty()) {
        // Rank n shows step n - 1, and a rank beyond the table shows its last step: of 3 steps,
        // rank 2 gives index 1 and rank 7 gives index 2. The test for a rank above 0 keeps the
        // subtraction from wrapping.
        const std::size_t step = static_cast<std::size_t>(std::min<std::size_t>(static_cast<std::size_t>(rank), info->skill.size()) - 1);
        const Skill& taken = info->skill[step];
        if (!taken.rankValue.empty()) return taken.rankValue.front();
    }
    return GetDefaultRankValue(rankType, defaultValue);
}

float PlayerManager::GetDefaultRankValue(RankType rankType, float defaultValue) const {
    switch (rankType) {
        case RankType::CollectLeafCount: return static_cast<float>(SelectableLeafCount());
        case RankType::CollectTime: return CollectCooldown();
        default: return defaultValue;
    }
}

// A rank below 0 can only come from edited text; it is taken as 0, so the next step is the
// first one (instead of reading before the start of the table).
bool PlayerManager::FindUpgradeStep(RankType rankType, const Skill*& step, std::string_view& refusal) const {
    step = nullptr;
    const SkillInfo* info = nullptr;
    // A type missing from the table and one with an empty step list are refused with the same
    // message.
    if (!TryGetSkillInfo(rankType, info) || info->skill.empty()) {
        refusal = MissingUpgradeMessage;
        return false;
    }
    const std::size_t rank = static_cast<std::size_t>(std::max(0, GetRank(rankType)));
    // With 3 steps the valid indices are 0 to 2, so rank 3 has nothing left to take.
    if (rank >= info->skill.size()) {
        refusal = MaxRankMessage;
        return false;
    }
    step = &info->skill[rank];
    return true;
}

void PlayerManager::RefuseUpgrade(RankType rankType, std::string_view message) {
    // Callers come here before any coin or rank has changed, so there is nothing to undo.
    EventSystemManager::ShowMessageEvent.Invoke(std::string(message));
    EventSystemManager::OnRankUpgradeFailed.Invoke(rankType);
}

bool PlayerManager::TryUpgradeRank(RankType rankType, bool& isCoinNotEnough) {
    isCoinNotEnough = false;
    const auto table = skill.Shared();  // keeps `step` alive should a listener swap the table
    const Skill* step = nullptr;
    std::string_view refusal;
    // Looked up before paying, so a missing table or the highest rank costs no coins.
    if (!FindUpgradeStep(rankType, step, refusal)) {
        RefuseUpgrade(rankType, refusal);
        return false;
    }
    // Save::No, because the rank is not raised yet: a save at this point would store the loss of
    // the coins without the gain.
    if (!TrySpendCoin(NonNegative(step->coastCoinCount), Save::No)) {
        isCoinNotEnough = true;
        RefuseUpgrade(rankType, NotEnoughCoinsMessage);
        return false;
    }
    TakeUpgradeStep(rankType, *step);
    return true;
}

bool PlayerManager::RewardUpgradeRank(RankType rankType) {
    // Held as in TryUpgradeRank. The price of the step is not looked at, which makes this upgrade
    // free.
    const auto table = skill.Shared();
    const Skill* step = nullptr;
    std::string_view refusal;
    if (!FindUpgradeStep(rankType, step, refusal)) {
        RefuseUpgrade(rankType, refusal);
        return false;
    }
    TakeUpgradeStep(rankType, *step);
    return true;
}

void PlayerManager::TakeUpgradeStep(RankType rankType, const Skill& step) {
    // The rank goes up first, then its values apply, and the event comes last, so listeners find
    // both in place.
    IncreaseRank(rankType);
    ApplyRankValues(rankType, step.rankValue);
    EventSystemManager::OnRankUpgraded.Invoke(rankType, GetRank(rankType));
}

void PlayerManager::IncreaseRank(RankType rankType) {
    if (rankType == RankType::ContinuesCollect) {
        EnsurePlayerInfo().isUnLockContinuesCollectLeaf = true;
        return;
    }
    // A rank below 0 counts as 0 before the addition, which fits the step FindUpgradeStep chose:
    // -2 becomes 1.
    if (std::int32_t* rank = RankMember(rankType)) {
        *rank = ClampCount(std::int64_t{std::max(0, *rank)} + 1, 0, std::numeric_limits<std::int32_t>::max());
    }
}

void PlayerManager::ApplyRankValues(RankType rankType, const std::vector<float>& rankValues) {
    // A step without values still raises the rank; it just has nothing to apply.
    if (rankValues.empty()) return;
    const float value = rankValues.front();
    switch (rankType) {
        case RankType::ContinuesCollect:
            EnsurePlayerInfo().isUnLockContinuesCollectLeaf = true;
            break;
        case RankType::CollectTime:
            // Changes the live setting only; CapturePlayerInfo copies it into the record at the
            // next save.
            collectCooldown = std::max(MinimumCollectCooldown, value);
            break;
        case RankType::CollectLeafCount:
            selectableLeafCount = RoundLeafCount(value);
            break;
        default:
            break;  // the rake and blower values are only shown
    }
}

void PlayerManager::ApplySavedRank(RankType rankType) {
    const int rank = GetRank(rankType);
    const SkillInfo* info = nullptr;
    // At rank 0 nothing is applied, so the values from the record or the scene stay.
    if (rank <= 0 || !TryGetSkillInfo(rankType, info) || info->skill.empty()) return;
    // Only the step taken last is applied, because a step sets its value and does not add to it:
    // rank 2 uses index 1 alone. A rank above the table's length uses the last step.
    const std::size_t step = std::min(static_cast<std::size_t>(rank), info->skill.size()) - 1;
    ApplyRankValues(rankType, info->skill[step].rankValue);
}

void PlayerManager::ApplySavedRanks() {
    static constexpr RankType order[] = {RankType::ContinuesCollect, RankType::CollectTime,   RankType::CollectLeafCount,
                                         RankType::RakeLength,       RankType::RakeRadius,    RankType::RakeStrength,
                                         RankType::BlowerRadius,     RankType::BlowerStrength, RankType::BlowerAccuracy};
    // Runs after the record's own numbers are in place, so the table wins for bought ranks: a
    // cooldown changed in the table also reaches games saved before the change.
    for (RankType rankType : order) ApplySavedRank(rankType);
}

void PlayerManager::GetAreaCompletionFreeUpgradeCandidates(std::vector<RankType>* results) const {
    if (!results) return;
    // The list is replaced, not extended; without a list there is nothing to do.
    results->clear();
    AddFreeUpgradeCandidate(*results, RankType::ContinuesCollect);
    AddFreeUpgradeCandidate(*results, RankType::CollectTime);
    AddFreeUpgradeCandidate(*results, RankType::CollectLeafCount);
    // Tool upgrades are offered only for an owned tool, judged by its ToolSaveMap entry and not by
    // isUnLockRake.
    if (IsToolOwned(ToolType::Rake)) {
        AddFreeUpgradeCandidate(*results, RankType::RakeLength);
        AddFreeUpgradeCandidate(*results, RankType::RakeRadius);
        AddFreeUpgradeCandidate(*results, RankType::RakeStrength);
    }
    if (IsToolOwned(ToolType::ChuiYeJi)) {
        AddFreeUpgradeCandidate(*results, RankType::BlowerStrength);
        AddFreeUpgradeCandidate(*results, RankType::BlowerRadius);
        AddFreeUpgradeCandidate(*results, RankType::BlowerAccuracy);
    }
}

void PlayerManager::AddFreeUpgradeCandidate(std::vector<RankType>& results, RankType rankType) const {
    if (std::find(results.begin(), results.end(), rankType) != results.end()) return;
    if (IsRankUpgradeable(rankType)) results.push_back(rankType);
}

// ---- tools ---------------------------------------------------------------------------------

bool PlayerManager::IsToolOwned(ToolType toolType) const {
    if (!_playerInfo) return false;
    const auto* slot = _playerInfo->ToolSaveMap.Find(toolType);
    // An entry alone is not ownership: its Owned flag has to be set, and missing or null entries
    // count as not owned.
    return slot && slot->has_value() && (*slot)->Owned;
}

ToolSaveInfo* PlayerManager::GetToolSaveInfo(ToolType toolType, Create create) {
    PlayerInfo& info = EnsurePlayerInfo();
    auto* slot = info.ToolSaveMap.Find(toolType);
    if (slot && slot->has_value()) return &**slot;
    if (create == Create::No) return nullptr;
    // Works as in GetAreaProgress: a missing key gets a new place, a stored null is filled where
    // it is. The pointer lasts until another tool entry is made.
    if (!slot) slot = &info.ToolSaveMap[toolType];
    slot->emplace();
    return &**slot;
}

// The result is dropped; a refusal reaches the player through the message and event of RefuseTool.
void PlayerManager::OnSceneToolBuyRequested(ToolType toolType, float cost) { TryBuySceneTool(toolType, cost); }

void PlayerManager::RefuseTool(ToolType toolType, std::string_view message) {
    EventSystemManager::ShowMessageEvent.Invoke(std::string(message));
    EventSystemManager::OnSceneToolPurchaseFailed.Invoke(toolType);
}

bool PlayerManager::TryBuySceneTool(ToolType toolType, float cost) {
    // Tested before paying, so a repeated request for an owned tool costs nothing.
    if (IsToolOwned(toolType)) {
        RefuseTool(toolType, AlreadyOwnedMessage);
        return false;
    }
    if (!TrySpendCoin(cost, Save::No)) {
        RefuseTool(toolType, NotEnoughCoinsMessage);
        return false;
    }
    // Fetched only after the payment, because listeners of the coin event may add tool entries and
    // move this one.
    ToolSaveInfo* entry = GetToolSaveInfo(toolType, Create::Yes);
    // Set before ApplyToolPurchased, whose capacity event may reach a listener that asks whether
    // the tool is owned.
    entry->Owned = true;
    ApplyToolPurchased(toolType, *entry);
    EventSystemManager::OnSceneToolPurchased.Invoke(toolType);
    return true;
}

bool PlayerManager::TryRewardSceneTool(ToolType toolType) {
    if (IsToolOwned(toolType)) {
        RefuseTool(toolType, AlreadyOwnedMessage);
        return false;
    }
    // The same steps as a purchase, without a price; OnSceneToolPurchased is raised too, so its
    // listeners need no separate case for rewards.
    ToolSaveInfo* entry = GetToolSaveInfo(toolType, Create::Yes);
    entry->Owned = true;
    ApplyToolPurchased(toolType, *entry);
    EventSystemManager::OnSceneToolPurchased.Invoke(toolType);
    return true;
}

void PlayerManager::ApplyToolPurchased(ToolType toolType, ToolSaveInfo& info) {
    // Also runs for each owned tool on loading, so repeating it must change nothing: the flags are
    // set again, and the maxima keep rank, level and capacity from falling.
    PlayerInfo& record = EnsurePlayerInfo();
    switch (toolType) {
        case ToolType::Rake:
            record.isUnLockRake = true;
            break;
        case ToolType::MediumLeafBag:
            // The medium bag bought after the large one leaves the rank at 2.
            record.leafBagRank = std::max(record.leafBagRank, 1);
            info.Level = std::max(info.Level, 1);
            // Last in its case, because it raises an event after which `info` may have moved.
            ApplyMaxCollectedLeafCount(MediumLeafBagCapacity);
            break;
        case ToolType::HighLeafBag:
            record.leafBagRank = std::max(record.leafBagRank, 2);
            info.Level = std::max(info.Level, 2);
            ApplyMaxCollectedLeafCount(HighLeafBagCapacity);
            break;
        case ToolType::ChuiYeJi:
            record.isUnLockLeafBlower = true;
            break;
    }
}

void PlayerManager::ApplySavedTools(PlayerInfo& info) {
    // By index: the capacity event may reach a listener that adds tool entries.
    for (std::size_t i = 0; i < info.ToolSaveMap.Size(); ++i) {
        auto& [toolType, entry] = info.ToolSaveMap.Entries()[i];
        // Null and unowned entries have nothing to apply. OnSceneToolPurchased is not raised, as
        // nothing is bought here.
        if (entry && entry->Owned) ApplyToolPurchased(toolType, *entry);
    }
}

// ---- the stored record ---------------------------------------------------------------------

bool PlayerManager::HasSave() const { return engine::Prefs::HasKey(PlayerInfoPrefsKey); }

void PlayerManager::SaveGame() {
    // Raised first, so listeners can bring their part of the state up to date before it is
    // captured.
    OnBeforeSave.Invoke();
    CapturePlayerInfo();
    engine::Prefs::SetString(PlayerInfoPrefsKey, SerializePlayerInfo(*_playerInfo));
    // Both records are set before the one flush, so the carried leaves and the leaves the world
    // holds as collected belong to the same moment.
    if (ILeafWorldLink* world = ILeafWorldLink::Current()) world->SaveLeafWorld();
    engine::Prefs::Flush();
}

void PlayerManager::LoadGame() {
    // Until a record is set again, the queries find none and answer with their defaults.
    _playerInfo.reset();
    if (engine::Prefs::HasKey(PlayerInfoPrefsKey)) {
        const std::string text = engine::Prefs::GetString(PlayerInfoPrefsKey);
        // Empty text is treated like a missing save: a fresh record, with no warning and no copy.
        if (!text.empty()) {
            try {
                _playerInfo = DeserializePlayerInfo(text);
            } catch (const std::exception& e) {
                engine::Log::Warning(std::string("Load PlayerInfo failed: ") + e.what());
                _playerInfo.reset();
                KeepUnreadableRecord(text, e.what());
            }
        }
    }
    // Covers each way of arriving without a record: no key, empty text, text that yields none, and
    // text that made the reader throw.
    if (!_playerInfo) _playerInfo = CreateDefaultPlayerInfo();
    // Notify::No, because the active area is settled only by the next call; the record and the
    // area are announced after that.
    ApplyPlayerInfo(*_playerInfo, Notify::No);
    RefreshActiveLeafAreaFromProgress(Notify::No);
    EventSystemManager::OnPlayerInfoLoaded.Invoke(*_playerInfo);
    NotifyActiveLeafAreaChanged();
}

// The next save overwrites the stored text, so it is copied aside first: a player (or a later
// version that reads more) can still recover it. The copy reaches the disk with that save's
// flush, in the same transaction.
void PlayerManager::KeepUnreadableRecord(const std::string& text, std::string_view reason) {
    // The same text is kept once, so further starts before a save neither write nor warn again.
    // There is one place for it, and a different unreadable text replaces the earlier one.
    if (engine::Prefs::GetString(UnreadablePlayerInfoPrefsKey) == text) return;
    engine::Prefs::SetString(UnreadablePlayerInfoPrefsKey, text);
    engine::Log::Warning("Kept the unreadable player record " + std::string(PlayerInfoPrefsKey) + " (" + std::string(reason) +
                         ") under " + std::string(UnreadablePlayerInfoPrefsKey));
}

void PlayerManager::DeleteSave() {
    // Clears the store only. The record in memory stays, and the next SaveGame writes it back.
    engine::Prefs::DeleteKey(PlayerInfoPrefsKey);
    if (ILeafWorldLink* world = ILeafWorldLink::Current()) world->DeleteLeafWorldSave();
    engine::Prefs::Flush();
}

PlayerInfo PlayerManager::CreateDefaultPlayerInfo() const {
    PlayerInfo info;
    info.version = 1;
    info.newStart = true;
    // Built from the live numbers, which before any load are the scene's settings, with their
    // ranges applied once more.
    info.coinCount = NonNegative(coinCount);
    // At least 1, and set before the carried count, whose clamp uses it as the upper bound.
    info.maxCollectedLeafCount = std::max(1, maxCollectedLeafCount);
    info.collectedLeafCount = std::clamp(collectedLeafCount, 0, info.maxCollectedLeafCount);
    info.defaultLeafGloat = NonNegative(defaultLeafGloat);
    info.selectableLeafCount = std::max(0, selectableLeafCount);
    info.collectCooldown = std::max(MinimumCollectCooldown, collectCooldown);
    info.playerPosition = PlayerInfoVector3(GetTransform().Position());
    info.playerRotation = PlayerInfoVector3(GetTransform().EulerAngles());
    return info;
}

void PlayerManager::CapturePlayerInfo() {
    // Only the live numbers are copied; ranks, tools, abilities and area progress are kept in the
    // record and stay untouched. With 8 leaves carried, 3 in flight and room for 30, the record
    // gets 11.
    PlayerInfo& info = EnsurePlayerInfo();
    std::vector<std::string> refused;
    PlayerInfoGuard::KeepFinite(info.coinCount, coinCount, "coinCount", refused);
    // Leaves on their way to the player are stored as carried: the area already counted them
    // and the leaf world stores them as collected, so a game loaded from this save has them.
    info.collectedLeafCount = ClampCount(std::int64_t{collectedLeafCount} + _collectingLeafCount, 0, maxCollectedLeafCount);
    info.maxCollectedLeafCount = maxCollectedLeafCount;
    PlayerInfoGuard::KeepFinite(info.defaultLeafGloat, defaultLeafGloat, "defaultLeafGloat", refused);
    info.selectableLeafCount = selectableLeafCount;
    PlayerInfoGuard::KeepFinite(info.collectCooldown, collectCooldown, "collectCooldown", refused);
    PlayerInfoGuard::KeepFinite(info.playerPosition, PlayerInfoVector3(GetTransform().Position()), "playerPosition", refused);
    PlayerInfoGuard::KeepFinite(info.playerRotation, PlayerInfoVector3(GetTransform().EulerAngles()), "playerRotation",
                                refused);
    info.hasActiveLeafArea = _hasActiveLeafArea;
    info.activeLeafArea = _activeLeafArea;
    for (const std::string& member : refused) {
        engine::Log::Warning("PlayerInfo." + member + " is not finite; the save keeps its last value");
    }
}

std::string PlayerManager::SerializePlayerInfo(const PlayerInfo& info) {
    PlayerInfo copy = info;  // the field writer visits mutable records
    // Needed even after CapturePlayerInfo, since moveSpeedBonus and the map keys do not pass
    // through its checks. The corrections go into the copy, and the record in memory keeps its
    // values.
    for (const std::string& change : PlayerInfoGuard::MakeWritable(copy)) {
        engine::Log::Warning("PlayerInfo: " + change + "; written as the fresh record's value");
    }
    return engine::ToJsonText(copy, engine::JsonWriteOptions{engine::EnumStyle::Number, {}});
}

std::optional<PlayerInfo> PlayerManager::DeserializePlayerInfo(std::string_view json) {
    PlayerInfo info;
    if (!engine::FromJsonText(json, info)) return std::nullopt;
    CheckMapKeys(info.AreaProgressMap, "AreaProgressMap");
    CheckMapKeys(info.ToolSaveMap, "ToolSaveMap");
    // Comes last, on a record already accepted: a stored carried count of -3 leaves here as 0.
    PlayerInfoGuard::ClampCounts(info);
    return info;
}

void PlayerManager::ApplyPlayerInfo(PlayerInfo& info, Notify notify) {
    // A stored capacity of 0 or less counts as not stored, and the scene's capacity stays.
    maxCollectedLeafCount = std::max(1, info.maxCollectedLeafCount > 0 ? info.maxCollectedLeafCount : maxCollectedLeafCount);
    coinCount = NonNegative(info.coinCount);
    // Clamped only once the owned bags have raised the capacity: a record owning the large bag
    // with 300 leaves carried keeps its 300 even when its stored capacity says less. Nothing is
    // raised until then.
    const std::int32_t carried = std::max(0, info.collectedLeafCount);
    collectedLeafCount = carried;
    // Only a value above 0 replaces the scene's. A 0 counts as not stored, and the same holds for
    // the leaves per collect and the cooldown below.
    if (info.defaultLeafGloat > 0.0f) defaultLeafGloat = info.defaultLeafGloat;
    defaultLeafGloat = NonNegative(defaultLeafGloat);
    if (info.selectableLeafCount > 0) selectableLeafCount = info.selectableLeafCount;
    selectableLeafCount = std::max(0, selectableLeafCount);
    if (info.collectCooldown > 0.0f) collectCooldown = info.collectCooldown;
    collectCooldown = std::max(MinimumCollectCooldown, collectCooldown);
    // A fresh record holds the object's own pose, so applying it leaves the player where the scene
    // put it.
    GetTransform().SetPosition(info.playerPosition.ToVector3());
    GetTransform().SetEulerAngles(info.playerRotation.ToVector3());
    // Taken over as stored; in LoadGame, RefreshActiveLeafAreaFromProgress then decides whether
    // the area still holds.
    _hasActiveLeafArea = info.hasActiveLeafArea;
    _activeLeafArea = info.activeLeafArea;

    ApplySavedTools(info);
    // Starts from `carried` and not from collectedLeafCount: with both bags owned, applying the
    // medium one first may already have cut the live count to that bag's capacity.
    collectedLeafCount = std::min(carried, maxCollectedLeafCount);
    ApplySavedRanks();
    if (notify == Notify::Yes) RefreshPlayerInfoEvents();
}

}  // namespace game
