#pragma once

#include "engine/app/ObjectTemplate.h"
#include "engine/core/Asset.h"
#include "engine/core/Bounds.h"
#include "engine/core/Component.h"
#include "engine/core/FieldVisitor.h"
#include "engine/core/Math.h"
#include "engine/core/Transform.h"
#include "engine/json/JsonValue.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/tween/Ease.h"
#include "engine/tween/Tween.h"
#include "game/foundation/GameEnums.h"
#include "game/leafworld/BakedLeafRecord.h"
#include "game/leafworld/LeafAreaWorldSaveInfo.h"
#include "game/leafworld/LeafBakedData.h"
#include "game/leafworld/LeafDetailLevels.h"
#include "game/leafworld/LeafDetailSettings.h"
#include "game/leafworld/LeafEntity.h"
#include "game/leafworld/LeafGridData.h"
#include "game/leafworld/LeafGridRuntime.h"
#include "game/leafworld/LeafGridSettings.h"
#include "game/leafworld/LeafMoveLine.h"
#include "game/leafworld/LeafSpawnArea.h"
#include "game/leafworld/LeafTypeInfo.h"
#include "game/player/ILeafWorldLink.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace game {

class PlayerLeafSelectionManager;

// The one owner of the yard's leaves. At creation it copies the baked leaves into run-time
// records, applies the saved per-area records, binds per-leaf scene objects, fills the physics
// pool, builds the run-time grid and reports every area's exact leaf total to the player state.
// Only the leaves of the player state's active area take part in play; each frame it steps a
// rake stroke's preparation, proximity activation and the instanced drawing of the dormant
// leaves of that area. It is the leaf world the player state saves, deletes and dumps.
class LeafManager final : public engine::Component, public ILeafWorldLink {
    ENGINE_COMPONENT(LeafManager)

    // Storage keys of the area records: this prefix and the area's name.
    static constexpr std::string_view LeafWorldAreaPrefsKeyPrefix = "Quillmoor.LeafWorld.v1.";
    // Where an unreadable area record is kept before the next save overwrites it.
    static constexpr std::string_view UnreadableRecordSuffix = ".unreadable";
    // Where an area record is kept when there is no player record it belongs to.
    static constexpr std::string_view OrphanedRecordSuffix = ".orphaned";
    // Most leaf types a scene may configure (a longer list is cut, with a warning).
    static constexpr std::size_t MaxLeafTypes = 16;

    // Whether an operation flushes the store afterwards.
    enum class FlushStore { No, Yes };

    // ---- generation region (authoring)
    engine::Vector3 regionCenter{0, 0, 0};
    engine::Vector2 regionSize{10, 10};
    std::vector<engine::Ref<engine::Collider>> spawnAreas;
    std::vector<engine::Ref<LeafSpawnArea>> polygonSpawnAreas;
    // Layers that count as ground for every ground ray of the leaf world.
    std::int32_t groundLayer = 1;

    // ---- leaf types
    std::vector<LeafTypeInfo> leafTypes = std::vector<LeafTypeInfo>(MaxLeafTypes);

    // ---- generation parameters (authoring; the ray lengths are also used by raking)
    std::int32_t leafCount = 300;
    std::int32_t maxPlacementAttemptsPerLeaf = 30;
    float raycastHeight = 50.0f;
    float raycastDistance = 100.0f;
    float areaCheckTolerance = 0.05f;
    bool alignToGroundNormal = false;
    bool limitGroundSlope = false;
    float maxGroundSlope = 60.0f;

    // ---- generated objects
    engine::Ref<engine::Transform> generatedLeafRoot;
    bool generateActualObjects = true;
    bool clearGeneratedObjectsBeforeGenerate = true;
    // Dormant leaves drawn by instancing (true) or shown by their per-leaf scene objects.
    bool renderDormantLeaves = false;

    // ---- leaf grid
    LeafGridSettings gridSettings;
    // The baked grid of a scene built in code; a scene file's grid comes with bakedLeafData.
    LeafGridData leafGridData;

    // ---- physics
    engine::AssetRef<engine::ObjectTemplate> physicalLeafPrefab;
    std::int32_t maxPhysicalCount = 60;
    float physicalLeafBaseOffset = 0.02f;
    float physicalLeafRandomOffset = 0.02f;

    // ---- interaction
    engine::Ref<LeafSpawnArea> playerActivateArea;
    bool enablePhysicalLeafActivation = true;

    // ---- directional move (raking)
    engine::Ref<LeafSpawnArea> directionalMoveArea;
    engine::Ref<LeafMoveLine> directionalMoveLine;
    // The aim whose camera ray finds where a stroke starts on the ground.
    engine::Ref<PlayerLeafSelectionManager> directionalMoveRaycastSource;
    float directionalMoveRadius = 2.0f;
    float directionalMoveDistance = 0.3f;
    std::int32_t directionalMoveMaxLeavesPerFrame = 64;
    float directionalMoveDuration = 0.2f;
    engine::Ease directionalMoveEase = engine::Ease::OutQuad;
    float directionalMoveFalloffPower = 2.0f;
    float directionalMoveMaxStagger = 0.12f;
    float directionalMoveRandomDelay = 0.04f;
    float directionalMoveDurationVariance = 0.25f;
    float directionalMoveSideSpread = 0.12f;
    float directionalMoveRandomSideSpread = 0.05f;
    float directionalMoveRadialFalloffPower = 1.5f;
    float directionalMoveArcHeight = 0.035f;
    float directionalMoveSideArc = 0.04f;
    float directionalMoveRotationAngle = 22.0f;
    float directionalMoveRandomRotationAngle = 14.0f;
    bool directionalMoveSnapTargetToGround = true;
    float directionalMoveGroundOffset = 0.01f;
    std::int32_t directionalMoveMaxGroundSamplesPerFrame = 16;
    bool directionalMovePreventClimb = true;
    float directionalMoveMaxClimbHeight = 0.03f;
    std::int32_t directionalMoveClimbEdgeSearchIterations = 6;
    float directionalMoveClimbEdgeBackoff = 0.03f;
    bool drawDirectionalMoveGizmos = true;
    engine::Color directionalMoveLineGizmoColor{1.0f, 0.8f, 0.0f, 0.9f};
    engine::Color directionalMoveStartGizmoColor{0.0f, 1.0f, 0.0f, 0.9f};
    engine::Color directionalMoveEndGizmoColor{1.0f, 0.2f, 0.2f, 0.9f};

    // ---- activation and sleep
    float activateDelay = 0.1f;
    float sleepDelay = 0.3f;

    // ---- baked leaves
    // The sidecar with the scene's baked leaves and grid ("scenes/<Name>.leaves"); when set it
    // stands for serializedLeaves and leafGridData.
    engine::AssetRef<LeafBakedData> bakedLeafData;
    // The authored leaves of a scene built in code.
    std::vector<BakedLeafRecord> serializedLeaves;

    // What the drawing did, for tests and measurements: each count grows by one per event.
    struct RenderCounters {
        std::uint64_t visibleCellRefreshes = 0;    // visible cells recollected
        std::uint64_t cellCacheRebuilds = 0;       // one cell's matrices refilled
        std::uint64_t dormantBatchRebuilds = 0;    // the merged batches of the visible cells rebuilt
        std::uint64_t outOfGridBatchRebuilds = 0;  // the out-of-grid batches rebuilt
        std::uint64_t drawCalls = 0;               // instanced draw requests made
    };

    // The leaf world of the running scene, or none.
    static LeafManager* Instance();

    void VisitFields(engine::FieldVisitor& v) override;
    void OnCreate() override;
    void OnEnable() override;
    void OnStart() override;
    void OnUpdate() override;
    void OnDisable() override;
    void OnDestroy() override;

    // ---- inventory
    // The authored leaves in use: the sidecar's, else serializedLeaves.
    std::span<const BakedLeafRecord> SerializedLeaves() const;
    // The baked grid in use: the sidecar's, else leafGridData.
    const LeafGridData& GridData() const;
    // Every run-time leaf, by index (empty before creation).
    std::span<LeafEntity> AllLeaves() { return _allLeaves; }
    std::span<const LeafEntity> AllLeaves() const { return _allLeaves; }
    bool HasActiveLeafArea() const { return _hasActiveLeafArea; }
    LeafArea ActiveLeafArea() const { return _activeLeafArea; }
    // The run-time grid, or none when the leaf world runs without one.
    const LeafGridRuntime* GridRuntime() const { return _leafGridRuntime.get(); }
    engine::Camera* RenderCamera() const { return _renderCamera.Get(); }
    // The camera dormant leaves are culled for (taken from the main camera before the first
    // frame; tests and tools may set another).
    void SetRenderCamera(engine::Camera* camera) { _renderCamera = camera; }
    const RenderCounters& GetRenderCounters() const { return _renderCounters; }
    // Area records serialized by saves so far because their leaves had changed (an unchanged
    // area is not serialized again while the store still holds what was written for it).
    std::uint64_t AreaRecordsSerialized() const { return _areaRecordsSerialized; }
    // Records of unchanged areas serialized again because the stored text was no longer the
    // one written for them (removed or replaced behind the leaf world's back).
    std::uint64_t AreaRecordsRewritten() const { return _areaRecordsRewritten; }

    // ---- the active area
    bool IsLeafInActiveArea(const LeafEntity* leaf) const;
    // The leaf's per-leaf scene object should be shown: it exists, is not collected, is in the
    // active area, and dormant leaves are not drawn by instancing.
    bool ShouldShowLeafVisual(const LeafEntity* leaf) const;
    static int GetLeafSaveId(const LeafEntity* leaf, int fallbackIndex);
    // Takes the active area from the player state and applies it.
    void RefreshActiveLeafAreaFromPlayerManager();
    // Handler of the hub's OnActiveLeafAreaChanged.
    void OnActiveLeafAreaChanged(LeafArea area, bool hasActiveArea, int collectedCount, int totalCount);
    // Gives the player state the exact leaf count of every area that has leaves, then lets it
    // recompute and announce the active area.
    void SyncRuntimeAreaTotalsToPlayerManager();
    // Marks the visible cells, both batch sets and the activation candidates stale.
    void MarkLeafGridCachesDirty();

    // ---- grid glue
    void InitializeLeafGridRuntime();
    // The grid settings enable the grid and the run-time grid is valid.
    bool IsLeafGridEnabled() const;
    // Sets a leaf's logical pose and files it into the cell of its new position.
    void SetLeafPose(LeafEntity* leaf, int leafIndex, const engine::Vector3& newPosition,
                     const engine::Quaternion& newRotation);
    void UpdateLeafGridMembership(LeafEntity* leaf, int leafIndex, const engine::Vector3& oldPosition,
                                  const engine::Vector3& newPosition);
    // Called whenever a leaf's drawn state changes (physical, dormant, collected, moving).
    void MarkLeafRenderDirty(const LeafEntity* leaf);
    // With the grid, the leaves of the cells a box covers (out-of-grid ones not included);
    // without it every leaf index, appended. The caller tests the box itself.
    void QueryLeafIndices(const engine::Bounds& bounds, std::vector<std::int32_t>& leafIndices) const;

    // ---- collecting
    // Marks a leaf collected once (false when it is missing or already collected) and hands
    // its physics object (`physicalLeaf`, else its own) back to the pool.
    bool TryCompleteCollectLeaf(LeafEntity* leaf, PhysicalLeaf* physicalLeaf = nullptr);
    // A physics leaf's flight to the player has arrived: the leaf is collected and the object
    // pooled, also when the leaf was collected meanwhile by other means.
    void CompleteCollectLeaf(LeafEntity* leaf, PhysicalLeaf* physicalLeaf);
    // A physics leaf starts a collect flight: the leaf stays physical but is no longer posed,
    // put to sleep or woken, and saves store it as collected.
    void StopSyncPhysicalLeafForCollect(LeafEntity* leaf);
    // The inlet's vacuum: wakes up to `maxLeafCount` dormant leaves of the active area inside
    // `bounds` (grid cells only while the grid is in use) and flies them to `targetPosition`;
    // on each arrival the leaf is collected and `onLeafCollected` gets its area and whether
    // the collect succeeded (false: collected meanwhile by other means), so a caller counting
    // its flights sees every one end. Returns the flights started.
    int CollectDormantLeavesInBounds(const engine::Bounds& bounds, const engine::Vector3& targetPosition,
                                     float moveDuration, engine::Ease moveEase, int maxLeafCount,
                                     std::function<void(LeafArea area, bool completed)> onLeafCollected);
    // The leaf is dormant, of the active area and inside `bounds` (all three axes).
    bool CanCollectDormantLeaf(const LeafEntity* leaf, const engine::Bounds& bounds) const;
    // Collects every leaf of `area` at once; returns how many were newly collected.
    int DebugCollectAllLeavesInArea(LeafArea area) override;

    // ---- physical activation
    // Activation is on, the player's polygon is set, and the leaf is of the active area and
    // inside the polygon seen from above.
    bool ShouldActivate(const LeafEntity* leaf) const;
    // The leaf's position lifted by physicalLeafBaseOffset plus a fixed per-leaf share of
    // physicalLeafRandomOffset.
    engine::Vector3 GetPhysicalLeafPosition(const LeafEntity& leaf) const;
    // Makes a dormant leaf of the active area physical: a physics leaf from the pool (or a new
    // one) takes on its type, its pose and its record. Nothing happens for a leaf type that
    // is no index of leafTypes, or when there is neither a pooled object nor a usable template.
    void Activate(LeafEntity* leaf);
    // Gives a physics leaf the mesh and materials of a drawable leaf type; nothing otherwise.
    static void ApplyLeafPrefab(PhysicalLeaf& target, const LeafTypeInfo& info);
    // The grid may drive proximity activation: leaves exist and the grid is enabled, valid
    // and meant for activation.
    bool ShouldUseGridActivationUpdate() const;
    // Per-frame activation through grid candidates.
    void UpdateLeafActivationWithGrid(float dt);
    // Keeps the physics objects of physical leaves on their leaves' poses, sleeping those that
    // stopped qualifying.
    void UpdateActivePhysicalLeaves(float dt);
    void ClearGridActivationCaches();
    // Puts a physical leaf back to sleep.
    void Deactivate(LeafEntity* leaf);
    // Hands a leaf's physics object (`physicalLeaf`, else its own) back to the pool; the leaf
    // forgets its object even when that object is gone.
    void ReturnPhysicalLeafToPool(LeafEntity* leaf, PhysicalLeaf* physicalLeaf = nullptr);

    // ---- what activation holds, for tests and measurements
    // Idle physics leaves in the pool.
    std::size_t PooledPhysicalLeafCount() const { return _physicsPoolCount; }
    // Physics leaves made so far (the pool grows to the most leaves physical at once).
    std::size_t PhysicalLeafObjectCount() const { return _physicalLeafObjectCount; }
    // Physical leaves posed each frame (not those in a collect flight), by leaf index.
    std::span<const std::int32_t> ActivePhysicalLeaves() const { return _activePhysicalLeaves; }
    // This frame's dormant activation candidates, by leaf index (a superset of the leaves in
    // the player's polygon).
    std::span<const std::int32_t> ActivationCandidates() const { return _activationCandidateLeafIndices; }
    // How often the candidates were looked up afresh.
    std::uint64_t ActivationCandidateRefreshes() const { return _activationCandidateRefreshes; }

    // ---- raking (LeafManagerRaking.cpp)
    // Asks for a rake stroke of this strength (at least 0.01): starts one, or, while one is
    // prepared or animated, queues one behind it keeping the strongest strength asked for.
    // False when no stroke is possible (nothing changes then).
    bool RequestDirectionalLeafMove(float strengthMultiplier);
    // Drops a queued stroke.
    void CancelPendingDirectionalLeafMove();
    // A stroke of strength 1 (the debug command).
    void StartDirectionalLeafMove() { RequestDirectionalLeafMove(1.0f); }
    // Leaves, the rake's region and line, the ray source, a radius above 0, a distance that is
    // not 0 and at least one leaf per frame.
    bool CanStartDirectionalLeafMove() const;
    // Examines the next leaves of the stroke being prepared.
    void UpdateDirectionalLeafMove(int maxLeaves);
    // Stops the stroke's animation; with completion every animated leaf jumps to its target.
    enum class CompleteMove { No, Yes };
    void KillDirectionalMoveTween(CompleteMove complete);
    // What examining one leaf came to.
    enum class DirectionalLeafMoveProcessResult { Processed = 0, DeferredByGroundSampleBudget = 1 };
    // Examines one leaf of the stroke: pushes, turns and grounds it when it lies in the band.
    DirectionalLeafMoveProcessResult TryMoveLeafByDirection(LeafEntity* leaf, int leafIndex);
    // Poses every animated leaf `elapsed` seconds into the stroke's animation (the tween's
    // step; public so measurements can drive it alone).
    void UpdateDirectionalMoveAnimation(float elapsed);
    // A leaf's fixed random value in [0, 1] for `salt`; it changes as the leaf moves.
    static float GetLeafNoise01(const LeafEntity& leaf, int leafIndex, float salt);
    // The ground under (or over) `target` from the grid heights or a ray, lifted by the ground
    // offset; false where there is none or it is too steep. Not counted against the budget.
    bool TrySampleDirectionalMoveGround(const engine::Vector3& target, engine::Vector3& ground) const;
    bool IsGroundSlopeValid(const engine::Vector3& normal) const;
    // Ground samples one leaf may need in one frame: climb search steps + 2 with climb
    // prevention, else 1. A smaller budget would defer such a leaf in every frame.
    int MinimumGroundSamplesPerFrame() const;

    // What raking did, for the dump, tests and measurements.
    struct RakeCounters {
        std::uint64_t strokes = 0;              // strokes started
        std::uint64_t leavesMoved = 0;          // leaf moves of every stroke
        double displacementAlongLine = 0;       // their summed push along the line, in metres
        std::uint64_t lastStrokeExamined = 0;   // leaves examined by the last stroke
        std::uint64_t lastStrokeMoved = 0;      // leaves it moved
        std::uint64_t lastStrokeFrames = 0;     // its frames of preparation
    };
    const RakeCounters& GetRakeCounters() const { return _rakeCounters; }
    bool IsDirectionalMovePreparing() const { return _directionalMoveRunning; }
    bool IsDirectionalMoveAnimating() const { return _directionalMoveAnimating; }
    bool HasPendingDirectionalMove() const { return _hasPendingDirectionalMove; }
    float PendingDirectionalMoveStrength() const { return _pendingDirectionalMoveStrengthMultiplier; }
    // The leaves of the running (or last interrupted) rake animation, by leaf index.
    std::span<const std::int32_t> DirectionalMovingLeaves() const { return _directionalMovingLeaves; }
    // The leaves the stroke being prepared examines (grid strokes only).
    std::span<const std::int32_t> DirectionalMoveCandidates() const { return _directionalMoveCandidateLeafIndices; }
    // The line of the stroke as last cached: start on the ground plane, unit direction, length.
    engine::Vector2 DirectionalMoveStart() const { return _cachedDirectionalMoveStart2D; }
    engine::Vector2 DirectionalMoveDirection() const { return _cachedDirectionalMoveDirection2D; }
    float DirectionalMoveLength() const { return _cachedDirectionalMoveLength; }
    // The `rake` section of the state dump.
    engine::JsonValue DumpRakeState() const;

    // ---- persistence
    // Threads that write the records of a save, the calling one included (0: one per hardware
    // thread, at most LeafAreaRecordWriter::MaxThreads; 1: the calling thread alone).
    std::int32_t saveThreads = 0;
    // Writes every area's record (areas without leaves are never written); flushes when asked.
    void SaveLeafWorld(FlushStore flush);
    void SaveLeafWorldArea(LeafArea area, FlushStore flush);
    // Reads and applies every stored area record, at start-up.
    void LoadLeafWorld();
    // Removes every area's record; the leaves in memory stay as they are.
    void DeleteLeafWorldSave(FlushStore flush);
    LeafAreaWorldSaveInfo CaptureLeafAreaWorldSave(LeafArea area) const;
    void ApplyLeafAreaWorldSave(const LeafAreaWorldSaveInfo* save);
    static std::string SerializeLeafAreaWorldSave(const LeafAreaWorldSaveInfo& save);
    // None for text that reads as no record; throws LeafWorldRecordError for unreadable text.
    static std::optional<LeafAreaWorldSaveInfo> DeserializeLeafAreaWorldSave(std::string_view json);
    static std::string GetLeafWorldAreaPrefsKey(LeafArea area);
    // The areas of the run-time leaves in order of first appearance.
    std::vector<LeafArea> GetLeafAreasInRuntimeLeaves() const;
    // Called whenever a leaf's collected flag or logical pose changes, so the next save
    // serializes its area again; areas without changes reuse the text of their last write.
    void MarkLeafSaveDirty(const LeafEntity* leaf);

    // ---- the last leaves of an area (the finder's questions)
    // A leaf still to be picked up: of `area`, not collected and not flying to the player.
    static bool IsRemainingLeaf(const LeafEntity& leaf, LeafArea area) {
        return leaf.leafArea == area && !leaf.isCollected && !leaf.isCollecting;
    }
    // The remaining leaf of `area` nearest to `from`, or -1 when none is left. Looks through
    // the grid's cells ring by ring outward from `from` and stops once no nearer leaf can lie
    // in the rings beyond, so the cost follows the distance to that leaf, not the yard's size.
    int FindNearestRemainingLeaf(LeafArea area, const engine::Vector3& from) const;
    // Appends the remaining leaves of `area` within `radius` of `from`, found through the grid.
    void FindRemainingLeavesNear(LeafArea area, const engine::Vector3& from, float radius,
                                 std::vector<std::int32_t>& leafIndices) const;

    // ---- what the player state asks of the leaf world
    // Every area's record into the store, without flushing.
    void SaveLeafWorld() override { SaveLeafWorld(FlushStore::No); }
    void DeleteLeafWorldSave() override { DeleteLeafWorldSave(FlushStore::No); }
    void GetSpawnAreaOrder(std::vector<LeafArea>& order) override;
    engine::JsonValue DumpState() override;

    // The frame's drawing of the dormant leaves (public so measurements can drive it alone).
    void RenderDormantLeaves();

private:
    // Per area with leaves: its leaves in index order and whether its last save still stands.
    // The text itself is not kept: the store's value stamp tells whether it still holds it.
    struct AreaState {
        LeafArea area = LeafArea::MenLang;
        std::vector<std::int32_t> leafIndices;
        bool saveDirty = true;
        std::uint64_t savedStamp = 0;  // the store's stamp of the key after the last write
    };
    using RenderBatches = std::vector<std::vector<engine::Matrix4>>;
    struct CellTypeList {
        std::int32_t cell;
        std::int32_t type;
    };
    // A cell's list of one type this long is drawn in place, not merged: half a draw call's
    // worth, so merging still joins the small lists into full calls.
    static constexpr std::size_t InPlaceDrawMatrixCount = 512;

    void BuildRuntimeLeaves();
    void BuildAreaStates();
    // Writes the records of those of `states` changed since their last write, or no longer
    // held by the store as written, all at once.
    void SaveLeafWorldAreas(std::span<AreaState* const> states);
    AreaState* FindAreaState(LeafArea area);
    void BindGeneratedLeafObjects();
    void InitializePool();
    PhysicalLeaf* CreatePhysicalLeaf();
    PhysicalLeaf* TakePhysicalLeaf();
    void PoolPhysicalLeaf(PhysicalLeaf* physicalLeaf);
    void RemoveActivePhysicalLeaf(std::int32_t index);
    void UpdateDormantActivationCandidates(float dt);
    bool RefreshActivationCandidatesIfNeeded();
    void ResetUnhandledPreviousCandidates();
    void RefreshActiveAreaVisibilityAndCaches();
    void SetVisualActive(LeafEntity& leaf, bool active);
    bool IsPlayerRecordReadable() const;
    void KeepRecordAside(const std::string& key, const std::string& text) const;

    bool RefreshVisibleCellsIfNeeded(engine::Camera* camera);
    bool HasDirtyVisibleCell() const;
    bool VisibleDrawingChanged() const;
    void RebuildCachedDormantRenderBatches();
    // Appends a cell's lists to the batches; with `inPlaceCell` (the cell's index), lists of at
    // least InPlaceDrawMatrixCount matrices are drawn from the cell instead.
    void AppendCellRenderCache(const LeafGridCellRuntime* cell, RenderBatches& targetBatches, int inPlaceCell = -1);
    void DrawCellsInPlace();
    void DrawRenderBatches(const RenderBatches& batches);
    void RenderDirectionalMovingLeaves();
    void RenderOutOfGridLeaves();
    void RebuildOutOfGridRenderBatches(RenderBatches& targetBatches);
    void DrawMatrices(const engine::Mesh* mesh, const std::vector<engine::AssetRef<engine::Material>>* materials,
                      std::span<const engine::Matrix4> matrices);
    static void ClearBatches(RenderBatches& batches);

    std::vector<LeafEntity> _allLeaves;
    std::vector<AreaState> _areaStates;
    std::vector<std::int32_t> _boundVisualLeafIndices;  // leaves with a per-leaf scene object
    std::vector<std::int32_t> _activePhysicalLeaves;    // physical leaves kept on their poses
    std::vector<std::int32_t> _directionalMovingLeaves;  // leaves of the running rake animation
    RenderBatches _renderBatches;
    RenderBatches _cachedDormantRenderBatches;
    RenderBatches _cachedOutOfGridRenderBatches;
    std::vector<CellTypeList> _cellsDrawnInPlace;  // with the cached dormant batches
    std::unique_ptr<LeafGridRuntime> _leafGridRuntime;

    bool _directionalMoveRunning = false;
    bool _directionalMoveAnimating = false;
    bool _hasPendingDirectionalMove = false;
    float _pendingDirectionalMoveStrengthMultiplier = 0;
    std::vector<std::int32_t> _activationCandidateLeafIndices;
    std::vector<std::int32_t> _previousActivationCandidateLeafIndices;
    // The out-of-grid leaves the last out-of-grid scan found; they stay candidates until the
    // next scan, however often the grid candidates are refreshed in between.
    std::vector<std::int32_t> _outOfGridActivationCandidateLeafIndices;
    std::vector<std::int32_t> _inletCollectCandidateLeafIndices;
    std::vector<std::int32_t> _activationCandidateFrameStamps;  // one per leaf
    std::int32_t _activationCandidateFrameStamp = 0;
    bool _activationCandidatesDirty = true;
    engine::Vector3 _lastActivationAreaPosition{0, 0, 0};
    engine::Quaternion _lastActivationAreaRotation{0, 0, 0, 0};
    engine::Bounds _lastActivationBounds;
    double _lastActivationCandidateRefreshTime = -999;
    double _lastOutOfGridActivationScanTime = -999;
    std::uint64_t _activationCandidateRefreshes = 0;
    // Idle physics leaves, first in first out: a ring over the vector, which only grows.
    std::vector<engine::Ref<PhysicalLeaf>> _physicsPool;
    std::size_t _physicsPoolHead = 0;
    std::size_t _physicsPoolCount = 0;
    std::size_t _physicalLeafObjectCount = 0;
    bool _reportedBadLeafType = false;
    bool _reportedMissingTemplate = false;

    engine::Ref<engine::Camera> _renderCamera;
    engine::Ref<engine::Camera> _lastVisibleCamera;
    engine::Vector3 _lastVisibleCameraPosition{0, 0, 0};
    engine::Quaternion _lastVisibleCameraRotation{0, 0, 0, 0};
    float _lastVisibleCameraFov = 0;
    float _lastVisibleCameraOrthographicSize = 0;
    float _lastVisibleCameraAspect = 0;
    float _lastVisibleCameraNear = 0;
    float _lastVisibleCameraFar = 0;
    double _lastVisibleCellRefreshTime = -999;
    std::vector<std::int32_t> _previousVisibleCellIndices;  // the cells before the last refresh
    bool _visibleCellsChanged = true;
    bool _visibleCellsDirty = true;
    bool _dormantRenderBatchDirty = true;
    bool _outOfGridRenderBatchDirty = true;
    bool _hasActiveLeafArea = false;
    LeafArea _activeLeafArea = LeafArea::MenLang;
    RenderCounters _renderCounters;
    std::uint64_t _areaRecordsSerialized = 0;
    std::uint64_t _areaRecordsRewritten = 0;
    // ---- raking state (LeafManagerRaking.cpp)
    enum class GroundSample { Found, Missing, OverBudget };
    void StartDirectionalLeafMoveInternal(float strength);
    void CacheDirectionalMoveStrength(float strength);
    bool CacheDirectionalMoveLine();
    void BuildDirectionalMoveCandidateList();
    GroundSample SampleDirectionalMoveGroundWithBudget(const engine::Vector3& target, engine::Vector3& ground);
    GroundSample FindDirectionalMoveClimbEdge(const engine::Vector3& start, const engine::Vector3& rawTarget,
                                              engine::Vector3& edge);
    void StartDirectionalMoveAnimation();
    void CompleteDirectionalMoveAnimation();
    void FinishDirectionalMoveCycle();
    // Leaves of an animation stopped without completion glide from where they are drawn to
    // their logical pose with the next stroke's animation.
    void CarryOverInterruptedDirectionalMoves();
    std::int32_t _directionalMoveCursor = 0;
    std::int32_t _directionalMoveCandidateCursor = 0;
    std::int32_t _directionalMoveProcessedCount = 0;
    bool _useDirectionalMoveGridCandidates = false;
    std::vector<std::int32_t> _directionalMoveCandidateLeafIndices;
    engine::Vector2 _cachedDirectionalMoveStart2D{0, 0};
    engine::Vector2 _cachedDirectionalMoveDirection2D{0, 0};
    engine::Vector2 _cachedDirectionalMoveSide2D{0, 0};
    engine::Vector3 _cachedDirectionalMoveDirection3D{0, 0, 0};
    engine::Vector3 _cachedDirectionalMoveSide3D{0, 0, 0};
    float _cachedDirectionalMoveLength = 0;
    float _cachedDirectionalMoveRadiusSqr = 0;
    float _currentDirectionalMoveDistance = 0;
    float _currentDirectionalMoveSideSpread = 0;
    float _currentDirectionalMoveRandomSideSpread = 0;
    float _currentDirectionalMoveArcHeight = 0;
    float _currentDirectionalMoveRotationAngle = 0;
    float _currentDirectionalMoveRandomRotationAngle = 0;
    std::int32_t _directionalMoveGroundSamplesThisFrame = 0;
    engine::Tween _directionalMoveTween;
    float _directionalMoveProgress = 0;
    RakeCounters _rakeCounters;

    // Save id → pose index while records are applied; sized to the leaves on first use.
    std::vector<std::int32_t> _applyPoseSlots;
    std::vector<std::uint8_t> _applyCollectedFlags;

public:
    // ---- waking cap (LeafManagerWaking.cpp)
    // Most physics leaves kept awake at once by proximity. Past it the leaves nearest the
    // player (the origin of the activation polygon) win: a nearer leaf that is ready to wake
    // puts the farthest awake one back to sleep. 0 keeps no cap. Leaves woken for the aim and
    // by the inlet come on top of it.
    std::int32_t maxAwakePhysicalLeaves = 400;
    // An awake leaf keeps its object against a newcomer less than this much nearer the player,
    // so leaves at about the same distance do not trade places frame by frame.
    float awakeKeepMargin = 0.25f;

    // Wakes at once, before the aim sweeps, the dormant leaves of the active area that lie
    // under the sweep from `origin` along `direction` (a sphere of `radius` over `distance`)
    // and that proximity would wake but for the cap: at most `maxLeaves`, nearest the eye
    // first. Those and the awake leaves under the sweep are not put to sleep by the cap until
    // the next call. Returns how many were woken; none without a cap.
    int WakeDormantLeavesForAim(const engine::Vector3& origin, const engine::Vector3& direction, float radius,
                                float distance, int maxLeaves);
    // Leaves that were ready to wake and stayed dormant because of the cap, summed over frames.
    std::uint64_t CappedWakeRefusals() const { return _cappedWakeRefusals; }

private:
    // Wakes the leaves gathered in _readyToWakeLeafIndices this frame within the cap.
    void WakeReadyLeavesWithinCap();
    bool IsAimPinned(std::int32_t index) const;

    struct WakeRank {
        float key;  // distance from the player, less the keep margin for awake leaves
        std::int32_t index;
        bool awake;
    };
    std::vector<std::int32_t> _readyToWakeLeafIndices;  // this frame's leaves past the activate delay
    std::vector<WakeRank> _wakeRanking;
    std::vector<std::int32_t> _aimPinnedLeafIndices;   // sorted; kept awake until the next aim
    std::vector<std::int32_t> _aimCandidateLeafIndices;
    std::vector<std::pair<float, std::int32_t>> _aimWakeOrder;
    std::uint64_t _cappedWakeRefusals = 0;

public:
    // ---- level of detail of the dormant drawing (LeafManagerDetail.cpp)
    // How far visible cells draw every leaf and how they thin out beyond.
    LeafDetailSettings detailSettings;

private:
    // Appends a visible cell's cache to the batches at the cell's level of detail for the eye
    // of the last visible-cell refresh: as AppendCellRenderCache at level 0, thinned beyond.
    void AppendCellAtDetail(std::int32_t index, RenderBatches& targetBatches, int inPlaceCell);
    // The level a cell has for an eye at `eye`.
    int CellDetailLevel(std::int32_t index, const engine::Vector3& eye) const;
    // Whether a cell draws its leaves with the simpler stand-in for an eye at `eye`.
    bool CellDrawnSimple(std::int32_t index, const engine::Vector3& eye) const;
    // The level with SimpleDetailCode added for such a cell: what is stored per cell.
    int CellDetailCode(std::int32_t index, const engine::Vector3& eye) const;
    static constexpr int SimpleDetailCode = 64;
    // Draws the far cells' batches: the built-in leaf mesh's leaves with the simpler stand-in.
    void DrawSimpleBatches();
    // The visible far cells' leaves by type (kept with the cached dormant batches, or rebuilt
    // each frame with the plain ones) and the stand-in.
    RenderBatches _simpleRenderBatches;
    std::shared_ptr<engine::Mesh> _simpleLeafMesh;
    // Whether some visible cell drawn before would now be drawn at another level.
    bool DetailLevelsChanged(const engine::Vector3& eye) const;

    LeafDetailLevels _detailLevels;
};

}  // namespace game
