#pragma once

#include "engine/core/Component.h"
#include "engine/core/FieldVisitor.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/input/KeyCode.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RaycastHit.h"
#include "engine/render/Camera.h"
#include "game/control/ICollectOrInteract.h"
#include "game/foundation/GameLayers.h"
#include "game/handling/LeafBag.h"
#include "game/handling/PhysicalLeaf.h"
#include "game/handling/TrashBin.h"
#include "game/tools/SceneTool.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace game {

// Decides what the player aims at. On a timer and on each select press it sweeps a sphere
// along the camera's forward ray and sorts what it touches: physical leaves (tag "Leaf" and a
// PhysicalLeaf on the collider's object) and trash bins (tag "TrashBin" and a TrashBin there).
// Of the leaves it selects up to the player's SelectableLeafCount, keeping leaves already
// selected while the sweep still touches them and otherwise preferring leaves near the screen
// centre and near the player; of the bins it keeps the nearest as the current bin and
// outlines it. It shows a prompt that matches the aim through the pop-up tip, collects the
// selected leaves on the select input (a press on the UI does not count) with a cooldown, and
// keeps collecting while the input is held once continuous collecting is bought.
//
// Scene tools (a SceneTool on the collider's object or a parent) come first: the nearest
// inspectable tool under the sweep is the current tool, outlined, with its look message as the
// prompt, and the select input opens its inspection (OnSceneToolSelected) instead of
// collecting. The inspection locks the aim; for a short time after it unlocks no tool opens,
// so the tap that ended one does not start the next.
class PlayerLeafSelectionManager final : public engine::Component, public ICollectOrInteract {
    ENGINE_COMPONENT(PlayerLeafSelectionManager)

    // The prompts.
    static constexpr std::string_view TrashBinMessage = "扔掉落叶";  // throw the leaves away
    static constexpr std::string_view LeafMessage = "捡起";          // pick up
    static constexpr std::string_view LeafBagMessage = "拾取落叶袋";  // pick up the leaf bag
    // Timed sweeps come at most this often, whatever the setting says.
    static constexpr float MinimumContinuousSelectInterval = 0.15f;
    static constexpr float MinimumSettingInterval = 0.01f;
    // Cooldown used when there is no player state to ask.
    static constexpr float DefaultCollectCooldown = 0.25f;

    // ---- settings from the scene
    engine::Ref<engine::Camera> selectionCamera;  // the main camera at creation when empty
    // Layers swept when the interact layers are not used; also the layers the leaves lie on,
    // swept apart from the rest so that a pile of leaves cannot crowd a bin out of the hits.
    std::int32_t leafLayer = static_cast<std::int32_t>(GameLayers::Mask(GameLayers::Leaf));
    // Layers swept for every kind of target.
    std::int32_t interactLayer =
        static_cast<std::int32_t>(GameLayers::Mask(GameLayers::Leaf) | GameLayers::Mask(GameLayers::Interactable));
    bool useInteractLayerForAllTargets = true;  // use interactLayer when it is not empty
    bool detectTrashBin = true;
    bool highlightTrashBin = true;              // outline the current bin and show its prompt
    bool detectLeafBag = true;
    bool highlightLeafBag = true;               // outline the current leaf bag
    bool detectSceneTool = true;
    bool highlightSceneTool = true;             // outline the current scene tool
    std::string sceneToolMessage = "查看";      // prompt of a tool without a message of its own (look)
    bool triggerSceneToolOnSelectKeyDown = true;  // open a tool on the select input (else as soon as aimed at)
    float sceneToolRestoreInteractBlockDuration = 0.35f;  // no tool opens this long after unlocking, at least 0
    float selectionDistance = 8.0f;             // length of the sweep, at least 0
    float selectionRadius = 0.5f;               // radius of the swept sphere, at least 0
    // Hits kept per sweep (the nearest ones), at least 1. The leaf layers get a sweep of
    // their own with as many hits, so this many leaves can be told apart per sweep.
    std::int32_t maxHits = 32;
    engine::KeyCode selectKey = engine::KeyCode::Mouse0;  // select and collect
    bool selectOnKeyDown = true;                // a fresh sweep when the select input goes down
    bool selectContinuously = true;             // sweeps on a timer
    float continuousSelectInterval = 0.05f;     // raised to MinimumContinuousSelectInterval at creation
    engine::QueryTriggerInteraction queryTriggerInteraction = engine::QueryTriggerInteraction::Collide;
    bool enableCollectInput = true;
    bool collectOnSelectKeyDown = true;         // the select input also collects
    float screenCenterWeight = 10.0f;           // weight of the distance from the screen centre
    float playerDistanceWeight = 1.0f;          // weight of the squared distance from the player

    void VisitFields(engine::FieldVisitor& v) override;
    void OnCreate() override;
    void OnEnable() override;
    void OnUpdate() override;
    void OnDisable() override;

    // ---- what is aimed at
    bool HasTrashBin() const { return _currentTrashBin.Get() != nullptr; }
    TrashBin* CurrentTrashBin() const { return _currentTrashBin.Get(); }
    // The nearest leaf bag under the sweep that is not held, or none.
    bool HasLeafBag() const { return _currentLeafBag.Get() != nullptr; }
    LeafBag* CurrentLeafBag() const { return _currentLeafBag.Get(); }
    // World position of the current bin's target point, or of this component without a bin.
    engine::Vector3 CurrentTrashBinPosition() const;
    bool HasSceneTool() const { return _currentSceneTool.Get() != nullptr; }
    SceneTool* CurrentSceneTool() const { return _currentSceneTool.Get(); }
    // Game time before which no tool inspection opens.
    double SceneToolInteractBlockedUntil() const { return _sceneToolInteractBlockedUntil; }
    // The selected leaves, in selection order (entries may read as none once destroyed).
    const std::vector<engine::Ref<PhysicalLeaf>>& SelectedLeaves() const { return _selectedLeaves; }
    bool IsSelectionLocked() const { return _selectionLocked; }

    // ---- the collect cooldown
    // Game time is still before the end of the cooldown.
    bool IsCollectCooldownActive() const;
    // Rises from 0 to 1 during the cooldown; 0 outside it.
    float CollectCooldownProgress() const;

    // ---- operations
    // One sweep: current bin, leaves kept and chosen, highlights and prompt.
    void SelectLeavesFromCameraForward();
    // Opens the current scene tool's inspection, or else collects the selected leaves (false
    // while locked). Called by the select button and the hold-to-collect button.
    bool TryCollectOrInteract() override;
    // Opens the current scene tool's inspection; false without one.
    bool TryInteractSceneTool();
    // Opens a tool's inspection: false for none, one that cannot be inspected (no look point
    // or no configuration) and during the block after an inspection.
    bool SelectSceneTool(SceneTool* tool);
    void CollectLeaf() { TryCollectOrInteract(); }
    // Starts the flight of every selected leaf that fits, last selected first; false when
    // nothing flew (collecting off, cooldown, no player state or room, nothing selected).
    bool TryCollectLeaf();
    // While locked nothing is swept, selected or collected; locking clears the selection, the
    // current tool and bin and hides the prompt; unlocking starts the block on tools.
    void SetSelectionLocked(bool locked);
    // Deselects every selected leaf that still exists, flying or not.
    void ClearSelection();
    // Forgets a leaf without touching its highlight.
    void RemoveSelectedLeaf(PhysicalLeaf* leaf);
    // A plain ray from the camera along its forward over selectionDistance; `hit` is cleared
    // first. The rake finds where its stroke starts with it.
    bool TryRaycastFromCameraForward(std::int32_t layerMask, engine::RaycastHit& hit) const;

private:
    // The layers of one sweep, and of the leaves' own sweep (0: one sweep covers both).
    struct SweepMasks {
        std::uint32_t targets = 0;
        std::uint32_t leaves = 0;
    };

    SweepMasks Masks() const;
    void EnsureHitBuffer();
    void CleanSelectedLeaves();
    // Sweeps `mask` and sorts the hits into the leaf buffer and the bin candidate.
    void SweepInto(std::uint32_t mask, TrashBin*& binCandidate, float& bestBinDistance);
    int BestLeafIndex() const;
    void ApplySelection();
    void SetCurrentTrashBin(TrashBin* bin);
    // A bag on the hit collider or its parents, not held and nearer than the best so far,
    // becomes the sweep's bag candidate.
    void ConsiderLeafBag(const engine::RaycastHit& hit);
    void SetCurrentLeafBag(LeafBag* bag);
    // The tool step of a sweep: the nearest inspectable tool among the first `count` hits.
    void DetectSceneTool(int count);
    void SetCurrentSceneTool(SceneTool* tool);
    bool SelectKeyTakenByUi() const;
    // The pop-up tip, for the aim's own prompts: shown through the hub, and hidden only while
    // it is the aim's prompt that shows.
    void ShowPrompt(std::string_view prompt);
    void HidePrompt();
    void MessageShown(const std::string& message);
    void MessageHidden();
    float CurrentCollectCooldown() const;

    std::vector<engine::RaycastHit> _hitBuffer;         // reused by every sweep
    std::vector<engine::Ref<PhysicalLeaf>> _selectedLeaves;  // highlighted, in selection order
    std::vector<engine::Ref<PhysicalLeaf>> _leafBuffer;      // found by this sweep, not chosen
    std::vector<engine::Ref<PhysicalLeaf>> _desiredLeaves;   // chosen by this sweep
    double _nextContinuousSelectTime = 0;
    double _nextCollectTime = 0;
    engine::Ref<TrashBin> _currentTrashBin;
    engine::Ref<LeafBag> _currentLeafBag;
    LeafBag* _leafBagCandidate = nullptr;  // of the running sweep only
    float _bestLeafBagDistance = 0;
    engine::Ref<SceneTool> _currentSceneTool;
    engine::Ref<SceneTool> _sceneToolCandidate;  // of the sweep running
    float _bestSceneToolDistance = 0;
    double _sceneToolInteractBlockedUntil = 0;
    bool _selectionLocked = false;
    bool _promptShown = false;    // the tip shows one of the aim's prompts
    bool _raisingPrompt = false;  // a prompt of the aim is being raised now
};

}  // namespace game
