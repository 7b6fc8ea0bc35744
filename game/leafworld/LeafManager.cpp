/*
 * Owns one record per leaf and takes it between three states: lying on the ground and drawn in
 * instanced batches, standing as a pooled physics object, and collected. Creation builds the
 * records, lays the stored poses over them and then files them in the grid; after that each update
 * steps the rake, wakes leaves or puts them to sleep, and draws last. Changes travel through dirty
 * flags on cells, batches, candidates and area records, and the next draw, waking pass or save
 * redoes what is flagged. The active area gates it: leaves of other areas are neither drawn nor
 * woken.
 */
#include "game/leafworld/LeafManager.h"

// Trade-offs:
// - Leaves are plain records in one array made once at creation (one allocation for the whole
//   yard, each record built in place from its baked record); everything else refers to a leaf
//   by its index. The baked records themselves stay in the sidecar asset and are not copied.
// - Each area with leaves keeps its leaf indices, so area work (saving, loading, clearing,
//   totals) touches only that area's leaves, and a dirty flag for its last save:
//   every save still leaves every area's record in the store, but only areas whose leaves
//   changed since are serialized again (in play that is the active area alone). The texts
//   are not kept here: the store's value stamp of each key, taken after the write, tells
//   whether the store still holds it, and the store keeps long values in its file alone, so
//   a large yard's records are not held in memory at all between saves.
// - Dormant drawing follows the grid: visible cells are recollected only when the camera moved
//   or turned past a threshold, changed its projection, or the refresh interval passed; each
//   cell keeps its matrices until one of its leaves changes; the merged batches are rebuilt
//   only when a visible cell changed or a cell with something to draw came into or went out of
//   view (cells of other areas come and go at every step of a walk without changing anything
//   drawn). A still frame draws the kept batches as they are. Batches go to the engine in spans of at most 1023 matrices, without a
//   copy.
// - Stored records are applied only over the player record they were saved with: when there
//   is no readable player record the game is new, and leaves collected in an old world would
//   stay hidden while the fresh progress counts from zero, leaving an area that can never be
//   completed. Such records are kept aside under their key + ".orphaned" instead. A record
//   that cannot be read is kept under its key + ".unreadable" and its area starts as authored;
//   neither stops the start-up.
// - Physics leaves are woken from grid candidates: the cells under the player's polygon (and
//   the out-of-grid leaves it covers) are looked up again only when the polygon moved or
//   turned past a threshold, its box changed, the refresh interval passed or a leaf changed;
//   a per-leaf frame stamp tells which earlier candidates this frame did not visit, without
//   clearing a flag per leaf each frame. The pool is a ring that only grows, so waking and
//   sleeping reuse objects without allocating.
// - A leaf in a collect flight is off the synced list: nothing poses it, puts it to sleep or
//   wakes it (an area change included), and saves store it as collected, where it is going.
// - Raking (the directional move) lives in LeafManagerRaking.cpp; this file only steps its
//   preparation each frame and draws the leaves it animates.

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/render/Graphics.h"
#include "engine/store/Prefs.h"
#include "game/control/PlayerLeafSelectionManager.h"
#include "game/foundation/EventSystemManager.h"
#include "game/handling/PhysicalLeaf.h"
#include "game/leafworld/GeneratedLeafObject.h"
#include "game/leafworld/LeafAreaRecordWriter.h"
#include "game/leafworld/LeafWorldRecordText.h"
#include "game/player/PlayerManager.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace game {

namespace {

// How many candidates ahead the waking loop asks memory for.
constexpr std::size_t ActivationPrefetchDistance = 16;

// The leaf manager that ran OnCreate last; a second one takes the place of the first.
engine::Ref<LeafManager> g_instance;

// The engine's clip values and field of view count as changed past this difference.
constexpr float CameraParameterTolerance = 0.01f;
// Guards SetLeafPose: a single NaN or infinity in any of the seven numbers makes the whole pose
// unusable.
bool IsFinitePose(const engine::Vector3& p, const engine::Quaternion& q) {
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z) && std::isfinite(q.x) && std::isfinite(q.y) &&
           std::isfinite(q.z) && std::isfinite(q.w);
}

// Rotations whose quaternions agree this closely count as the same.
constexpr float SameRotationDot = 0.999999f;

// Angle in degrees between two rotations. The absolute value is taken because q and -q are the
// same rotation. A turn of 2 degrees has a dot product of cos(1°), about 0.99985, and comes back
// as 2; turns below roughly 0.16 degrees pass SameRotationDot and count as 0, so tiny jitter does
// not trigger a refresh.
float AngleBetween(const engine::Quaternion& a, const engine::Quaternion& b) {
    const float dot = std::abs(glm::dot(a, b));
    if (dot > SameRotationDot) return 0.0f;
    return 2.0f * std::acos(std::min(dot, 1.0f)) * engine::math::Rad2Deg;
}

// Must build the same matrix as LeafGridRuntime::RebuildCellRenderCache, from the render pose and
// not the logical one; otherwise a leaf would jump when it passes from the moving batch to its
// cell's cache.
engine::Matrix4 LeafMatrix(const LeafEntity& leaf) {
    return engine::math::TRS(leaf.renderPosition, leaf.renderRotation, engine::Vector3(leaf.scale));
}

// Frame stamps restart from 0 past this, before they could overflow.
constexpr std::int32_t MaxActivationFrameStamp = 2147483645;

// The box grown by `padding` on x and z; its height stays.
engine::Bounds PadHorizontally(const engine::Bounds& box, float padding) {
    engine::Bounds padded = box;
    padded.extents.x += padding;
    padded.extents.z += padding;
    return padded;
}

// Edges count as inside and the height is ignored, so a leaf above or below a flat box is still
// found.
bool ContainsHorizontally(const engine::Bounds& box, const engine::Vector3& p) {
    return p.x >= box.center.x - box.extents.x && p.x <= box.center.x + box.extents.x &&
           p.z >= box.center.z - box.extents.z && p.z <= box.center.z + box.extents.z;
}

}  // namespace

LeafManager* LeafManager::Instance() { return g_instance.Get(); }

// ---- settings ------------------------------------------------------------------------------

void LeafManager::VisitFields(engine::FieldVisitor& v) {
    // Visits the fields in a fixed order and corrects them only after a read. The limits below are
    // what the rest of the class relies on, for instance that counts and delays are not negative,
    // so a new field with a limited range needs its line in the reading block too.
    engine::Visit(v, "regionCenter", regionCenter);
    engine::Visit(v, "regionSize", regionSize);
    engine::Visit(v, "spawnAreas", spawnAreas);
    engine::Visit(v, "polygonSpawnAreas", polygonSpawnAreas);
    engine::Visit(v, "groundLayer", groundLayer);
    engine::Visit(v, "leafTypes", leafTypes);
    engine::Visit(v, "leafCount", leafCount);
    engine::Visit(v, "maxPlacementAttemptsPerLeaf", maxPlacementAttemptsPerLeaf);
    engine::Visit(v, "raycastHeight", raycastHeight);
    engine::Visit(v, "raycastDistance", raycastDistance);
    engine::Visit(v, "areaCheckTolerance", areaCheckTolerance);
    engine::Visit(v, "alignToGroundNormal", alignToGroundNormal);
    engine::Visit(v, "limitGroundSlope", limitGroundSlope);
    engine::Visit(v, "maxGroundSlope", maxGroundSlope);
    engine::Visit(v, "generatedLeafRoot", generatedLeafRoot);
    engine::Visit(v, "generateActualObjects", generateActualObjects);
    engine::Visit(v, "clearGeneratedObjectsBeforeGenerate", clearGeneratedObjectsBeforeGenerate);
    engine::Visit(v, "renderDormantLeaves", renderDormantLeaves);
    engine::Visit(v, "gridSettings", gridSettings);
    engine::Visit(v, "detailSettings", detailSettings);
    engine::Visit(v, "physicalLeafPrefab", physicalLeafPrefab);
    engine::Visit(v, "maxPhysicalCount", maxPhysicalCount);
    engine::Visit(v, "physicalLeafBaseOffset", physicalLeafBaseOffset);
    engine::Visit(v, "physicalLeafRandomOffset", physicalLeafRandomOffset);
    engine::Visit(v, "maxAwakePhysicalLeaves", maxAwakePhysicalLeaves);
    engine::Visit(v, "awakeKeepMargin", awakeKeepMargin);
    engine::Visit(v, "playerActivateArea", playerActivateArea);
    engine::Visit(v, "enablePhysicalLeafActivation", enablePhysicalLeafActivation);
    engine::Visit(v, "directionalMoveArea", directionalMoveArea);
    engine::Visit(v, "directionalMoveLine", directionalMoveLine);
    engine::Visit(v, "directionalMoveRaycastSource", directionalMoveRaycastSource);
    engine::Visit(v, "directionalMoveRadius", directionalMoveRadius);
    engine::Visit(v, "directionalMoveDistance", directionalMoveDistance);
    engine::Visit(v, "directionalMoveMaxLeavesPerFrame", directionalMoveMaxLeavesPerFrame);
    engine::Visit(v, "directionalMoveDuration", directionalMoveDuration);
    engine::Visit(v, "directionalMoveEase", directionalMoveEase);
    engine::Visit(v, "directionalMoveFalloffPower", directionalMoveFalloffPower);
    engine::Visit(v, "directionalMoveMaxStagger", directionalMoveMaxStagger);
    engine::Visit(v, "directionalMoveRandomDelay", directionalMoveRandomDelay);
    engine::Visit(v, "directionalMoveDurationVariance", directionalMoveDurationVariance);
    engine::Visit(v, "directionalMoveSideSpread", directionalMoveSideSpread);
    engine::Visit(v, "directionalMoveRandomSideSpread", directionalMoveRandomSideSpread);
    engine::Visit(v, "directionalMoveRadialFalloffPower", directionalMoveRadialFalloffPower);
    engine::Visit(v, "directionalMoveArcHeight", directionalMoveArcHeight);
    engine::Visit(v, "directionalMoveSideArc", directionalMoveSideArc);
    engine::Visit(v, "directionalMoveRotationAngle", directionalMoveRotationAngle);
    engine::Visit(v, "directionalMoveRandomRotationAngle", directionalMoveRandomRotationAngle);
    engine::Visit(v, "directionalMoveSnapTargetToGround", directionalMoveSnapTargetToGround);
    engine::Visit(v, "directionalMoveGroundOffset", directionalMoveGroundOffset);
    engine::Visit(v, "directionalMoveMaxGroundSamplesPerFrame", directionalMoveMaxGroundSamplesPerFrame);
    engine::Visit(v, "directionalMovePreventClimb", directionalMovePreventClimb);
    engine::Visit(v, "directionalMoveMaxClimbHeight", directionalMoveMaxClimbHeight);
    engine::Visit(v, "directionalMoveClimbEdgeSearchIterations", directionalMoveClimbEdgeSearchIterations);
    engine::Visit(v, "directionalMoveClimbEdgeBackoff", directionalMoveClimbEdgeBackoff);
    engine::Visit(v, "drawDirectionalMoveGizmos", drawDirectionalMoveGizmos);
    engine::Visit(v, "directionalMoveLineGizmoColor", directionalMoveLineGizmoColor);
    engine::Visit(v, "directionalMoveStartGizmoColor", directionalMoveStartGizmoColor);
    engine::Visit(v, "directionalMoveEndGizmoColor", directionalMoveEndGizmoColor);
    engine::Visit(v, "activateDelay", activateDelay);
    engine::Visit(v, "sleepDelay", sleepDelay);
    engine::Visit(v, "bakedLeafData", bakedLeafData);
    if (v.IsReading()) {
        // Types past the limit are dropped from the end, so the remaining ones keep their numbers.
        // A leaf that names a dropped type fails the range checks in Activate and in the batch
        // builders: it is neither woken nor drawn.
        if (leafTypes.size() > MaxLeafTypes) {
            engine::Log::Warning("LeafManager: " + std::to_string(leafTypes.size()) + " leaf types, at most " +
                                 std::to_string(MaxLeafTypes) + " are used");
            leafTypes.resize(MaxLeafTypes);
        }
        leafCount = std::max(leafCount, 0);
        maxPlacementAttemptsPerLeaf = std::max(maxPlacementAttemptsPerLeaf, 1);
        raycastHeight = std::max(raycastHeight, 0.0f);
        raycastDistance = std::max(raycastDistance, 0.0f);
        areaCheckTolerance = std::max(areaCheckTolerance, 0.0f);
        maxGroundSlope = std::clamp(maxGroundSlope, 0.0f, 90.0f);
        maxPhysicalCount = std::max(maxPhysicalCount, 0);
        maxAwakePhysicalLeaves = std::max(maxAwakePhysicalLeaves, 0);
        awakeKeepMargin = std::max(awakeKeepMargin, 0.0f);
        physicalLeafBaseOffset = std::max(physicalLeafBaseOffset, 0.0f);
        physicalLeafRandomOffset = std::max(physicalLeafRandomOffset, 0.0f);
        directionalMoveRadius = std::max(directionalMoveRadius, 0.0f);
        // At least one leaf per frame, so that a stroke being prepared can still advance.
        directionalMoveMaxLeavesPerFrame = std::max(directionalMoveMaxLeavesPerFrame, 1);
        directionalMoveDuration = std::max(directionalMoveDuration, 0.01f);
        directionalMoveMaxStagger = std::max(directionalMoveMaxStagger, 0.0f);
        directionalMoveRandomDelay = std::max(directionalMoveRandomDelay, 0.0f);
        directionalMoveDurationVariance = std::clamp(directionalMoveDurationVariance, 0.0f, 1.0f);
        directionalMoveMaxGroundSamplesPerFrame = std::max(directionalMoveMaxGroundSamplesPerFrame, 1);
        directionalMoveClimbEdgeSearchIterations = std::max(directionalMoveClimbEdgeSearchIterations, 0);
        directionalMoveClimbEdgeBackoff = std::max(directionalMoveClimbEdgeBackoff, 0.0f);
        // A budget below one leaf's need would defer that leaf in every frame, for good.
        directionalMoveMaxGroundSamplesPerFrame =
            std::max(directionalMoveMaxGroundSamplesPerFrame, MinimumGroundSamplesPerFrame());
        activateDelay = std::max(activateDelay, 0.0f);
        sleepDelay = std::max(sleepDelay, 0.0f);
    }
}

// ---- lifecycle -----------------------------------------------------------------------------

void LeafManager::OnCreate() {
    // The order matters. Area states are built from the records, stored poses are applied through
    // the area states, and visuals are bound afterwards so that they take the loaded pose. The
    // grid comes after loading because it files leaves by position; filed earlier, moved leaves
    // would sit in the cells of their authored places.
    g_instance = this;
    ILeafWorldLink::Register(this);
    BuildRuntimeLeaves();
    BuildAreaStates();
    LoadLeafWorld();
    BindGeneratedLeafObjects();
    if (renderDormantLeaves) {
        // The instanced batches draw these leaves, so their scene objects are hidden; with both
        // shown, a leaf would be drawn twice.
        for (const std::int32_t index : _boundVisualLeafIndices) SetVisualActive(_allLeaves[static_cast<std::size_t>(index)], false);
    }
    InitializePool();
    // The batch sets are indexed by leaf type, so each needs one list per type. A change in the
    // number of leaf types after this point would leave the lists and the type numbers out of
    // step.
    const std::size_t typeCount = leafTypes.size();
    _renderBatches.assign(typeCount, {});
    _cachedDormantRenderBatches.assign(typeCount, {});
    _cachedOutOfGridRenderBatches.assign(typeCount, {});
    _simpleRenderBatches.assign(typeCount, {});
    InitializeLeafGridRuntime();
    // The active area is read before the totals are handed over, because that hand-over can
    // announce the area again through OnActiveLeafAreaChanged, which then finds the pool, the
    // batches and the grid in place.
    RefreshActiveLeafAreaFromPlayerManager();
    SyncRuntimeAreaTotalsToPlayerManager();
}

void LeafManager::OnEnable() {
    // Paired with the removal in OnDisable, so a disabled manager hears of no area change. OnStart
    // reads the area again for whatever was announced before this subscription.
    EventSystemManager::OnActiveLeafAreaChanged.Add(this, &LeafManager::OnActiveLeafAreaChanged);
}

void LeafManager::OnStart() {
    // A camera set by code stays when the scene has no main camera.
    if (engine::Camera* main = engine::Camera::Main()) _renderCamera = main;
    // Repeated from OnCreate, where both calls may have found no PlayerManager: without one the
    // totals are not handed over and no area is active, which leaves the yard undrawn.
    SyncRuntimeAreaTotalsToPlayerManager();
    RefreshActiveLeafAreaFromPlayerManager();
}

// Raking goes first, so that leaves it moves are woken and drawn at their new poses in the same
// frame. Waking comes before drawing, so that a leaf turned physical in this frame has already
// left its cell's matrices and does not appear twice.
void LeafManager::OnUpdate() {
    const float dt = engine::Time::DeltaTime();
    if (_directionalMoveRunning) UpdateDirectionalLeafMove(directionalMoveMaxLeavesPerFrame);
    if (ShouldUseGridActivationUpdate()) {
        UpdateLeafActivationWithGrid(dt);
    } else {
        // Without the grid path no resting leaf is woken by the player's polygon; leaves that are
        // already physical are still posed and put to sleep.
        ClearGridActivationCaches();
        UpdateActivePhysicalLeaves(dt);
    }
    if (renderDormantLeaves) RenderDormantLeaves();
}

// A stroke that is only waiting is dropped, while a running one is ended with CompleteMove::Yes.
// The subscription goes away first, so an area change announced during that ending does not reach
// this object.
void LeafManager::OnDisable() {
    _hasPendingDirectionalMove = false;
    _pendingDirectionalMoveStrengthMultiplier = 0;
    EventSystemManager::OnActiveLeafAreaChanged.Remove(this, &LeafManager::OnActiveLeafAreaChanged);
    KillDirectionalMoveTween(CompleteMove::Yes);
}

void LeafManager::OnDestroy() { ILeafWorldLink::Unregister(this); }

// ---- start-up ------------------------------------------------------------------------------

std::span<const BakedLeafRecord> LeafManager::SerializedLeaves() const {
    // The sidecar asset wins whenever it is set, even if its list is empty; the component's own
    // list serves only without one. GridData makes the same choice, which keeps the leaves and
    // their grid from one source.
    if (bakedLeafData) return bakedLeafData->Leaves();
    return serializedLeaves;
}

const LeafGridData& LeafManager::GridData() const { return bakedLeafData ? bakedLeafData->grid : leafGridData; }

// A leaf's place in the baked list becomes its runtimeIndex and with it its id in saved records.
// Reordering or removing baked leaves therefore makes old records apply to other leaves. The
// memory is reserved up front, so pointers and references into the array hold from here until it
// is rebuilt.
void LeafManager::BuildRuntimeLeaves() {
    const std::span<const BakedLeafRecord> baked = SerializedLeaves();
    _allLeaves.clear();
    _allLeaves.reserve(baked.size());
    for (std::size_t i = 0; i < baked.size(); ++i) _allLeaves.emplace_back(baked[i], static_cast<std::int32_t>(i));
}

// Sorts leaf indices by area in two passes: the first creates the states and counts, the second
// fills lists that were reserved at their final size. Areas stand in the order of their first
// leaf, and within an area the indices rise.
void LeafManager::BuildAreaStates() {
    _areaStates.clear();
    // Areas are a handful of small numbers: a table finds a leaf's area state without a search.
    constexpr int DirectSlots = 64;
    std::array<int, DirectSlots> slotOf{};
    slotOf.fill(-1);
    const auto slotFor = [&](LeafArea area) -> int {
        const int value = static_cast<int>(area);
        // Area values from 0 to 63 are found through the table. Others, negative ones included,
        // fall through to the search below, which is slower but gives the same slot.
        if (value >= 0 && value < DirectSlots && slotOf[static_cast<std::size_t>(value)] >= 0) {
            return slotOf[static_cast<std::size_t>(value)];
        }
        for (std::size_t s = 0; s < _areaStates.size(); ++s) {
            if (_areaStates[s].area == area) return static_cast<int>(s);
        }
        // A new state starts dirty and with stamp 0, which stands for nothing written yet, so the
        // first save writes the area whatever the store holds.
        _areaStates.push_back(AreaState{area, {}, true, 0});
        const int slot = static_cast<int>(_areaStates.size() - 1);
        if (value >= 0 && value < DirectSlots) slotOf[static_cast<std::size_t>(value)] = slot;
        return slot;
    };
    std::vector<std::size_t> counts;
    for (const LeafEntity& leaf : _allLeaves) {
        const auto slot = static_cast<std::size_t>(slotFor(leaf.leafArea));
        if (counts.size() <= slot) counts.resize(slot + 1, 0);
        ++counts[slot];
    }
    for (std::size_t s = 0; s < _areaStates.size(); ++s) _areaStates[s].leafIndices.reserve(counts[s]);
    for (std::size_t i = 0; i < _allLeaves.size(); ++i) {
        _areaStates[static_cast<std::size_t>(slotFor(_allLeaves[i].leafArea))].leafIndices.push_back(static_cast<std::int32_t>(i));
    }
}

// Null for an area without a single leaf, which callers have to expect. The pointer refers into
// _areaStates and holds only until BuildAreaStates runs again.
LeafManager::AreaState* LeafManager::FindAreaState(LeafArea area) {
    for (AreaState& state : _areaStates) {
        if (state.area == area) return &state;
    }
    return nullptr;
}

// Links the generated scene objects to their records. An object counts only if it names this
// manager as owner and a leaf index within the array, so leftovers of another manager or a larger
// yard are passed over. Inactive objects are searched as well, since hidden leaves have to be
// bound too.
void LeafManager::BindGeneratedLeafObjects() {
    _boundVisualLeafIndices.clear();
    engine::Transform* root = generatedLeafRoot.Get();
    if (!root || _allLeaves.empty()) return;
    std::vector<GeneratedLeafObject*> objects;
    root->GetGameObject().GetComponentsInChildren(objects, engine::IncludeInactive::Yes);
    for (GeneratedLeafObject* object : objects) {
        if (object->owner.Get() != this || object->leafIndex < 0 ||
            static_cast<std::size_t>(object->leafIndex) >= _allLeaves.size()) {
            continue;
        }
        LeafEntity& leaf = _allLeaves[static_cast<std::size_t>(object->leafIndex)];
        engine::GameObject& go = object->GetGameObject();
        go.SetActive(ShouldShowLeafVisual(&leaf));
        // Checked before the assignment below, so that a leaf named by two objects is listed once;
        // the object that comes later is the one the leaf keeps.
        if (leaf.visualGO.IsUnset()) _boundVisualLeafIndices.push_back(object->leafIndex);
        leaf.visualGO = &go;
        go.GetTransform().SetPositionAndRotation(leaf.renderPosition, leaf.renderRotation);
    }
}

// maxPhysicalCount is the number prepared in advance and not a limit, as TakePhysicalLeaf creates
// more when the ring runs dry. The first failure ends the loop, because the next attempt would use
// the same template.
void LeafManager::InitializePool() {
    for (std::int32_t i = 0; i < maxPhysicalCount; ++i) {
        PhysicalLeaf* physicalLeaf = CreatePhysicalLeaf();
        if (!physicalLeaf) break;
        PoolPhysicalLeaf(physicalLeaf);
    }
}

// A new inactive physics leaf under this object, or none (with one warning) when the template
// is missing or carries no PhysicalLeaf.
PhysicalLeaf* LeafManager::CreatePhysicalLeaf() {
    const engine::ObjectTemplate* prefab = physicalLeafPrefab.Get();
    const engine::GameObject* root = prefab ? prefab->Root() : nullptr;
    if (!root || !root->GetComponent<PhysicalLeaf>()) {
        if (!_reportedMissingTemplate) {
            engine::Log::Warning("LeafManager: physicalLeafPrefab is missing or has no PhysicalLeaf; no leaf becomes physical");
            _reportedMissingTemplate = true;
        }
        return nullptr;
    }
    engine::GameObject* copy = engine::Instantiate(*root, &GetTransform());
    if (!copy) return nullptr;
    // Kept inactive until Activate has posed and linked it; an idle object must not show up in the
    // yard.
    copy->SetActive(false);
    ++_physicalLeafObjectCount;
    return copy->GetComponent<PhysicalLeaf>();
}

// The next idle physics leaf (skipping any destroyed meanwhile), else a new one, else none.
PhysicalLeaf* LeafManager::TakePhysicalLeaf() {
    // The ring holds its idle objects from the head on, wrapping at the end. With 4 slots, head 3
    // and count 2, the objects sit in slots 3 and 0; taking one empties slot 3 and moves the head
    // to 0. An empty ring skips the loop, so the remainder is not taken of size 0.
    while (_physicsPoolCount > 0) {
        PhysicalLeaf* physicalLeaf = _physicsPool[_physicsPoolHead].Get();
        _physicsPool[_physicsPoolHead].Reset();
        _physicsPoolHead = (_physicsPoolHead + 1) % _physicsPool.size();
        --_physicsPoolCount;
        if (physicalLeaf) return physicalLeaf;
    }
    return CreatePhysicalLeaf();
}

void LeafManager::PoolPhysicalLeaf(PhysicalLeaf* physicalLeaf) {
    if (!physicalLeaf) return;
    // Also true for a ring without slots (0 and 0), which grows to its first one. With 3 full
    // slots and head 1, the order c, a, b is turned to a, b, c before d is added; appended without
    // the turn, d would land in the middle of the queue.
    if (_physicsPoolCount == _physicsPool.size()) {
        // Full: unroll the ring so it starts at 0, then grow at the end.
        std::rotate(_physicsPool.begin(), _physicsPool.begin() + static_cast<std::ptrdiff_t>(_physicsPoolHead),
                    _physicsPool.end());
        _physicsPoolHead = 0;
        _physicsPool.emplace_back(physicalLeaf);
    } else {
        // The first free slot follows the last object: 4 slots, head 3 and count 2 give (3 + 2) %
        // 4 = 1.
        _physicsPool[(_physicsPoolHead + _physicsPoolCount) % _physicsPool.size()] = physicalLeaf;
    }
    ++_physicsPoolCount;
}

// Leaves without a scene object, or whose object is gone, are passed over. The comparison spares
// an activation call when nothing would change.
void LeafManager::SetVisualActive(LeafEntity& leaf, bool active) {
    engine::GameObject* go = leaf.visualGO.Get();
    if (go && go->IsActiveSelf() != active) go->SetActive(active);
}

// ---- the active area -----------------------------------------------------------------------

bool LeafManager::IsLeafInActiveArea(const LeafEntity* leaf) const {
    // False for a null leaf and, while no area is active, for any leaf. Waking, drawing and
    // collecting from the ground ask this, so without an active area the yard is still and empty
    // to the player.
    return leaf && _hasActiveLeafArea && leaf->leafArea == _activeLeafArea;
}

bool LeafManager::ShouldShowLeafVisual(const LeafEntity* leaf) const {
    // Scene objects show leaves only while instanced drawing is off. The physical state is not
    // looked at here, so a caller that may meet a physical leaf has to check it first, as
    // RefreshActiveAreaVisibilityAndCaches does.
    return leaf && !leaf->isCollected && !renderDormantLeaves && IsLeafInActiveArea(leaf);
}

int LeafManager::GetLeafSaveId(const LeafEntity* leaf, int fallbackIndex) {
    // The fallback serves records without a runtime index; for leaves built by BuildRuntimeLeaves
    // both numbers are the same.
    return leaf && leaf->runtimeIndex >= 0 ? leaf->runtimeIndex : fallbackIndex;
}

// Asks the player state directly, for the moments when no event may have come yet. When there is
// no player or no active area, the old area value stays behind but _hasActiveLeafArea makes it
// count for nothing.
void LeafManager::RefreshActiveLeafAreaFromPlayerManager() {
    LeafArea area = LeafArea::MenLang;
    PlayerManager* player = PlayerManager::Instance();
    if (player && player->TryGetActiveLeafArea(area)) {
        _activeLeafArea = area;
        _hasActiveLeafArea = true;
    } else {
        _hasActiveLeafArea = false;
    }
    RefreshActiveAreaVisibilityAndCaches();
}

void LeafManager::OnActiveLeafAreaChanged(LeafArea area, bool hasActiveArea, int, int) {
    if (hasActiveArea) {
        _activeLeafArea = area;
        _hasActiveLeafArea = true;
    } else {
        _hasActiveLeafArea = false;
    }
    RefreshActiveAreaVisibilityAndCaches();
}

// Brings leaves into line with the active area that was just set. Physical leaves of other areas
// go back to rest, scene objects are shown or hidden, and raked leaves of other areas drop out of
// the stroke. The area must be stored before this is called.
void LeafManager::RefreshActiveAreaVisibilityAndCaches() {
    // Runs from the end because Deactivate takes the leaf off this list by moving the last entry
    // into its place; that entry has been looked at already, so none is missed.
    for (std::size_t i = _activePhysicalLeaves.size(); i-- > 0;) {
        LeafEntity& leaf = _allLeaves[static_cast<std::size_t>(_activePhysicalLeaves[i])];
        if (!IsLeafInActiveArea(&leaf)) Deactivate(&leaf);
    }
    if (!renderDormantLeaves) {
        for (const std::int32_t index : _boundVisualLeafIndices) {
            LeafEntity& leaf = _allLeaves[static_cast<std::size_t>(index)];
            // A physical leaf is represented by its physics object, so its scene visual stays
            // hidden.
            if (!leaf.isPhysical) SetVisualActive(leaf, ShouldShowLeafVisual(&leaf));
        }
    }
    // Again from the end, here because an erase shifts the later entries down by one, and those
    // have been handled.
    for (std::size_t i = _directionalMovingLeaves.size(); i-- > 0;) {
        LeafEntity& leaf = _allLeaves[static_cast<std::size_t>(_directionalMovingLeaves[i])];
        if (IsLeafInActiveArea(&leaf)) continue;
        leaf.isDirectionalMoving = false;
        _directionalMovingLeaves.erase(_directionalMovingLeaves.begin() + static_cast<std::ptrdiff_t>(i));
    }
    // Cell matrices hold only leaves of the active area, so a change of area makes the matrices of
    // old and new cells wrong at once. Cells out of view just stay flagged until they are seen.
    if (IsLeafGridEnabled()) _leafGridRuntime->MarkAllDirty();
    MarkLeafGridCachesDirty();
}

// Without leaves it returns early, so an empty yard does not overwrite known totals with nothing.
// Areas without leaves are not reported at all. The totals are set without saving one by one.
void LeafManager::SyncRuntimeAreaTotalsToPlayerManager() {
    PlayerManager* player = PlayerManager::Instance();
    if (_allLeaves.empty() || !player) return;
    for (const AreaState& state : _areaStates) {
        player->SetAreaTotalCountExact(state.area, static_cast<int>(state.leafIndices.size()), PlayerManager::Save::No);
    }
    // Lets the player state grant rewards missed earlier, then recompute and announce the
    // active area, which reaches OnActiveLeafAreaChanged above.
    player->OnLeafWorldAreaTotalsSynchronized();
}

// Flags the merged results only. The matrices inside the cells have their own flags, so after this
// call unchanged cells are merged again but not recalculated; use MarkAllDirty on the grid when
// the cells themselves are stale.
void LeafManager::MarkLeafGridCachesDirty() {
    _visibleCellsDirty = true;
    _dormantRenderBatchDirty = true;
    _outOfGridRenderBatchDirty = true;
    _activationCandidatesDirty = true;
}

// ---- grid glue -----------------------------------------------------------------------------

void LeafManager::InitializeLeafGridRuntime() {
    // An existing grid is dropped first, so turning the grid off or baking an invalid one leaves
    // none behind. The new one keeps a pointer to the grid data, which therefore has to stay in
    // place while it is in use.
    _leafGridRuntime.reset();
    const LeafGridData& data = GridData();
    if (!gridSettings.enabled || !data.IsValid()) return;
    _leafGridRuntime = std::make_unique<LeafGridRuntime>();
    _leafGridRuntime->Initialize(&data, _allLeaves, static_cast<int>(leafTypes.size()));
    MarkLeafGridCachesDirty();
}

bool LeafManager::IsLeafGridEnabled() const {
    // Asked at each use rather than once, because the setting can be switched off while the grid
    // object still exists.
    return gridSettings.enabled && _leafGridRuntime && _leafGridRuntime->IsValid();
}

// The way to change a leaf's logical pose once the grid runs: writing position directly would
// leave the leaf filed in its old cell and its area unsaved. The render pose is not touched here,
// so a caller that wants the leaf drawn at the new place sets that as well.
void LeafManager::SetLeafPose(LeafEntity* leaf, int leafIndex, const engine::Vector3& newPosition,
                              const engine::Quaternion& newRotation) {
    if (!leaf) return;
    if (!IsFinitePose(newPosition, newRotation)) {
        // A pose a save could not hold (a physics or raking fault): the leaf keeps its last one.
        engine::Log::Warning("Leaf " + std::to_string(leafIndex >= 0 ? leafIndex : leaf->runtimeIndex) +
                             " was given a pose that is not finite; it keeps its last pose");
        return;
    }
    // Taken before the overwrite, since the grid falls back on it to find the old cell when the
    // leaf has no cell index.
    const engine::Vector3 oldPosition = leaf->position;
    leaf->position = newPosition;
    leaf->rotation = newRotation;
    MarkLeafSaveDirty(leaf);
    UpdateLeafGridMembership(leaf, leafIndex, oldPosition, newPosition);
}

// Refiles the leaf and flags what was merged from the cells. The visible cells stay valid, as they
// depend on the camera and not on the leaves. A negative leafIndex is replaced by the leaf's own.
void LeafManager::UpdateLeafGridMembership(LeafEntity* leaf, int leafIndex, const engine::Vector3& oldPosition,
                                           const engine::Vector3& newPosition) {
    if (!IsLeafGridEnabled() || !leaf) return;
    const int index = leafIndex >= 0 ? leafIndex : leaf->runtimeIndex;
    if (index < 0) return;
    _leafGridRuntime->MoveLeaf(index, leaf, oldPosition, newPosition);
    _dormantRenderBatchDirty = true;
    _outOfGridRenderBatchDirty = true;
    _activationCandidatesDirty = true;
}

// For changes that leave the leaf where it is, such as being collected or woken. The out-of-grid
// flag is set every time because a leaf outside the grid has cell index -1, which MarkCellDirty
// ignores; without that flag it would stay in its old batch.
void LeafManager::MarkLeafRenderDirty(const LeafEntity* leaf) {
    if (!IsLeafGridEnabled()) return;
    if (leaf) _leafGridRuntime->MarkCellDirty(leaf->gridCellIndex);
    _dormantRenderBatchDirty = true;
    _outOfGridRenderBatchDirty = true;
    _activationCandidatesDirty = true;
}

// Gives candidates, not matches: whole cells with a grid and the entire yard without one, so the
// caller tests each leaf against the box. Pass an empty list, because the grid path clears it
// while the other path appends to it.
void LeafManager::QueryLeafIndices(const engine::Bounds& bounds, std::vector<std::int32_t>& leafIndices) const {
    if (IsLeafGridEnabled()) {
        _leafGridRuntime->QueryLeaves(bounds, leafIndices, false);
        return;
    }
    leafIndices.reserve(leafIndices.size() + _allLeaves.size());
    for (std::size_t i = 0; i < _allLeaves.size(); ++i) leafIndices.push_back(static_cast<std::int32_t>(i));
}

// ---- collecting ----------------------------------------------------------------------------

bool LeafManager::TryCompleteCollectLeaf(LeafEntity* leaf, PhysicalLeaf* physicalLeaf) {
    // Succeeds once per leaf, so a caller can count on the true result to credit a leaf a single
    // time. The physics object goes back before the visual is hidden, and the area is marked so
    // that the next save records it.
    if (!leaf || leaf->isCollected) return false;
    leaf->isCollected = true;
    leaf->isDirectionalMoving = false;
    MarkLeafRenderDirty(leaf);
    ReturnPhysicalLeafToPool(leaf, physicalLeaf);
    SetVisualActive(*leaf, false);
    MarkLeafSaveDirty(leaf);
    return true;
}

void LeafManager::CompleteCollectLeaf(LeafEntity* leaf, PhysicalLeaf* physicalLeaf) {
    if (TryCompleteCollectLeaf(leaf, physicalLeaf)) return;
    // Collected while it flew (the area-clearing shortcut): the flight still ends here, and
    // its object goes back to the pool.
    if (leaf && leaf->isPhysical && physicalLeaf && leaf->physicalLeaf.Get() == physicalLeaf) {
        ReturnPhysicalLeafToPool(leaf, physicalLeaf);
    }
}

// Hands the leaf over to its flight. It stays physical, so nothing else can wake it, but leaves
// the synced list, where UpdateActivePhysicalLeaves would pull the object back to the ground each
// frame. The area is marked because the leaf is now saved as collected; a second call changes
// nothing more.
void LeafManager::StopSyncPhysicalLeafForCollect(LeafEntity* leaf) {
    if (!leaf) return;
    RemoveActivePhysicalLeaf(leaf->runtimeIndex);
    leaf->activeDesireTimer = 0;
    leaf->sleepDesireTimer = 0;
    if (leaf->isPhysical && !leaf->isCollecting) {
        leaf->isCollecting = true;
        MarkLeafSaveDirty(leaf);
    }
}

// Unlike the waking tests, this one uses the whole box including its height, and the logical
// position rather than the one drawn. A leaf in the middle of a rake stroke is refused.
bool LeafManager::CanCollectDormantLeaf(const LeafEntity* leaf, const engine::Bounds& bounds) const {
    return leaf && !leaf->isCollected && !leaf->isPhysical && !leaf->isDirectionalMoving && IsLeafInActiveArea(leaf) &&
           bounds.Contains(leaf->position);
}

// Each leaf found is made physical first, because only a physics object can fly, and is then sent
// to the target. Returns the number of flights started, at most maxLeafCount; leaves that could
// not be woken or sent do not count. Activate is called directly here, without the wait for
// activateDelay.
int LeafManager::CollectDormantLeavesInBounds(const engine::Bounds& bounds, const engine::Vector3& targetPosition,
                                              float moveDuration, engine::Ease moveEase, int maxLeafCount,
                                              std::function<void(LeafArea, bool)> onLeafCollected) {
    if (maxLeafCount <= 0 || _allLeaves.empty()) return 0;
    _inletCollectCandidateLeafIndices.clear();
    QueryLeafIndices(bounds, _inletCollectCandidateLeafIndices);
    int started = 0;
    // A flight can end after this manager is gone, so the callback holds a Ref that then yields
    // null, and it finds the leaf by index instead of by pointer.
    const engine::Ref<LeafManager> self(this);
    for (const std::int32_t index : _inletCollectCandidateLeafIndices) {
        if (started >= maxLeafCount) break;
        if (index < 0 || static_cast<std::size_t>(index) >= _allLeaves.size()) continue;
        LeafEntity* leaf = &_allLeaves[static_cast<std::size_t>(index)];
        if (!CanCollectDormantLeaf(leaf, bounds)) continue;
        Activate(leaf);
        // Activate may have left the leaf at rest, for lack of a template or a valid leaf type; it
        // is then skipped and stays on the ground.
        PhysicalLeaf* physicalLeaf = leaf->isPhysical ? leaf->physicalLeaf.Get() : nullptr;
        if (!physicalLeaf) continue;
        const LeafArea area = leaf->leafArea;
        const bool flying = physicalLeaf->TryCollectToTarget(
            targetPosition, moveDuration, moveEase, [self, index, area, onLeafCollected](PhysicalLeaf& arrived) {
                LeafManager* manager = self.Get();
                if (!manager) return;
                LeafEntity* record = &manager->_allLeaves[static_cast<std::size_t>(index)];
                const bool completed = manager->TryCompleteCollectLeaf(record, &arrived);
                // Collected meanwhile by other means: the flight still hands its object back.
                if (!completed) manager->CompleteCollectLeaf(record, &arrived);
                // The callback learns whether this arrival collected the leaf. False means it was
                // counted before, so it must not be credited twice.
                if (onLeafCollected) onLeafCollected(area, completed);
            });
        if (flying) {
            ++started;
        } else {
            // The flight did not start, so the leaf goes back to rest; left physical, it would
            // stand awake without the player's polygon having asked for it.
            Deactivate(leaf);
        }
    }
    _inletCollectCandidateLeafIndices.clear();
    return started;
}

// Returns how many leaves were newly collected; those collected before are skipped, so a second
// call gives 0. An area without leaves gives 0 too, yet the caches are refreshed all the same.
// Player totals are not changed here.
int LeafManager::DebugCollectAllLeavesInArea(LeafArea area) {
    AreaState* state = FindAreaState(area);
    int count = 0;
    if (state) {
        for (const std::int32_t index : state->leafIndices) {
            LeafEntity& leaf = _allLeaves[static_cast<std::size_t>(index)];
            if (leaf.isCollected) continue;
            leaf.isCollected = true;
            leaf.isDirectionalMoving = false;
            leaf.activeDesireTimer = 0;
            leaf.sleepDesireTimer = 0;
            // A leaf in a collect flight keeps its object until it arrives (its flight ends
            // in CompleteCollectLeaf); pooled now it could be woken for another leaf mid-air.
            if (!leaf.isCollecting) ReturnPhysicalLeafToPool(&leaf);
            MarkLeafRenderDirty(&leaf);
            SetVisualActive(leaf, false);
            ++count;
        }
        // The list belongs to a single area, so one mark after the loop does for all its leaves.
        if (count > 0) state->saveDirty = true;
    }
    if (IsLeafGridEnabled()) _leafGridRuntime->MarkAllDirty();
    MarkLeafGridCachesDirty();
    RefreshActiveAreaVisibilityAndCaches();
    return count;
}

// ---- hooks of physical activation ------------------------------------------------------------

bool LeafManager::ShouldUseGridActivationUpdate() const {
    // With any of these missing, OnUpdate takes the path that only looks after leaves that are
    // already awake.
    return !_allLeaves.empty() && gridSettings.enabled && gridSettings.useGridForPhysicalActivation &&
           _leafGridRuntime && _leafGridRuntime->IsValid();
}

// Starts a new frame stamp, handles the awake leaves and then the candidates. A leaf put to sleep
// in the first step can therefore be looked at as a candidate in the second, whereas a leaf woken
// in the second step is first synced in the next frame.
void LeafManager::UpdateLeafActivationWithGrid(float dt) {
    // First run, or the yard has another size. Stamp 0 means not visited: the counter is raised
    // before use, so the first frame already carries stamp 1 and no leaf passes for visited.
    if (_activationCandidateFrameStamps.size() != _allLeaves.size()) {
        _activationCandidateFrameStamps.assign(_allLeaves.size(), 0);
        _activationCandidateFrameStamp = 0;
        _previousActivationCandidateLeafIndices.clear();
    }
    // The counter can reach 2147483646, one below the largest 32-bit value, and the next call
    // restarts it. The stored stamps have to be zeroed with it, or an old one could match a later
    // frame by chance.
    if (_activationCandidateFrameStamp > MaxActivationFrameStamp) {
        std::fill(_activationCandidateFrameStamps.begin(), _activationCandidateFrameStamps.end(), 0);
        _activationCandidateFrameStamp = 0;
    }
    ++_activationCandidateFrameStamp;
    UpdateActivePhysicalLeaves(dt);
    UpdateDormantActivationCandidates(dt);
}

void LeafManager::UpdateActivePhysicalLeaves(float dt) {
    // From the end: a leaf put to sleep leaves the list by a swap with the last entry, which
    // has been handled already.
    for (std::size_t i = _activePhysicalLeaves.size(); i-- > 0;) {
        // Putting a leaf to sleep shortens the list during the loop, so the position is checked
        // against the present size.
        if (i >= _activePhysicalLeaves.size()) continue;
        const std::int32_t index = _activePhysicalLeaves[i];
        if (index < 0 || static_cast<std::size_t>(index) >= _allLeaves.size()) continue;
        LeafEntity& leaf = _allLeaves[static_cast<std::size_t>(index)];
        if (leaf.isCollected || !leaf.isPhysical) continue;
        leaf.activeDesireTimer = 0;
        if (PhysicalLeaf* physicalLeaf = leaf.physicalLeaf.Get()) {
            engine::Transform& t = physicalLeaf->GetTransform();
            // The object follows the record and not the other way round: whatever else moves the
            // transform is overwritten here in the next frame, so a lasting move has to go through
            // the leaf's logical pose.
            t.SetPositionAndRotation(GetPhysicalLeafPosition(leaf), leaf.rotation);
            t.SetLocalScale(engine::Vector3(leaf.scale * physicalLeaf->PulseScale()));
        }
        if (ShouldActivate(&leaf)) {
            leaf.sleepDesireTimer = 0;
        } else {
            // Time outside adds up, and one frame back inside sets it to zero. With sleepDelay 0.3
            // and frames of 0.125, the sums are 0.125, 0.25 and 0.375, so the leaf sleeps in the
            // third frame.
            leaf.sleepDesireTimer += dt;
            if (leaf.sleepDesireTimer > sleepDelay) Deactivate(&leaf);
        }
    }
}

// Adds up how long each candidate has lain under the player's polygon and wakes those past
// activateDelay. The stamp records which leaves were visited, so that leaves dropped from the list
// can have their time taken back at the end.
void LeafManager::UpdateDormantActivationCandidates(float dt) {
    if (!enablePhysicalLeafActivation || !playerActivateArea) {
        // Switched off or without a polygon: gathered waiting time is wiped before the lists that
        // name those leaves are emptied. The dirty flag makes the first frame after switching on
        // look the candidates up anew.
        ResetUnhandledPreviousCandidates();
        _activationCandidateLeafIndices.clear();
        _previousActivationCandidateLeafIndices.clear();
        _outOfGridActivationCandidateLeafIndices.clear();
        _activationCandidatesDirty = true;
        return;
    }
    const bool refreshed = RefreshActivationCandidatesIfNeeded();
    const std::int32_t stamp = _activationCandidateFrameStamp;
    // A level polygon holds no point beyond its box seen from above, so most candidates of a
    // thick yard are told apart by the box, without the polygon test.
    const bool levelArea = glm::dot(playerActivateArea->GetTransform().Up(), engine::math::Up) > 0.99999f;
    // The small margin keeps rounding from ruling out a leaf on the polygon's very edge, which the
    // exact test would accept.
    const engine::Bounds areaBox = PadHorizontally(playerActivateArea->GetWorldBounds(), 0.001f);
    // Activate marks the candidates dirty but does not touch this list until the next frame.
    // The candidates lie all over the leaf array, so the loop waits on memory for each one;
    // asking for the leaves a few places ahead lets those waits overlap.
    const std::span<const std::int32_t> candidates = _activationCandidateLeafIndices;
    for (std::size_t k = 0; k < candidates.size(); ++k) {
        if (k + ActivationPrefetchDistance < candidates.size()) {
            const auto ahead = static_cast<std::size_t>(candidates[k + ActivationPrefetchDistance]);
            if (ahead < _allLeaves.size()) {
                // A record is 184 bytes, longer than the usual 64-byte cache line, so the fields
                // the loop reads are requested one by one. A prefetch is only a hint and changes
                // no result; the range check above keeps the addresses within the arrays.
                __builtin_prefetch(&_allLeaves[ahead].position);
                __builtin_prefetch(&_allLeaves[ahead].isCollected);
                __builtin_prefetch(&_activationCandidateFrameStamps[ahead]);
            }
        }
        const std::int32_t index = candidates[k];
        if (index < 0 || static_cast<std::size_t>(index) >= _allLeaves.size()) continue;
        std::int32_t& leafStamp = _activationCandidateFrameStamps[static_cast<std::size_t>(index)];
        if (leafStamp == stamp) continue;  // listed twice (an out-of-grid leaf raked into the grid)
        // Stamped before the checks below, so a collected leaf or one of another area also counts
        // as visited and is not reset again later.
        leafStamp = stamp;
        LeafEntity& leaf = _allLeaves[static_cast<std::size_t>(index)];
        if (leaf.isCollected || leaf.isPhysical || !IsLeafInActiveArea(&leaf)) continue;
        leaf.sleepDesireTimer = 0;
        // The cheap box test stands first and the polygon test runs only for what it lets through.
        // A tilted polygon skips the box, since its box seen from above is no reliable limit. A
        // leaf outside loses its gathered time at once.
        if ((levelArea && !ContainsHorizontally(areaBox, leaf.position)) || !ShouldActivate(&leaf)) {
            leaf.activeDesireTimer = 0;
            continue;
        }
        leaf.activeDesireTimer += dt;
        // Strictly greater: with activateDelay 0 a leaf wakes in its first frame under the
        // polygon, as long as that frame has taken any time at all.
        if (leaf.activeDesireTimer > activateDelay) {
            if (maxAwakePhysicalLeaves > 0) {
                // The gathered time is not reset here, so a leaf that finds no room under the cap
                // is still ready in the next frame.
                _readyToWakeLeafIndices.push_back(index);  // woken below, within the cap
                continue;
            }
            Activate(&leaf);
            leaf.activeDesireTimer = 0;
        }
    }
    WakeReadyLeavesWithinCap();
    // The previous list changes only along with the candidates. The reset must come before the
    // copy: afterwards the previous list would name the new candidates, and those that dropped out
    // could no longer be found.
    if (refreshed) {
        ResetUnhandledPreviousCandidates();
        _previousActivationCandidateLeafIndices.assign(_activationCandidateLeafIndices.begin(),
                                                        _activationCandidateLeafIndices.end());
    }
}

// Leaves that were candidates before and were not visited in this frame lose what they had
// gathered towards waking, so a leaf that drops out and comes back starts from zero.
void LeafManager::ResetUnhandledPreviousCandidates() {
    const std::int32_t stamp = _activationCandidateFrameStamp;
    // Stamps that do not match the yard's size say nothing, so in that case the listed leaves are
    // reset without asking them.
    const bool stamped = _activationCandidateFrameStamps.size() == _allLeaves.size();
    for (const std::int32_t index : _previousActivationCandidateLeafIndices) {
        if (index < 0 || static_cast<std::size_t>(index) >= _allLeaves.size()) continue;
        if (stamped && _activationCandidateFrameStamps[static_cast<std::size_t>(index)] == stamp) continue;
        LeafEntity& leaf = _allLeaves[static_cast<std::size_t>(index)];
        // A physical leaf needs its sleepDesireTimer, which counts towards going back to rest, so
        // it is left alone.
        if (leaf.isCollected || leaf.isPhysical) continue;
        leaf.activeDesireTimer = 0;
        leaf.sleepDesireTimer = 0;
    }
}

// Returns true only if the candidate list was rebuilt. The list is kept while each of the
// conditions holds; the first that fails leads to a new lookup.
bool LeafManager::RefreshActivationCandidatesIfNeeded() {
    const LeafSpawnArea* area = playerActivateArea.Get();
    if (!area || !IsLeafGridEnabled()) return false;
    const engine::Bounds box = area->GetWorldBounds();
    const engine::Transform& t = area->GetTransform();
    const engine::Vector3 position = t.Position();
    const engine::Quaternion rotation = t.Rotation();
    const double now = engine::Time::GameTime();
    const float boundsThreshold = std::max(gridSettings.activationBoundsChangeThreshold, 0.0f);
    bool keep = !_activationCandidatesDirty && gridSettings.cacheActivationCandidates;
    // Measured from the last lookup and not from the last frame, so slow movement adds up: with a
    // threshold of 0.1 and steps of 0.04, the third step reaches 0.12 and refreshes.
    keep = keep && glm::distance(position, _lastActivationAreaPosition) <= std::max(gridSettings.activationAreaMoveThreshold, 0.0f);
    keep = keep && AngleBetween(rotation, _lastActivationAreaRotation) <= std::max(gridSettings.activationAreaAngleThreshold, 0.0f);
    keep = keep && glm::distance(box.center, _lastActivationBounds.center) <= boundsThreshold &&
           glm::length(box.extents - _lastActivationBounds.extents) <= boundsThreshold;
    // Even a polygon at rest is looked up again after this interval. The minimum keeps an interval
    // of 0 or less from meaning something undefined, but with frames longer than 0.01 it does
    // refresh in each of them.
    keep = keep && now - _lastActivationCandidateRefreshTime <
                       std::max(gridSettings.activationCandidateRefreshInterval, LeafGridSettings::MinimumInterval);
    if (keep) return false;

    _lastActivationBounds = box;
    const engine::Bounds padded = PadHorizontally(box, std::max(gridSettings.activationCandidateBoundsPadding, 0.0f));
    // QueryLeaves clears the list first, so it has to run before the out-of-grid leaves are added
    // below.
    _leafGridRuntime->QueryLeaves(padded, _activationCandidateLeafIndices, false);
    if (gridSettings.includeOutOfGridInActivation) {
        const double scanInterval = std::max(gridSettings.outOfGridActivationScanInterval, LeafGridSettings::MinimumInterval);
        // Leaves outside the grid have no cells to narrow them down, so the whole list is walked,
        // and less often. With the default settings candidates are renewed after 0.08 and this
        // scan after 0.25; in between, the last result is added again.
        if (now - _lastOutOfGridActivationScanTime >= scanInterval) {
            // The polygon's box has no height of its own (a level polygon's is flat), so the
            // leaves are tested on x and z only, as the grid query tests its cells.
            _outOfGridActivationCandidateLeafIndices.clear();
            for (const std::int32_t index : _leafGridRuntime->OutOfGridLeafIndices()) {
                if (index < 0 || static_cast<std::size_t>(index) >= _allLeaves.size()) continue;
                const LeafEntity& leaf = _allLeaves[static_cast<std::size_t>(index)];
                if (IsLeafInActiveArea(&leaf) && ContainsHorizontally(padded, leaf.position)) {
                    _outOfGridActivationCandidateLeafIndices.push_back(index);
                }
            }
            _lastOutOfGridActivationScanTime = now;
        }
        _activationCandidateLeafIndices.insert(_activationCandidateLeafIndices.end(),
                                               _outOfGridActivationCandidateLeafIndices.begin(),
                                               _outOfGridActivationCandidateLeafIndices.end());
    } else {
        _outOfGridActivationCandidateLeafIndices.clear();
    }
    _lastActivationAreaPosition = position;
    _lastActivationAreaRotation = rotation;
    _lastActivationCandidateRefreshTime = now;
    _activationCandidatesDirty = false;
    ++_activationCandidateRefreshes;
    return true;
}

// Runs in each frame without grid waking. Stamps and counter go back to 0 together: a restarted
// counter next to old stamps would make leaves look visited when they were not.
void LeafManager::ClearGridActivationCaches() {
    _activationCandidateLeafIndices.clear();
    _previousActivationCandidateLeafIndices.clear();
    _outOfGridActivationCandidateLeafIndices.clear();
    std::fill(_activationCandidateFrameStamps.begin(), _activationCandidateFrameStamps.end(), 0);
    _activationCandidateFrameStamp = 0;
}

// Used both for waking and for staying awake. The two delays, and not two different regions, keep
// a leaf on the edge from switching back and forth.
bool LeafManager::ShouldActivate(const LeafEntity* leaf) const {
    const LeafSpawnArea* area = playerActivateArea.Get();
    return enablePhysicalLeafActivation && area && IsLeafInActiveArea(leaf) && area->ContainsWorldPoint(leaf->position);
}

// Lifts the object above the ground by the base offset plus a share of the random one. The share
// lies between 0 and 1 and depends only on x and z, so an unmoved leaf gets the same height each
// frame instead of trembling, while neighbours differ. At x = 0, z = 0 the share is 0 and only the
// base offset remains.
engine::Vector3 LeafManager::GetPhysicalLeafPosition(const LeafEntity& leaf) const {
    const float share = std::abs(std::sin(12.9898f * leaf.position.x + 78.233f * leaf.position.z));
    return leaf.position + engine::Vector3(0, physicalLeafBaseOffset + share * physicalLeafRandomOffset, 0);
}

// A pooled object may have stood for a leaf of another type before, so mesh and materials are set
// anew at each waking.
void LeafManager::ApplyLeafPrefab(PhysicalLeaf& target, const LeafTypeInfo& info) {
    const engine::Mesh* mesh = nullptr;
    const std::vector<engine::AssetRef<engine::Material>>* materials = nullptr;
    if (!info.TryGetRenderInfo(mesh, materials)) return;
    if (engine::MeshRenderer* renderer = target.meshRenderer.Get()) {
        renderer->mesh = info.mesh;
        renderer->materials = *materials;
    }
}

// Turns a resting leaf physical, in this order: checks, taking an object, hiding the resting leaf,
// then posing and linking the object. Nothing happens for a leaf that is already physical or
// outside the active area, so repeated calls are harmless; callers check isPhysical to learn
// whether it worked.
void LeafManager::Activate(LeafEntity* leaf) {
    if (!leaf || leaf->isPhysical || !IsLeafInActiveArea(leaf)) return;
    // Checked before anything is taken or hidden: a leaf that cannot be made physical stays
    // dormant and drawn, and the pool keeps every object.
    if (leaf->leafType < 0 || static_cast<std::size_t>(leaf->leafType) >= leafTypes.size()) {
        if (!_reportedBadLeafType) {
            engine::Log::Warning("LeafManager: leaf " + std::to_string(leaf->runtimeIndex) + " has leaf type " +
                                 std::to_string(leaf->leafType) + ", which is not one of the " +
                                 std::to_string(leafTypes.size()) + " leaf types; such leaves stay dormant");
            _reportedBadLeafType = true;
        }
        return;
    }
    PhysicalLeaf* physicalLeaf = TakePhysicalLeaf();
    if (!physicalLeaf) return;

    // A leaf caught in a rake stroke is drawn away from its logical pose; the two are made equal
    // so that it lies in the right place when it rests again.
    leaf->renderPosition = leaf->position;
    leaf->renderRotation = leaf->rotation;
    leaf->isDirectionalMoving = false;  // caught mid-stroke: it stops at its target pose
    // Only flags the cell. Its matrices are rebuilt at drawing time, when isPhysical below is
    // already set, and so come out without this leaf.
    MarkLeafRenderDirty(leaf);
    SetVisualActive(*leaf, false);

    ApplyLeafPrefab(*physicalLeaf, leafTypes[static_cast<std::size_t>(leaf->leafType)]);
    physicalLeaf->owner = this;
    // The way back from the object to its record is the index, the same number that the lists and
    // the saves use.
    physicalLeaf->linkedLeafIndex = leaf->runtimeIndex;
    engine::GameObject& object = physicalLeaf->GetGameObject();
    object.GetTransform().SetPositionAndRotation(GetPhysicalLeafPosition(*leaf), leaf->rotation);
    object.GetTransform().SetLocalScale(engine::Vector3(leaf->scale * physicalLeaf->PulseScale()));
    leaf->physicalLeaf = physicalLeaf;
    leaf->physicalGO = &object;
    leaf->isPhysical = true;
    leaf->isCollecting = false;
    leaf->sleepDesireTimer = 0;
    // From here on UpdateActivePhysicalLeaves poses the object, until the leaf sleeps, is
    // collected or starts a collect flight.
    _activePhysicalLeaves.push_back(leaf->runtimeIndex);
    // Switched on last, so that anything running on activation finds the object posed, dressed and
    // linked, and it does not flash up where it stood before.
    object.SetActive(true);
}

// Back to rest at the logical pose, so where the leaf was pushed to is kept. The cell is flagged
// so that the batches draw it again; a scene object, if there is one, gets the same pose and scale
// and is shown only when instanced drawing is off.
void LeafManager::Deactivate(LeafEntity* leaf) {
    if (!leaf || !leaf->isPhysical) return;
    ReturnPhysicalLeafToPool(leaf);
    leaf->isDirectionalMoving = false;
    leaf->renderPosition = leaf->position;
    leaf->renderRotation = leaf->rotation;
    leaf->sleepDesireTimer = 0;
    MarkLeafRenderDirty(leaf);
    if (engine::GameObject* go = leaf->visualGO.Get()) {
        go->GetTransform().SetPositionAndRotation(leaf->renderPosition, leaf->rotation);
        go->GetTransform().SetLocalScale(engine::Vector3(leaf->scale));
        SetVisualActive(*leaf, ShouldShowLeafVisual(leaf));
    }
}

// Ends the physical state for sleeping, collecting and finished flights alike. The check of
// isPhysical makes a second call do nothing, which matters because an object pooled twice could be
// given to two leaves. An object passed in is preferred over the one the leaf refers to.
void LeafManager::ReturnPhysicalLeafToPool(LeafEntity* leaf, PhysicalLeaf* physicalLeaf) {
    if (!leaf || !leaf->isPhysical) return;
    PhysicalLeaf* returned = physicalLeaf ? physicalLeaf : leaf->physicalLeaf.Get();
    if (returned) {
        returned->ReturnToPool();
        PoolPhysicalLeaf(returned);
    }
    // An object destroyed meanwhile is simply forgotten; the leaf is dormant either way.
    leaf->isPhysical = false;
    leaf->isCollecting = false;
    leaf->physicalLeaf.Reset();
    leaf->physicalGO.Reset();
    RemoveActivePhysicalLeaf(leaf->runtimeIndex);
}

// Fills the gap with the last entry instead of shifting: taking 4 out of 4, 7, 9 leaves 9, 7. The
// order is lost, so code that removes while looping has to run from the end. A leaf that is not
// listed, as during a collect flight, is no error.
void LeafManager::RemoveActivePhysicalLeaf(std::int32_t index) {
    const auto found = std::find(_activePhysicalLeaves.begin(), _activePhysicalLeaves.end(), index);
    if (found == _activePhysicalLeaves.end()) return;
    *found = _activePhysicalLeaves.back();
    _activePhysicalLeaves.pop_back();
}

// ---- drawing -------------------------------------------------------------------------------

void LeafManager::ClearBatches(RenderBatches& batches) {
    for (auto& list : batches) list.clear();
}

// Draws the resting leaves of the visible cells, then the raked ones, then those outside the grid.
// Without a valid grid or a camera nothing is drawn, raked leaves included.
void LeafManager::RenderDormantLeaves() {
    if (!gridSettings.enabled || !_leafGridRuntime || !_leafGridRuntime->IsValid() || !_renderCamera) return;
    // Must come before the test for dirty cells, which looks through the list of visible cells
    // that this call may replace.
    const bool refreshed = RefreshVisibleCellsIfNeeded(_renderCamera.Get());
    // A refresh that found the same cells leaves the merged batches as they were.
    if ((refreshed && _visibleCellsChanged) || !gridSettings.cacheDormantRenderBatches || HasDirtyVisibleCell()) {
        _dormantRenderBatchDirty = true;
    }
    // The cached way merges only when flagged and otherwise draws last frame's batches again. The
    // other way merges in each frame; both recalculate a cell's matrices only if that cell is
    // dirty.
    if (gridSettings.cacheDormantRenderBatches) {
        if (_dormantRenderBatchDirty) RebuildCachedDormantRenderBatches();
        DrawRenderBatches(_cachedDormantRenderBatches);
        DrawCellsInPlace();
        DrawSimpleBatches();
    } else {
        ClearBatches(_renderBatches);
        ClearBatches(_simpleRenderBatches);
        auto& cells = _leafGridRuntime->Cells();
        for (const std::int32_t index : _leafGridRuntime->VisibleCellIndices()) {
            if (index < 0 || static_cast<std::size_t>(index) >= cells.size()) continue;
            if (cells[static_cast<std::size_t>(index)].dirty) {
                _leafGridRuntime->RebuildCellRenderCache(index, _allLeaves, static_cast<int>(leafTypes.size()),
                                                         _hasActiveLeafArea, _activeLeafArea);
                ++_renderCounters.cellCacheRebuilds;
            }
            // With -1 even long lists are copied into the batches, because this path has no later
            // step that draws cells in place.
            AppendCellAtDetail(index, _renderBatches, -1);
        }
        // Has to be drawn now, since the raked leaves and the uncached out-of-grid leaves clear
        // _renderBatches and fill it for themselves.
        DrawRenderBatches(_renderBatches);
        DrawSimpleBatches();
    }
    RenderDirectionalMovingLeaves();
    RenderOutOfGridLeaves();
}

// Returns true if the visible cells were collected anew, which does not mean that they differ;
// _visibleCellsChanged tells that. Movement is compared with the pose at the last refresh, so
// small steps add up to the threshold.
bool LeafManager::RefreshVisibleCellsIfNeeded(engine::Camera* camera) {
    if (!camera) return false;
    const engine::Transform& t = camera->GetTransform();
    const engine::Vector3 position = t.Position();
    const engine::Quaternion rotation = t.Rotation();
    const double now = engine::Time::GameTime();
    const float aspect = camera->Aspect();
    bool keep = !_visibleCellsDirty && gridSettings.cacheVisibleCells && _lastVisibleCamera.Get() == camera;
    keep = keep && glm::distance(position, _lastVisibleCameraPosition) <= std::max(gridSettings.visibleCameraMoveThreshold, 0.0f);
    keep = keep && AngleBetween(rotation, _lastVisibleCameraRotation) <= std::max(gridSettings.visibleCameraAngleThreshold, 0.0f);
    // Zooming or resizing the picture changes what the camera sees without moving it, so these
    // values are compared as well.
    keep = keep && std::abs(camera->fieldOfView - _lastVisibleCameraFov) <= CameraParameterTolerance &&
           std::abs(camera->orthographicSize - _lastVisibleCameraOrthographicSize) <= CameraParameterTolerance &&
           std::abs(aspect - _lastVisibleCameraAspect) <= CameraParameterTolerance &&
           std::abs(camera->nearClipPlane - _lastVisibleCameraNear) <= CameraParameterTolerance &&
           std::abs(camera->farClipPlane - _lastVisibleCameraFar) <= CameraParameterTolerance;
    const double interval = std::max(gridSettings.visibleCellRefreshInterval, LeafGridSettings::MinimumInterval);
    keep = keep && now - _lastVisibleCellRefreshTime < interval;
    if (keep) return false;

    // Copied before CollectVisibleCells overwrites the list, since the comparison below needs
    // both.
    _previousVisibleCellIndices = _leafGridRuntime->VisibleCellIndices();
    _leafGridRuntime->CollectVisibleCells(camera, gridSettings.frustumBoundsPadding);
    _visibleCellsChanged = VisibleDrawingChanged() || DetailLevelsChanged(position);
    _lastVisibleCamera = camera;
    _lastVisibleCameraPosition = position;
    _lastVisibleCameraRotation = rotation;
    _lastVisibleCameraFov = camera->fieldOfView;
    _lastVisibleCameraOrthographicSize = camera->orthographicSize;
    _lastVisibleCameraAspect = aspect;
    _lastVisibleCameraNear = camera->nearClipPlane;
    _lastVisibleCameraFar = camera->farClipPlane;
    _lastVisibleCellRefreshTime = now;
    _visibleCellsDirty = false;
    ++_renderCounters.visibleCellRefreshes;
    return true;
}

// Both lists run in cell order; only cells that come or go with something to draw (or not
// yet known, being dirty) change the merged batches. Cells of other areas, empty for the
// active one, come and go at every step of a walk without changing what is drawn.
bool LeafManager::VisibleDrawingChanged() const {
    const auto& now = _leafGridRuntime->VisibleCellIndices();
    const auto& before = _previousVisibleCellIndices;
    const auto& cells = _leafGridRuntime->Cells();
    const auto matters = [&](std::int32_t index) {
        if (index < 0 || static_cast<std::size_t>(index) >= cells.size()) return false;
        const LeafGridCellRuntime& cell = cells[static_cast<std::size_t>(index)];
        if (cell.dirty) return true;
        for (const auto& list : cell.matricesByType) {
            if (!list.empty()) return true;
        }
        return false;
    };
    // Walks both rising lists side by side. With 2, 3, 5 now and 2, 4, 5 before, the shared 2 and
    // 5 are stepped over, 3 has come and 4 has gone, and only those two are asked whether they
    // matter.
    std::size_t i = 0, j = 0;
    while (i < now.size() || j < before.size()) {
        if (j >= before.size() || (i < now.size() && now[i] < before[j])) {
            if (matters(now[i++])) return true;
        } else if (i >= now.size() || before[j] < now[i]) {
            if (matters(before[j++])) return true;
        } else {
            ++i;
            ++j;
        }
    }
    return false;
}

// Dirty cells out of view are not reported; they keep their flag and are recalculated when they
// come into view.
bool LeafManager::HasDirtyVisibleCell() const {
    if (!IsLeafGridEnabled()) return false;
    const auto& cells = _leafGridRuntime->Cells();
    for (const std::int32_t index : _leafGridRuntime->VisibleCellIndices()) {
        if (index >= 0 && static_cast<std::size_t>(index) < cells.size() && cells[static_cast<std::size_t>(index)].dirty) {
            return true;
        }
    }
    return false;
}

// Clears the three results together, the merged batches, the simple batches and the list of cells
// drawn in place, since they describe one picture between them: clearing only some would draw
// leaves twice or lose them.
void LeafManager::RebuildCachedDormantRenderBatches() {
    ClearBatches(_cachedDormantRenderBatches);
    ClearBatches(_simpleRenderBatches);
    _cellsDrawnInPlace.clear();
    auto& cells = _leafGridRuntime->Cells();
    for (const std::int32_t index : _leafGridRuntime->VisibleCellIndices()) {
        if (index < 0 || static_cast<std::size_t>(index) >= cells.size()) continue;
        if (cells[static_cast<std::size_t>(index)].dirty) {
            _leafGridRuntime->RebuildCellRenderCache(index, _allLeaves, static_cast<int>(leafTypes.size()),
                                                     _hasActiveLeafArea, _activeLeafArea);
            ++_renderCounters.cellCacheRebuilds;
        }
        // Passing the cell's index allows its long lists to be noted for drawing in place instead
        // of being copied.
        AppendCellAtDetail(index, _cachedDormantRenderBatches, index);
    }
    _dormantRenderBatchDirty = false;
    ++_renderCounters.dormantBatchRebuilds;
}

void LeafManager::AppendCellRenderCache(const LeafGridCellRuntime* cell, RenderBatches& targetBatches, int inPlaceCell) {
    if (!cell || cell->matricesByType.empty()) return;
    // A cell has at least one list even when there are no leaf types, so the smallest of the three
    // sizes is the only range valid for each of them.
    const std::size_t types = std::min({cell->matricesByType.size(), leafTypes.size(), targetBatches.size()});
    for (std::size_t k = 0; k < types; ++k) {
        const auto& list = cell->matricesByType[k];
        if (list.empty()) continue;
        // Long lists fill draw calls well by themselves, so only a note of cell and type is kept
        // and the copy is spared. Short ones are merged, because a draw call for each would cost
        // more than copying them.
        if (inPlaceCell >= 0 && list.size() >= InPlaceDrawMatrixCount) {
            _cellsDrawnInPlace.push_back(CellTypeList{inPlaceCell, static_cast<std::int32_t>(k)});
        } else {
            targetBatches[k].insert(targetBatches[k].end(), list.begin(), list.end());
        }
    }
}

// Reads the matrices from the cells at drawing time. That works because a dirty visible cell
// forces RebuildCachedDormantRenderBatches first, which renews both the matrices and the notes.
void LeafManager::DrawCellsInPlace() {
    const auto& cells = _leafGridRuntime->Cells();
    for (const CellTypeList& entry : _cellsDrawnInPlace) {
        const engine::Mesh* mesh = nullptr;
        const std::vector<engine::AssetRef<engine::Material>>* materials = nullptr;
        if (!leafTypes[static_cast<std::size_t>(entry.type)].TryGetRenderInfo(mesh, materials)) continue;
        DrawMatrices(mesh, materials,
                     cells[static_cast<std::size_t>(entry.cell)].matricesByType[static_cast<std::size_t>(entry.type)]);
    }
}

void LeafManager::DrawRenderBatches(const RenderBatches& batches) {
    const std::size_t types = std::min(batches.size(), leafTypes.size());
    for (std::size_t k = 0; k < types; ++k) {
        if (batches[k].empty()) continue;
        const engine::Mesh* mesh = nullptr;
        const std::vector<engine::AssetRef<engine::Material>>* materials = nullptr;
        // A type that gives no render information is skipped without a word, and its leaves stay
        // undrawn.
        if (leafTypes[k].TryGetRenderInfo(mesh, materials)) DrawMatrices(mesh, materials, batches[k]);
    }
}

// Rebuilt in each frame, because these leaves change their render pose as they go. The cell caches
// and the out-of-grid batches leave out leaves with isDirectionalMoving, so each is drawn here
// alone. An entry whose flag was cleared meanwhile is skipped.
void LeafManager::RenderDirectionalMovingLeaves() {
    if (_directionalMovingLeaves.empty()) return;
    ClearBatches(_renderBatches);
    const auto types = static_cast<std::int32_t>(leafTypes.size());
    for (const std::int32_t index : _directionalMovingLeaves) {
        if (index < 0 || static_cast<std::size_t>(index) >= _allLeaves.size()) continue;
        const LeafEntity& leaf = _allLeaves[static_cast<std::size_t>(index)];
        if (leaf.isCollected || leaf.isPhysical || !leaf.isDirectionalMoving || !IsLeafInActiveArea(&leaf)) continue;
        if (leaf.leafType < 0 || leaf.leafType >= types) continue;
        _renderBatches[static_cast<std::size_t>(leaf.leafType)].push_back(LeafMatrix(leaf));
    }
    DrawRenderBatches(_renderBatches);
}

// These leaves belong to no cell, so they are not tested against the camera and are drawn wherever
// it looks.
void LeafManager::RenderOutOfGridLeaves() {
    if (!IsLeafGridEnabled() || _leafGridRuntime->OutOfGridLeafIndices().empty()) return;
    if (gridSettings.cacheOutOfGridRenderBatches) {
        if (_outOfGridRenderBatchDirty) {
            RebuildOutOfGridRenderBatches(_cachedOutOfGridRenderBatches);
            _outOfGridRenderBatchDirty = false;
        }
        DrawRenderBatches(_cachedOutOfGridRenderBatches);
    } else {
        RebuildOutOfGridRenderBatches(_renderBatches);
        DrawRenderBatches(_renderBatches);
    }
}

void LeafManager::RebuildOutOfGridRenderBatches(RenderBatches& targetBatches) {
    ClearBatches(targetBatches);
    const auto types = static_cast<std::int32_t>(std::min(leafTypes.size(), targetBatches.size()));
    for (const std::int32_t index : _leafGridRuntime->OutOfGridLeafIndices()) {
        if (index < 0 || static_cast<std::size_t>(index) >= _allLeaves.size()) continue;
        const LeafEntity& leaf = _allLeaves[static_cast<std::size_t>(index)];
        if (leaf.isCollected || leaf.isPhysical || leaf.isDirectionalMoving || !IsLeafInActiveArea(&leaf)) continue;
        if (leaf.leafType < 0 || leaf.leafType >= types) continue;
        targetBatches[static_cast<std::size_t>(leaf.leafType)].push_back(LeafMatrix(leaf));
    }
    ++_renderCounters.outOfGridBatchRebuilds;
}

// Draws each sub-mesh with the material of the same number; those without a material are skipped.
// With 1023 matrices per call, 2500 of them go out as 1023, 1023 and 454, which for two sub-meshes
// makes 6 draw calls.
void LeafManager::DrawMatrices(const engine::Mesh* mesh, const std::vector<engine::AssetRef<engine::Material>>* materials,
                               std::span<const engine::Matrix4> matrices) {
    if (!mesh || !materials || matrices.empty()) return;
    const std::size_t subMeshes = std::min(mesh->SubMeshCount(), materials->size());
    for (std::size_t start = 0; start < matrices.size(); start += engine::Graphics::MaxInstancesPerCall) {
        const std::span<const engine::Matrix4> chunk =
            matrices.subspan(start, std::min(engine::Graphics::MaxInstancesPerCall, matrices.size() - start));
        for (std::size_t s = 0; s < subMeshes; ++s) {
            const engine::Material* material = (*materials)[s].Get();
            if (!material) continue;
            engine::Graphics::DrawMeshInstanced(*mesh, static_cast<int>(s), *material, chunk);
            ++_renderCounters.drawCalls;
        }
    }
}

// ---- persistence ---------------------------------------------------------------------------

std::string LeafManager::GetLeafWorldAreaPrefsKey(LeafArea area) {
    // The key contains the name of the area's enum value, so renaming that value cuts the area off
    // from its stored record.
    return std::string(LeafWorldAreaPrefsKeyPrefix) + engine::EnumName(area);
}

std::vector<LeafArea> LeafManager::GetLeafAreasInRuntimeLeaves() const {
    std::vector<LeafArea> areas;
    areas.reserve(_areaStates.size());
    for (const AreaState& state : _areaStates) areas.push_back(state.area);
    return areas;
}

// Marks the whole area, as records are written per area and not per leaf.
void LeafManager::MarkLeafSaveDirty(const LeafEntity* leaf) {
    if (!leaf) return;
    if (AreaState* state = FindAreaState(leaf->leafArea)) state->saveDirty = true;
}

// Passes each area on; SaveLeafWorldAreas decides which of them need writing. Flushing comes once
// at the end, after the records are in the store.
void LeafManager::SaveLeafWorld(FlushStore flush) {
    if (_allLeaves.empty()) return;
    std::vector<AreaState*> states;
    states.reserve(_areaStates.size());
    for (AreaState& state : _areaStates) states.push_back(&state);
    SaveLeafWorldAreas(states);
    if (flush == FlushStore::Yes) engine::Prefs::Flush();
}

void LeafManager::SaveLeafWorldArea(LeafArea area, FlushStore flush) {
    AreaState* state = FindAreaState(area);
    if (!state) return;
    AreaState* const one[] = {state};
    SaveLeafWorldAreas(one);
    if (flush == FlushStore::Yes) engine::Prefs::Flush();
}

// Picks the areas to write, has their texts made together and puts each into the store. The lists
// pending, areas and written run in parallel: entry i belongs to the same area in each, so nothing
// may be skipped between them.
void LeafManager::SaveLeafWorldAreas(std::span<AreaState* const> states) {
    std::vector<AreaState*> pending;
    std::vector<LeafAreaRecordWriter::Area> areas;
    for (AreaState* state : states) {
        // An unchanged area whose text the store still holds is written already.
        const bool stored =
            state->savedStamp != 0 && engine::Prefs::ValueStamp(GetLeafWorldAreaPrefsKey(state->area)) == state->savedStamp;
        if (!state->saveDirty && stored) continue;
        pending.push_back(state);
        areas.push_back(LeafAreaRecordWriter::Area{state->area, state->leafIndices});
    }
    if (pending.empty()) return;
    // Written on worker threads, and handed to the store rather than copied: a large yard's
    // records are held once.
    std::vector<LeafAreaRecordWriter::Written> written = LeafAreaRecordWriter::Write(areas, _allLeaves, saveThreads);
    for (std::size_t i = 0; i < pending.size(); ++i) {
        AreaState& state = *pending[i];
        // Has to look at saveDirty before it is cleared below. Unchanged areas get here only when
        // the store no longer holds their text, and are counted apart.
        ++(state.saveDirty ? _areaRecordsSerialized : _areaRecordsRewritten);
        if (written[i].leftOut > 0) {
            engine::Log::Warning("Leaf world record of area " + engine::EnumName(state.area) + ": " +
                                 std::to_string(written[i].leftOut) +
                                 " poses that are not finite were left out; those leaves load at their authored pose");
        }
        const std::string key = GetLeafWorldAreaPrefsKey(state.area);
        engine::Prefs::SetMovedString(key, std::move(written[i].text));
        // Read after the write, since the stamp has to be that of the new value; an earlier one
        // would make the next save write the area again.
        state.savedStamp = engine::Prefs::ValueStamp(key);
        state.saveDirty = false;
    }
}

// Removes the areas' own keys and leaves the copies kept aside. The dirty flags and stamps stay,
// because the next save compares the stamps with the store and writes what is no longer there.
void LeafManager::DeleteLeafWorldSave(FlushStore flush) {
    for (const AreaState& state : _areaStates) engine::Prefs::DeleteKey(GetLeafWorldAreaPrefsKey(state.area));
    if (flush == FlushStore::Yes) engine::Prefs::Flush();
}

// Goes through the whole yard and collects one area. Poses are stored for collected leaves too,
// and a leaf in a collect flight is listed as collected, so a game saved during the flight does
// not bring it back.
LeafAreaWorldSaveInfo LeafManager::CaptureLeafAreaWorldSave(LeafArea area) const {
    LeafAreaWorldSaveInfo save;
    save.leafArea = area;
    for (std::size_t i = 0; i < _allLeaves.size(); ++i) {
        const LeafEntity& leaf = _allLeaves[i];
        if (leaf.leafArea != area) continue;
        const int id = GetLeafSaveId(&leaf, static_cast<int>(i));
        ++save.leafCount;
        if (leaf.isCollected || leaf.isCollecting) save.collectedLeafIds.push_back(id);
        save.leafPoses.push_back(LeafPoseSaveInfo{id, PlayerInfoVector3(leaf.position), PlayerInfoQuaternion(leaf.rotation)});
    }
    return save;
}

std::string LeafManager::SerializeLeafAreaWorldSave(const LeafAreaWorldSaveInfo& save) {
    return LeafWorldRecordText::Write(save);
}

// Text that cannot be read may end in an exception, which LoadLeafWorld catches, or in an empty
// result, which it does not apply.
std::optional<LeafAreaWorldSaveInfo> LeafManager::DeserializeLeafAreaWorldSave(std::string_view json) {
    return LeafWorldRecordText::Read(json);
}

// Tells whether stored leaf records have a player record to belong to. A missing key, an empty
// text, a text without a result and one that throws all count as not readable; none of them is
// passed on as an error.
bool LeafManager::IsPlayerRecordReadable() const {
    // A player state that does not load its record plays a fresh game whatever is stored.
    if (const PlayerManager* player = PlayerManager::Instance(); player && !player->loadOnAwake) return false;
    const std::string_view key = PlayerManager::PlayerInfoPrefsKey;
    if (!engine::Prefs::HasKey(key)) return false;
    const std::string text = engine::Prefs::GetString(key);
    if (text.empty()) return false;
    try {
        return PlayerManager::DeserializePlayerInfo(text).has_value();
    } catch (const std::exception&) {
        return false;
    }
}

// The next save overwrites the original, so the text goes aside first; once is enough, so a
// second start with the same text writes nothing. It reaches the disk with that save's flush.
void LeafManager::KeepRecordAside(const std::string& key, const std::string& text) const {
    if (engine::Prefs::GetString(key) == text) return;
    engine::Prefs::SetString(key, text);
}

// Goes through the areas that have leaves; an area without a stored record stays as authored. A
// record that cannot be used is kept aside and affects its own area only, so the loop carries on
// with the next.
void LeafManager::LoadLeafWorld() {
    if (_allLeaves.empty()) return;
    bool playerRecordChecked = false;
    bool playerRecordReadable = false;
    std::vector<std::string> orphaned;
    for (AreaState& state : _areaStates) {
        const std::string key = GetLeafWorldAreaPrefsKey(state.area);
        if (!engine::Prefs::HasKey(key)) continue;
        const std::string text = engine::Prefs::GetString(key);
        // The player record is read at most once, and only when there is a leaf record to judge; a
        // new game without records does not pay for it.
        if (!playerRecordChecked) {
            playerRecordReadable = IsPlayerRecordReadable();
            playerRecordChecked = true;
        }
        if (!playerRecordReadable) {
            KeepRecordAside(key + std::string(OrphanedRecordSuffix), text);
            orphaned.push_back(engine::EnumName(state.area));
            continue;
        }
        std::optional<LeafAreaWorldSaveInfo> record;
        try {
            record = DeserializeLeafAreaWorldSave(text);
        } catch (const std::exception& e) {
            const std::string aside = key + std::string(UnreadableRecordSuffix);
            KeepRecordAside(aside, text);
            engine::Log::Warning("Leaf world record of area " + engine::EnumName(state.area) + " is unreadable (" +
                                 e.what() + "); kept under " + aside + ", the area starts as authored");
            continue;
        }
        if (record && !FindAreaState(record->leafArea)) {
            // Applying it would change nothing and the next save would overwrite it unseen.
            const std::string aside = key + std::string(UnreadableRecordSuffix);
            KeepRecordAside(aside, text);
            engine::Log::Warning("Leaf world record of area " + engine::EnumName(state.area) + " is unreadable (it names area " +
                                 engine::EnumName(record->leafArea) + ", which has no leaves); kept under " + aside +
                                 ", the area starts as authored");
            continue;
        }
        if (record) ApplyLeafAreaWorldSave(&*record);
    }
    if (!orphaned.empty()) {
        std::string names;
        for (const std::string& name : orphaned) names += (names.empty() ? "" : ", ") + name;
        engine::Log::Warning("Leaf world records of " + names +
                             " not applied: there is no readable player record they belong to (a fresh game); kept under "
                             "their keys + " + std::string(OrphanedRecordSuffix));
    }
    // The lookup tables are only needed while records are applied.
    _applyPoseSlots = {};
    _applyCollectedFlags = {};
}

// Sets the leaves of one area to a saved state through two tables indexed by leaf id, so that no
// id has to be searched for. Positions are written directly and not through the grid, which is why
// OnCreate loads before it files the leaves.
void LeafManager::ApplyLeafAreaWorldSave(const LeafAreaWorldSaveInfo* save) {
    if (!save || _allLeaves.empty()) return;
    const std::size_t n = _allLeaves.size();
    // Filled only when the size differs. Between records both tables are back to -1 and 0, because
    // the entries used are reset at the end.
    if (_applyPoseSlots.size() != n) _applyPoseSlots.assign(n, -1);
    if (_applyCollectedFlags.size() != n) _applyCollectedFlags.assign(n, 0);
    const auto inRange = [n](std::int32_t id) { return id >= 0 && static_cast<std::size_t>(id) < n; };
    // A later pose with the same id replaces an earlier one.
    for (std::size_t k = 0; k < save->leafPoses.size(); ++k) {
        const std::int32_t id = save->leafPoses[k].leafId;
        if (inRange(id)) _applyPoseSlots[static_cast<std::size_t>(id)] = static_cast<std::int32_t>(k);
    }
    for (const std::int32_t id : save->collectedLeafIds) {
        if (inRange(id)) _applyCollectedFlags[static_cast<std::size_t>(id)] = 1;
    }

    if (AreaState* state = FindAreaState(save->leafArea)) {
        // Goes by the area's own leaves, so an id in the record that belongs to another area
        // changes nothing. A leaf without a stored pose keeps the one it has.
        for (const std::int32_t index : state->leafIndices) {
            LeafEntity& leaf = _allLeaves[static_cast<std::size_t>(index)];
            const std::int32_t id = GetLeafSaveId(&leaf, index);
            const bool known = inRange(id);
            if (known && _applyPoseSlots[static_cast<std::size_t>(id)] >= 0) {
                const LeafPoseSaveInfo& pose = save->leafPoses[static_cast<std::size_t>(_applyPoseSlots[static_cast<std::size_t>(id)])];
                leaf.position = leaf.renderPosition = pose.position.ToVector3();
                leaf.rotation = leaf.renderRotation = pose.rotation.ToQuaternion();
            }
            // Set in both directions: a leaf missing from the list becomes uncollected, even if it
            // was collected before.
            leaf.isCollected = known && _applyCollectedFlags[static_cast<std::size_t>(id)] != 0;
            leaf.isPhysical = false;
            leaf.isCollecting = false;
            leaf.isDirectionalMoving = false;
            leaf.physicalLeaf.Reset();
            leaf.physicalGO.Reset();
            if (engine::GameObject* go = leaf.visualGO.Get()) {
                go->GetTransform().SetPositionAndRotation(leaf.renderPosition, leaf.renderRotation);
                go->GetTransform().SetLocalScale(engine::Vector3(leaf.scale));
                SetVisualActive(leaf, ShouldShowLeafVisual(&leaf));
            }
        }
        // Marked although it was just loaded, since the state may differ from the text, for
        // example when the record lacks some poses; the next save then writes the area in full.
        state->saveDirty = true;
    }

    // Resets only the entries that this record used, so the work follows the size of the record
    // and not that of the yard. Left in place, they would leak into the next area's record.
    for (const LeafPoseSaveInfo& pose : save->leafPoses) {
        if (inRange(pose.leafId)) _applyPoseSlots[static_cast<std::size_t>(pose.leafId)] = -1;
    }
    for (const std::int32_t id : save->collectedLeafIds) {
        if (inRange(id)) _applyCollectedFlags[static_cast<std::size_t>(id)] = 0;
    }
    MarkLeafGridCachesDirty();
}

// ---- what the player state asks ------------------------------------------------------------

void LeafManager::GetSpawnAreaOrder(std::vector<LeafArea>& order) {
    // Cleared before anything else, so without a running world the caller gets an empty order and
    // not an old one.
    order.clear();
    engine::World* world = engine::World::TryCurrent();
    if (!world) return;
    std::vector<LeafSpawnArea*> areas;
    world->FindObjectsOfType(areas);
    // The player's activation region and the rake's region are polygons too, but no yard area.
    std::erase_if(areas, [this](const LeafSpawnArea* a) {
        return !a->IsActiveAndEnabled() || a == playerActivateArea.Get() || a == directionalMoveArea.Get();
    });
    // Areas follow their place among their siblings in the scene. The sort is stable, so polygons
    // with the same place keep the order in which they were found.
    std::stable_sort(areas.begin(), areas.end(), [](const LeafSpawnArea* a, const LeafSpawnArea* b) {
        return a->GetTransform().GetSiblingIndex() < b->GetTransform().GetSiblingIndex();
    });
    for (const LeafSpawnArea* area : areas) {
        // Several polygons may share an area; the first one decides its place. Polygons for A, B
        // and A give the order A, B.
        if (std::find(order.begin(), order.end(), area->leafArea) == order.end()) order.push_back(area->leafArea);
    }
}

// Counts afresh from the records instead of keeping running totals. A leaf in a collect flight
// counts as physical and, until it arrives, not as collected, although a save already lists it as
// collected.
engine::JsonValue LeafManager::DumpState() {
    int collected = 0;
    int physical = 0;
    engine::JsonValue perArea = engine::JsonValue::MakeObject();
    for (const AreaState& state : _areaStates) {
        int areaCollected = 0;
        for (const std::int32_t index : state.leafIndices) {
            const LeafEntity& leaf = _allLeaves[static_cast<std::size_t>(index)];
            areaCollected += leaf.isCollected ? 1 : 0;
            physical += leaf.isPhysical ? 1 : 0;
        }
        collected += areaCollected;
        engine::JsonValue entry = engine::JsonValue::MakeObject();
        entry.Add("leaves", static_cast<std::int64_t>(state.leafIndices.size()));
        entry.Add("collected", areaCollected);
        perArea.Add(engine::EnumName(state.area), std::move(entry));
    }
    engine::JsonValue out = engine::JsonValue::MakeObject();
    out.Add("leaves", static_cast<std::int64_t>(_allLeaves.size()));
    out.Add("collected", collected);
    out.Add("physical", physical);
    out.Add("perArea", std::move(perArea));
    return out;
}

}  // namespace game
