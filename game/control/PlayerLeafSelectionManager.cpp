#include "game/control/PlayerLeafSelectionManager.h"

// Trade-offs:
// - A buffered sweep keeps only its nearest hits. A pile of physics leaves between the player
//   and the bin can fill every slot, and the bin drops out of the hits: the player looks right
//   at it and cannot throw. So the leaf layers are swept apart from the other layers, each
//   sweep with a buffer of its own size; the cost is a second sweep on the timer (at most 7
//   per second), against a buffer large enough for any pile, which no fixed size is.
// - Leaves are ranked afresh only to fill free places: a leaf already selected stays selected
//   while the sweep still touches it, even when another now scores better, so the outline and
//   the pulse do not hop between leaves while the view sways.
// - A press of the select input that the UI took (it landed on a button, or is held from such
//   a press) neither selects nor collects: a tap on an on-screen button is not a world click.
//   Nor does the click into the window that locks the cursor for looking.
// - The aim hides only its own prompt. It sweeps several times a second and finds nothing
//   aimed at most of the time; hiding the tip then would wipe, within a fraction of a second,
//   any message the rest of the game shows there (an area's reward, "金币不足"). Such a message
//   stays until the aim shows a prompt of its own over it.

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/PointerEventData.h"
#include "game/control/InputModeSwitcher.h"
#include "game/foundation/AudioManager.h"
#include "game/foundation/EventSystemManager.h"
#include "game/leafworld/LeafManager.h"
#include "game/player/PlayerManager.h"

#include <algorithm>
#include <limits>
#include <string>

namespace game {

namespace {

template <class T>
bool Contains(const std::vector<engine::Ref<T>>& list, const T* item) {
    return std::any_of(list.begin(), list.end(), [item](const engine::Ref<T>& r) { return r.Get() == item; });
}

template <class T>
void EraseItem(std::vector<engine::Ref<T>>& list, const T* item) {
    const auto found = std::find_if(list.begin(), list.end(), [item](const engine::Ref<T>& r) { return r.Get() == item; });
    if (found != list.end()) list.erase(found);
}

}  // namespace

void PlayerLeafSelectionManager::VisitFields(engine::FieldVisitor& v) {
    engine::Visit(v, "selectionCamera", selectionCamera);
    engine::Visit(v, "leafLayer", leafLayer);
    engine::Visit(v, "interactLayer", interactLayer);
    engine::Visit(v, "useInteractLayerForAllTargets", useInteractLayerForAllTargets);
    engine::Visit(v, "detectTrashBin", detectTrashBin);
    engine::Visit(v, "highlightTrashBin", highlightTrashBin);
    engine::Visit(v, "detectLeafBag", detectLeafBag);
    engine::Visit(v, "highlightLeafBag", highlightLeafBag);
    engine::Visit(v, "detectSceneTool", detectSceneTool);
    engine::Visit(v, "highlightSceneTool", highlightSceneTool);
    engine::Visit(v, "sceneToolMessage", sceneToolMessage);
    engine::Visit(v, "triggerSceneToolOnSelectKeyDown", triggerSceneToolOnSelectKeyDown);
    engine::Visit(v, "sceneToolRestoreInteractBlockDuration", sceneToolRestoreInteractBlockDuration);
    engine::Visit(v, "selectionDistance", selectionDistance);
    engine::Visit(v, "selectionRadius", selectionRadius);
    engine::Visit(v, "maxHits", maxHits);
    engine::Visit(v, "selectKey", selectKey);
    engine::Visit(v, "selectOnKeyDown", selectOnKeyDown);
    engine::Visit(v, "selectContinuously", selectContinuously);
    engine::Visit(v, "continuousSelectInterval", continuousSelectInterval);
    engine::Visit(v, "queryTriggerInteraction", queryTriggerInteraction);
    engine::Visit(v, "enableCollectInput", enableCollectInput);
    engine::Visit(v, "collectOnSelectKeyDown", collectOnSelectKeyDown);
    engine::Visit(v, "screenCenterWeight", screenCenterWeight);
    engine::Visit(v, "playerDistanceWeight", playerDistanceWeight);
    if (v.IsReading()) {
        selectionDistance = std::max(selectionDistance, 0.0f);
        selectionRadius = std::max(selectionRadius, 0.0f);
        maxHits = std::max(maxHits, 1);
        continuousSelectInterval = std::max(continuousSelectInterval, MinimumSettingInterval);
        sceneToolRestoreInteractBlockDuration = std::max(sceneToolRestoreInteractBlockDuration, 0.0f);
    }
}

void PlayerLeafSelectionManager::OnCreate() {
    EnsureHitBuffer();
    continuousSelectInterval = std::max(continuousSelectInterval, MinimumContinuousSelectInterval);
    if (selectionCamera.IsUnset()) selectionCamera = engine::Camera::Main();
}

void PlayerLeafSelectionManager::OnEnable() {
    EventSystemManager::ShowMessageEvent.Add(this, &PlayerLeafSelectionManager::MessageShown);
    EventSystemManager::HideMessageEvent.Add(this, &PlayerLeafSelectionManager::MessageHidden);
}

void PlayerLeafSelectionManager::OnDisable() {
    // The outlines and the prompt belong to the aim; a player without aim shows neither.
    ClearSelection();
    SetCurrentLeafBag(nullptr);
    SetCurrentSceneTool(nullptr);
    SetCurrentTrashBin(nullptr);
    HidePrompt();
    EventSystemManager::ShowMessageEvent.Remove(this, &PlayerLeafSelectionManager::MessageShown);
    EventSystemManager::HideMessageEvent.Remove(this, &PlayerLeafSelectionManager::MessageHidden);
}

// ---- the prompt ----------------------------------------------------------------------------

void PlayerLeafSelectionManager::ShowPrompt(std::string_view prompt) {
    _raisingPrompt = true;
    EventSystemManager::ShowMessageEvent.Invoke(std::string(prompt));
    _raisingPrompt = false;
    _promptShown = true;
}

void PlayerLeafSelectionManager::HidePrompt() {
    if (!_promptShown) return;
    _promptShown = false;
    EventSystemManager::HideMessageEvent.Invoke();
}

void PlayerLeafSelectionManager::MessageShown(const std::string&) {
    if (!_raisingPrompt) _promptShown = false;  // someone else's message now shows
}

void PlayerLeafSelectionManager::MessageHidden() { _promptShown = false; }

// ---- the per-frame step --------------------------------------------------------------------

void PlayerLeafSelectionManager::OnUpdate() {
    if (_selectionLocked) return;
    const double now = engine::Time::GameTime();
    if (selectContinuously && now >= _nextContinuousSelectTime) {
        _nextContinuousSelectTime = now + continuousSelectInterval;
        SelectLeavesFromCameraForward();
    }
    if (SelectKeyTakenByUi()) return;
    // The click that locks the cursor for looking is not a pick-up.
    if (selectKey == engine::KeyCode::Mouse0 && InputModeSwitcher::MousePressTakenForCursorLock()) return;
    if (engine::Input::GetKeyDown(selectKey)) {
        if (selectOnKeyDown) SelectLeavesFromCameraForward();
        if (TryInteractSceneTool()) return;
        if (enableCollectInput && collectOnSelectKeyDown) TryCollectLeaf();
    }
    const PlayerManager* player = PlayerManager::Instance();
    if (enableCollectInput && player && player->EnableHoldAutoCollect() && engine::Input::GetKey(selectKey)) {
        TryCollectLeaf();  // the cooldown keeps the press above from counting twice
    }
}

bool PlayerLeafSelectionManager::SelectKeyTakenByUi() const {
    const int button = static_cast<int>(selectKey) - static_cast<int>(engine::KeyCode::Mouse0);
    if (button < 0 || button > static_cast<int>(engine::KeyCode::Mouse4) - static_cast<int>(engine::KeyCode::Mouse0)) {
        return false;
    }
    const engine::EventSystem* events = engine::EventSystem::Current();
    return events && events->UiConsumedPointer(engine::PointerEventData::MouseLeftId - button);
}

// ---- the sweep -----------------------------------------------------------------------------

void PlayerLeafSelectionManager::EnsureHitBuffer() {
    const auto size = static_cast<std::size_t>(std::max(maxHits, 1));
    if (_hitBuffer.size() != size) _hitBuffer.assign(size, engine::RaycastHit{});
    // The leaf lists never hold more than a sweep finds; reserved once.
    const std::size_t leaves = 2 * size;
    if (_leafBuffer.capacity() < leaves) _leafBuffer.reserve(leaves);
    if (_desiredLeaves.capacity() < leaves) _desiredLeaves.reserve(leaves);
    if (_selectedLeaves.capacity() < leaves) _selectedLeaves.reserve(leaves);
}

void PlayerLeafSelectionManager::CleanSelectedLeaves() {
    for (std::size_t i = _selectedLeaves.size(); i-- > 0;) {
        const PhysicalLeaf* leaf = _selectedLeaves[i].Get();
        if (!leaf || !leaf->GetGameObject().IsActiveInHierarchy() || !leaf->IsSelected()) {
            _selectedLeaves.erase(_selectedLeaves.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
}

PlayerLeafSelectionManager::SweepMasks PlayerLeafSelectionManager::Masks() const {
    const auto interact = static_cast<std::uint32_t>(interactLayer);
    const auto leaves = static_cast<std::uint32_t>(leafLayer);
    const std::uint32_t mask = useInteractLayerForAllTargets && interact != 0 ? interact : leaves;
    // One sweep when the leaf layers cannot be told apart from the rest.
    if ((mask & leaves) == 0 || (mask & ~leaves) == 0) return {mask, 0};
    return {mask & ~leaves, mask & leaves};
}

void PlayerLeafSelectionManager::SweepInto(std::uint32_t mask, TrashBin*& binCandidate, float& bestBinDistance) {
    const engine::Transform& eye = selectionCamera->GetTransform();
    const int count = engine::Physics::SphereCastNonAlloc(eye.Position(), selectionRadius, eye.Forward(), _hitBuffer,
                                                          selectionDistance, mask, queryTriggerInteraction);
    if (detectSceneTool) DetectSceneTool(count);
    for (int i = 0; i < count; ++i) {
        const engine::RaycastHit& hit = _hitBuffer[static_cast<std::size_t>(i)];
        if (!hit.collider) continue;
        if (detectLeafBag) ConsiderLeafBag(hit);
        engine::GameObject& object = hit.collider->GetGameObject();
        if (object.CompareTag("Leaf")) {
            PhysicalLeaf* leaf = object.GetComponent<PhysicalLeaf>();
            if (leaf) {
                if (!leaf->IsCollecting() && !Contains(_leafBuffer, leaf)) _leafBuffer.emplace_back(leaf);
                continue;
            }
        }
        if (detectTrashBin && object.CompareTag(TrashBin::Tag)) {
            TrashBin* bin = object.GetComponent<TrashBin>();
            if (bin && hit.distance < bestBinDistance) {
                bestBinDistance = hit.distance;
                binCandidate = bin;
            }
        }
    }
}

void PlayerLeafSelectionManager::SelectLeavesFromCameraForward() {
    if (!selectionCamera) return;
    EnsureHitBuffer();
    CleanSelectedLeaves();
    const PlayerManager* player = PlayerManager::Instance();
    const std::size_t wanted = player ? static_cast<std::size_t>(player->SelectableLeafCount()) : 0;

    _leafBuffer.clear();
    _desiredLeaves.clear();
    TrashBin* binCandidate = nullptr;
    float bestBinDistance = std::numeric_limits<float>::max();
    // Leaves under the sweep that the leaf world's waking cap left dormant wake first, so every
    // leaf aimed at can be picked.
    if (LeafManager* leafWorld = LeafManager::Instance()) {
        const engine::Transform& eye = selectionCamera->GetTransform();
        leafWorld->WakeDormantLeavesForAim(eye.Position(), eye.Forward(), selectionRadius, selectionDistance, maxHits);
    }
    _leafBagCandidate = nullptr;
    _bestLeafBagDistance = std::numeric_limits<float>::max();
    _sceneToolCandidate = nullptr;
    _bestSceneToolDistance = std::numeric_limits<float>::max();
    const SweepMasks masks = Masks();
    SweepInto(masks.targets, binCandidate, bestBinDistance);
    if (masks.leaves != 0) SweepInto(masks.leaves, binCandidate, bestBinDistance);
    SetCurrentSceneTool(_sceneToolCandidate.Get());
    SetCurrentLeafBag(_leafBagCandidate);
    _leafBagCandidate = nullptr;
    SetCurrentTrashBin(binCandidate);
    if (!triggerSceneToolOnSelectKeyDown && _currentSceneTool) SelectSceneTool(_currentSceneTool.Get());

    // Keep: selected leaves still under the sweep, in their order.
    for (const engine::Ref<PhysicalLeaf>& ref : _selectedLeaves) {
        if (_desiredLeaves.size() >= wanted) break;
        PhysicalLeaf* leaf = ref.Get();
        if (!leaf || !Contains(_leafBuffer, leaf)) continue;
        EraseItem(_leafBuffer, leaf);
        _desiredLeaves.emplace_back(leaf);
    }
    // Fill: the best of the rest.
    while (_desiredLeaves.size() < wanted && !_leafBuffer.empty()) {
        const int best = BestLeafIndex();
        if (best < 0) break;
        _desiredLeaves.push_back(_leafBuffer[static_cast<std::size_t>(best)]);
        _leafBuffer.erase(_leafBuffer.begin() + best);
    }
    ApplySelection();
}

int PlayerLeafSelectionManager::BestLeafIndex() const {
    const engine::Camera* camera = selectionCamera.Get();
    if (!camera) return -1;
    const engine::Vector3 player = GetTransform().Position();
    int best = -1;
    float bestScore = std::numeric_limits<float>::max();
    for (std::size_t i = 0; i < _leafBuffer.size(); ++i) {
        const PhysicalLeaf* leaf = _leafBuffer[i].Get();
        if (!leaf) continue;
        const engine::Vector3 position = leaf->GetTransform().Position();
        const engine::Vector3 viewport = camera->WorldToViewportPoint(position);
        if (viewport.z <= 0) continue;  // behind the camera
        const float dx = viewport.x - 0.5f;
        const float dy = viewport.y - 0.5f;
        const engine::Vector3 toPlayer = position - player;
        const float score = (dx * dx + dy * dy) * screenCenterWeight + playerDistanceWeight * glm::dot(toPlayer, toPlayer);
        if (score < bestScore) {
            bestScore = score;
            best = static_cast<int>(i);
        }
    }
    return best;
}

void PlayerLeafSelectionManager::ApplySelection() {
    for (std::size_t i = _selectedLeaves.size(); i-- > 0;) {
        PhysicalLeaf* leaf = _selectedLeaves[i].Get();
        if (leaf && Contains(_desiredLeaves, leaf)) continue;
        // A leaf on its way to the player keeps its state: its flight owns it now.
        if (leaf && !leaf->IsCollecting()) leaf->OnDeSelectLeaf();
        _selectedLeaves.erase(_selectedLeaves.begin() + static_cast<std::ptrdiff_t>(i));
    }
    for (const engine::Ref<PhysicalLeaf>& ref : _desiredLeaves) {
        PhysicalLeaf* leaf = ref.Get();
        if (!leaf || Contains(_selectedLeaves, leaf)) continue;
        leaf->OnSelectionLeaf();
        _selectedLeaves.emplace_back(leaf);
    }
    if (const SceneTool* tool = _currentSceneTool.Get()) {
        ShowPrompt(tool->LookMessage().empty() ? sceneToolMessage : tool->LookMessage());
    } else if (_currentLeafBag) {
        ShowPrompt(LeafBagMessage);
    } else if (_currentTrashBin) {
        ShowPrompt(TrashBinMessage);
    } else if (!_selectedLeaves.empty()) {
        ShowPrompt(LeafMessage);
    } else {
        HidePrompt();
    }
}

void PlayerLeafSelectionManager::SetCurrentTrashBin(TrashBin* bin) {
    TrashBin* old = _currentTrashBin.Get();
    if (old == bin) {
        _currentTrashBin = bin;  // forgets a bin that was destroyed meanwhile
        return;
    }
    // While the player carries leaves the bin they were aimed at stays outlined, so it can
    // still be found after a glance away.
    const PlayerManager* player = PlayerManager::Instance();
    if (old && (!player || player->CollectedLeafCount() == 0)) {
        HidePrompt();
        old->SetHighlighted(false);
    }
    _currentTrashBin = bin;
    if (highlightTrashBin) {
        if (bin) bin->SetHighlighted(true);
        ShowPrompt(TrashBinMessage);
    }
}

void PlayerLeafSelectionManager::ConsiderLeafBag(const engine::RaycastHit& hit) {
    LeafBag* bag = hit.collider->GetGameObject().GetComponentInParent<LeafBag>();
    if (!bag || bag->IsHeld() || bag->IsRecycled() || hit.distance >= _bestLeafBagDistance) return;
    _bestLeafBagDistance = hit.distance;
    _leafBagCandidate = bag;
}

void PlayerLeafSelectionManager::SetCurrentLeafBag(LeafBag* bag) {
    LeafBag* old = _currentLeafBag.Get();
    if (old == bag) {
        _currentLeafBag = bag;  // forgets a bag that was destroyed meanwhile
        return;
    }
    if (old) old->SetHighlighted(false);
    _currentLeafBag = bag;
    if (bag && highlightLeafBag) bag->SetHighlighted(true);
}

// ---- collecting ----------------------------------------------------------------------------

bool PlayerLeafSelectionManager::TryCollectOrInteract() {
    if (_selectionLocked) return false;
    if (TryInteractSceneTool()) return true;
    return TryCollectLeaf();
}

bool PlayerLeafSelectionManager::TryCollectLeaf() {
    if (!enableCollectInput) return false;
    PlayerManager* player = PlayerManager::Instance();
    if (!player || engine::Time::GameTime() < _nextCollectTime) return false;
    if (player->RemainingLeafCapacity() == 0) return false;
    CleanSelectedLeaves();
    if (_selectedLeaves.empty()) return false;

    bool collected = false;
    for (std::size_t i = _selectedLeaves.size(); i-- > 0;) {
        if (player->RemainingLeafCapacity() == 0) break;
        PhysicalLeaf* leaf = _selectedLeaves[i].Get();
        if (!leaf) {
            _selectedLeaves.erase(_selectedLeaves.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        if (!leaf->TryCollectLeaf()) continue;  // stays selected
        leaf->OnDeSelectLeaf();
        _selectedLeaves.erase(_selectedLeaves.begin() + static_cast<std::ptrdiff_t>(i));
        EraseItem(_desiredLeaves, leaf);
        collected = true;
    }
    if (!collected) return false;
    if (AudioManager* audio = AudioManager::Instance()) audio->PlayOnShotRandom(AudioType::LeafGrab);
    _nextCollectTime = engine::Time::GameTime() + CurrentCollectCooldown();
    return true;
}

float PlayerLeafSelectionManager::CurrentCollectCooldown() const {
    const PlayerManager* player = PlayerManager::Instance();
    return player ? player->CollectCooldown() : DefaultCollectCooldown;
}

bool PlayerLeafSelectionManager::IsCollectCooldownActive() const { return engine::Time::GameTime() < _nextCollectTime; }

float PlayerLeafSelectionManager::CollectCooldownProgress() const {
    const double now = engine::Time::GameTime();
    if (now >= _nextCollectTime) return 0.0f;
    const double cooldown = CurrentCollectCooldown();
    const double p = (now - (_nextCollectTime - cooldown)) / cooldown;
    if (p < 0) return 0.0f;
    return static_cast<float>(std::min(p, 1.0));
}

// ---- the rest ------------------------------------------------------------------------------

engine::Vector3 PlayerLeafSelectionManager::CurrentTrashBinPosition() const {
    if (const TrashBin* bin = _currentTrashBin.Get()) return bin->TargetTransform().Position();
    return GetTransform().Position();
}

void PlayerLeafSelectionManager::SetSelectionLocked(bool locked) {
    if (_selectionLocked && !locked) {
        _sceneToolInteractBlockedUntil = engine::Time::GameTime() + sceneToolRestoreInteractBlockDuration;
    }
    _selectionLocked = locked;
    if (!locked) return;
    ClearSelection();
    SetCurrentLeafBag(nullptr);
    SetCurrentSceneTool(nullptr);
    SetCurrentTrashBin(nullptr);
    HidePrompt();
}

void PlayerLeafSelectionManager::ClearSelection() {
    for (const engine::Ref<PhysicalLeaf>& ref : _selectedLeaves) {
        if (PhysicalLeaf* leaf = ref.Get()) leaf->OnDeSelectLeaf();
    }
    _selectedLeaves.clear();
}

void PlayerLeafSelectionManager::RemoveSelectedLeaf(PhysicalLeaf* leaf) {
    if (leaf) EraseItem(_selectedLeaves, leaf);
}

bool PlayerLeafSelectionManager::TryRaycastFromCameraForward(std::int32_t layerMask, engine::RaycastHit& hit) const {
    hit = engine::RaycastHit{};
    const engine::Camera* camera = selectionCamera.Get();
    if (!camera) return false;
    const engine::Transform& eye = camera->GetTransform();
    return engine::Physics::Raycast(eye.Position(), eye.Forward(), hit, selectionDistance,
                                    static_cast<std::uint32_t>(layerMask), queryTriggerInteraction);
}

// ---- scene tools ---------------------------------------------------------------------------

void PlayerLeafSelectionManager::DetectSceneTool(int count) {
    for (int i = 0; i < count; ++i) {
        const engine::RaycastHit& hit = _hitBuffer[static_cast<std::size_t>(i)];
        if (!hit.collider || hit.distance >= _bestSceneToolDistance) continue;
        SceneTool* tool = hit.collider->GetGameObject().GetComponentInParent<SceneTool>();
        // A tool without its look point or its configuration could not be inspected.
        if (!tool || !tool->CanBeInspected()) continue;
        _bestSceneToolDistance = hit.distance;
        _sceneToolCandidate = tool;
    }
}

void PlayerLeafSelectionManager::SetCurrentSceneTool(SceneTool* tool) {
    SceneTool* old = _currentSceneTool.Get();
    if (old == tool) {
        _currentSceneTool = tool;  // forgets a tool that was destroyed meanwhile
        return;
    }
    // A tool that is not interactable never takes the place of the current one.
    if (tool && !tool->interactable) return;
    if (old) old->SetHighlighted(false);
    _currentSceneTool = tool;
    if (tool && highlightSceneTool) tool->SetHighlighted(true);
}

bool PlayerLeafSelectionManager::TryInteractSceneTool() {
    SceneTool* tool = _currentSceneTool.Get();
    return tool && SelectSceneTool(tool);
}

bool PlayerLeafSelectionManager::SelectSceneTool(SceneTool* tool) {
    if (!tool || !tool->CanBeInspected()) return false;
    if (engine::Time::GameTime() < _sceneToolInteractBlockedUntil) return false;
    ClearSelection();
    EventSystemManager::OnSceneToolSelected.Invoke(tool);
    return true;
}

}  // namespace game
