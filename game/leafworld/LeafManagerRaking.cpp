/*
 * Pushes dormant leaves near a ground line along that line, in strokes. A request starts a stroke
 * when none is busy, or is merged into one pending request. The starting call caches the scaled
 * settings, gathers candidates and runs the first slice through UpdateDirectionalLeafMove, which
 * must be called again until the candidates are used up. Then the tween runs, and its completion
 * goes through FinishDirectionalMoveCycle, where a pending request becomes the next stroke. Both
 * phases share _directionalMovingLeaves and the isDirectionalMoving flag of the leaves in it, and
 * they keep a leaf's recorded pose apart from its drawn one.
 */
#include "game/leafworld/LeafManager.h"

// Raking: the directional move of dormant leaves along the rake line.
//
// A stroke runs in two phases. Its preparation examines the candidate leaves a slice per frame
// (the grid's cells round the line, or every leaf without a grid), and gives each leaf in the
// band its new logical pose at once, so the grid, saves and collecting see it from that moment;
// ground samples are limited per frame, and a leaf whose sample does not fit waits for the
// next frame instead of being skipped. Its animation is one linear tween of the elapsed time
// for the whole stroke, not one per leaf: every moved leaf derives its drawn pose from it with
// its own delay, duration and arcs.
//
// Trade-offs and faults designed out:
// - The line is cached again in every frame of preparation, so it follows the view. When it
//   cannot be cached any more (the view ray stops finding ground), the preparation ends as if
//   every candidate had been examined: the leaves moved so far are animated and the cycle
//   finishes, so no moved leaf is left undrawn and a queued stroke still follows.
// - An animation stopped without completion leaves its leaves drawn where they were; the next
//   stroke carries them along, gliding from that pose to their logical pose (or to a new one
//   when it moves them again), instead of forgetting them undrawn.
// - The ground budget is never below one leaf's need and the delays never negative, whatever
//   the settings say, so no stroke can stall the rake; an animation with nothing to wait for
//   completes at once.

#include "engine/core/Log.h"
#include "engine/physics/Physics.h"
#include "engine/tween/Tweens.h"
#include "game/control/PlayerLeafSelectionManager.h"
#include "game/foundation/EventSystemManager.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace game {

namespace {

// Distances this close to 0 count as no distance.
constexpr float DistanceEpsilon = 8.0f * std::numeric_limits<float>::min();
// Lines shorter than this on the ground plane have no direction.
constexpr float MinimumLineLength = 0.0001f;
// Floor of both falloff exponents. With an exponent of 0 the power is 1 even at the rim, so the
// falloff would vanish, and a negative one would make the push grow towards the rim.
constexpr float MinimumPower = 0.01f;
// Keeps the multiplier above zero, since a negative one would turn the push round and zero would
// leave nothing to push.
constexpr float MinimumStrength = 0.01f;
// In seconds. As delays are not negative, this also keeps the length of the whole animation above
// zero.
constexpr float MinimumLeafDuration = 0.03f;
constexpr float MinimumRayLength = 0.01f;
// One salt for each random trait of a leaf, by index: 0 push length, 1 sideways drift and the side
// of the arc, 2 turn, 3 delay, 4 duration. Changing the order swaps the traits' values.
constexpr float NoiseSalts[5] = {1.37f, 2.71f, 4.13f, 5.29f, 6.61f};

// Zero counts as positive, so a leaf whose noise is exactly in the middle still gets a side and a
// turning direction.
float SignOf(float v) { return v < 0 ? -1.0f : 1.0f; }

bool IsFinite(const engine::Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

bool IsFinite(const engine::Quaternion& q) {
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

}  // namespace

// ---- requests --------------------------------------------------------------------------------

bool LeafManager::RequestDirectionalLeafMove(float strengthMultiplier) {
    // NaN counts as the weakest stroke.
    const float s = std::isnan(strengthMultiplier) ? MinimumStrength : std::max(strengthMultiplier, MinimumStrength);
    // The first flag covers preparation, the second the tween. A request in either phase is noted
    // and reported as accepted, but whether a stroke can start is tested again when the cycle
    // ends.
    if (_directionalMoveRunning || _directionalMoveAnimating) {
        _hasPendingDirectionalMove = true;
        // Requests made while busy merge and the strongest wins: 1.0, 1.5 and 1.2 leave a single
        // pending stroke of 1.5.
        _pendingDirectionalMoveStrengthMultiplier = std::max(_pendingDirectionalMoveStrengthMultiplier, s);
        return true;
    }
    if (!CanStartDirectionalLeafMove()) return false;
    StartDirectionalLeafMoveInternal(s);
    return true;
}

// The strength goes back to 0 together with the flag because requests merge by maximum; a leftover
// value would strengthen the next pending stroke.
void LeafManager::CancelPendingDirectionalLeafMove() {
    _hasPendingDirectionalMove = false;
    _pendingDirectionalMoveStrengthMultiplier = 0;
}

// Tests settings and references, not whether the view meets the ground; that shows when the line
// is cached. The distance is tested by its size, so a negative one is allowed and moves leaves
// back towards the start of the line.
bool LeafManager::CanStartDirectionalLeafMove() const {
    const LeafSpawnArea* area = directionalMoveArea.Get();
    const LeafMoveLine* line = directionalMoveLine.Get();
    return !_allLeaves.empty() && area && area->IsValid() && line && line->IsValid() && directionalMoveRaycastSource &&
           directionalMoveRadius > 0 && std::abs(directionalMoveDistance) >= DistanceEpsilon &&
           directionalMoveMaxLeavesPerFrame > 0;
}

// The most ground samples one leaf can take: one for its target, one per step of the edge search
// and one for the back-off, so 6 steps give 8. A deferred leaf starts over from its first sample,
// so with a smaller budget it would be deferred in every frame.
int LeafManager::MinimumGroundSamplesPerFrame() const {
    return directionalMovePreventClimb ? std::max(directionalMoveClimbEdgeSearchIterations, 0) + 2 : 1;
}

// The order matters: the strength is cached before the candidates are gathered, because their
// margin uses the scaled distances, and interrupted leaves are carried over before the first slice
// can move them again.
void LeafManager::StartDirectionalLeafMoveInternal(float strength) {
    EventSystemManager::OnRakeLeafButtonPressed.Invoke(strength);
    CacheDirectionalMoveStrength(strength);
    CarryOverInterruptedDirectionalMoves();
    _directionalMoveCandidateLeafIndices.clear();
    _directionalMoveRunning = true;
    _directionalMoveCursor = 0;
    _directionalMoveCandidateCursor = 0;
    _directionalMoveProcessedCount = 0;
    _cachedDirectionalMoveRadiusSqr = directionalMoveRadius * directionalMoveRadius;
    _useDirectionalMoveGridCandidates = false;
    // The line is needed here to place the candidate box. If it cannot be cached, the flag stays
    // false and the update below tries the line once more, ending the cycle if that fails too.
    if (IsLeafGridEnabled() && CacheDirectionalMoveLine()) {
        _useDirectionalMoveGridCandidates = true;
        BuildDirectionalMoveCandidateList();
    }
    ++_rakeCounters.strokes;
    _rakeCounters.lastStrokeExamined = 0;
    _rakeCounters.lastStrokeMoved = 0;
    _rakeCounters.lastStrokeFrames = 0;
    // The first slice runs within the request itself, so a small stroke can finish its preparation
    // and be animating by the time the caller gets its answer.
    UpdateDirectionalLeafMove(directionalMoveMaxLeavesPerFrame);
}

// The distance follows the strength in full, the other values at 70 % of its difference from 1,
// downwards as well: strength 2 gives factors 2 and 1.7, strength 0.5 gives 0.5 and 0.65.
void LeafManager::CacheDirectionalMoveStrength(float strength) {
    _currentDirectionalMoveDistance = directionalMoveDistance * strength;
    // Spread, arc and turn grow by only 70 % of the strength above 1.
    const float spread = (strength - 1.0f) * 0.7f + 1.0f;
    _currentDirectionalMoveSideSpread = directionalMoveSideSpread * spread;
    _currentDirectionalMoveRandomSideSpread = directionalMoveRandomSideSpread * spread;
    _currentDirectionalMoveArcHeight = directionalMoveArcHeight * spread;
    _currentDirectionalMoveRotationAngle = directionalMoveRotationAngle * spread;
    _currentDirectionalMoveRandomRotationAngle = directionalMoveRandomRotationAngle * spread;
}

// Gives leaves left over from a stopped animation a plain glide, without delay or arcs, from where
// they are drawn to their recorded pose. They stay listed and flagged; if the new stroke moves one
// again, TryMoveLeafByDirection overwrites these values.
void LeafManager::CarryOverInterruptedDirectionalMoves() {
    // Leaves that left the animation meanwhile (woken, collected, of another area) go.
    std::erase_if(_directionalMovingLeaves, [this](std::int32_t index) {
        // The range test comes first, so that an index beyond the present leaves is dropped before
        // it is used to read a leaf.
        return index < 0 || static_cast<std::size_t>(index) >= _allLeaves.size() ||
               !_allLeaves[static_cast<std::size_t>(index)].isDirectionalMoving;
    });
    const float duration = std::max(MinimumLeafDuration, directionalMoveDuration);
    for (const std::int32_t index : _directionalMovingLeaves) {
        LeafEntity& leaf = _allLeaves[static_cast<std::size_t>(index)];
        leaf.moveStartPosition = leaf.renderPosition;
        leaf.moveStartRotation = leaf.renderRotation;
        leaf.moveTargetPosition = leaf.position;
        leaf.moveTargetRotation = leaf.rotation;
        leaf.moveDelay = 0;
        leaf.moveDuration = duration;
        leaf.moveArcHeight = 0;
        leaf.moveSideArc = 0;
    }
}

// ---- the line and the candidates -----------------------------------------------------------------

bool LeafManager::CacheDirectionalMoveLine() {
    // The line runs from the point the camera looks at to the end of the move line, measured on
    // the ground plane alone; differences in height do not count.
    const LeafMoveLine* line = directionalMoveLine.Get();
    const PlayerLeafSelectionManager* source = directionalMoveRaycastSource.Get();
    if (!line || !line->IsValid() || !source) return false;
    engine::RaycastHit hit;
    if (!source->TryRaycastFromCameraForward(groundLayer, hit)) return false;
    const engine::Vector3 start = hit.point;
    const engine::Vector3 end = line->EndWorld();
    const float dx = end.x - start.x;
    const float dz = end.z - start.z;
    const float length = std::sqrt(dx * dx + dz * dz);
    // Written as a negation so that NaN fails too. Nothing is stored before this point, so after a
    // failure the former line stays cached, and the animation still has a valid side axis for its
    // arcs.
    if (!(length > MinimumLineLength) || !std::isfinite(length)) return false;
    // In these flat vectors y holds the world z.
    _cachedDirectionalMoveStart2D = {start.x, start.z};
    _cachedDirectionalMoveLength = length;
    _cachedDirectionalMoveDirection2D = {dx / length, dz / length};
    _cachedDirectionalMoveDirection3D = {dx / length, 0, dz / length};
    // The direction turned by a quarter: a line along +x has its side along +z. The sign of a
    // leaf's sideways position follows from this.
    _cachedDirectionalMoveSide2D = {-dz / length, dx / length};
    _cachedDirectionalMoveSide3D = {-dz / length, 0, dx / length};
    return true;
}

// Gathers the leaves of the cells round the line, once per stroke, while the line itself is cached
// again in later slices. A leaf outside this box is not examined even if the line swings to it, so
// the margin reaches beyond the radius: radius 1, distance 2, spreads 0.5 and 0.5 and a cell of 1
// give 5.
void LeafManager::BuildDirectionalMoveCandidateList() {
    const engine::Vector3 start{_cachedDirectionalMoveStart2D.x, 0, _cachedDirectionalMoveStart2D.y};
    const engine::Vector3 end = start + _cachedDirectionalMoveDirection3D * _cachedDirectionalMoveLength;
    const float margin =
        std::max(0.01f, directionalMoveRadius + std::abs(_currentDirectionalMoveDistance) +
                            std::abs(_currentDirectionalMoveSideSpread) + std::abs(_currentDirectionalMoveRandomSideSpread) +
                            _leafGridRuntime->Data()->cellSize);
    const engine::Bounds gridBounds = _leafGridRuntime->Data()->worldBounds;
    engine::Vector3 lo = glm::min(start, end) - engine::Vector3(margin, 0, margin);
    engine::Vector3 hi = glm::max(start, end) + engine::Vector3(margin, 0, margin);
    // The ends of the line were given height 0, so the vertical range comes from the grid instead:
    // its full height plus the margin above and below.
    const float height = 2.0f * margin + gridBounds.extents.y * 2.0f;
    lo.y = gridBounds.center.y - height * 0.5f;
    hi.y = gridBounds.center.y + height * 0.5f;
    _leafGridRuntime->QueryLeaves(engine::Bounds::FromMinMax(lo, hi), _directionalMoveCandidateLeafIndices, true);
}

// ---- preparation -----------------------------------------------------------------------------

void LeafManager::UpdateDirectionalLeafMove(int maxLeavesToCheck) {
    if (!_directionalMoveRunning) return;
    if (_allLeaves.empty() || !CacheDirectionalMoveLine()) {
        // The view left the ground (or the line went): what was moved so far is animated and
        // the cycle ends, as if every candidate had been examined.
        _directionalMoveRunning = false;
        StartDirectionalMoveAnimation();
        return;
    }
    ++_rakeCounters.lastStrokeFrames;
    // Starts afresh with each slice, so a leaf deferred by the last one is tried first now, with
    // the whole budget before it.
    _directionalMoveGroundSamplesThisFrame = 0;
    // The end of preparation is judged by the number of leaves processed against this total, not
    // by the cursors, one of which wraps.
    const auto total = static_cast<std::int32_t>(_useDirectionalMoveGridCandidates ? _directionalMoveCandidateLeafIndices.size()
                                                                                   : _allLeaves.size());
    const std::int32_t limit = std::min(std::max(maxLeavesToCheck, 0), total);
    std::int32_t checked = 0;
    while (_directionalMoveProcessedCount < total && checked < limit) {
        const std::int32_t index = _useDirectionalMoveGridCandidates
                                       ? _directionalMoveCandidateLeafIndices[static_cast<std::size_t>(_directionalMoveCandidateCursor)]
                                       : _directionalMoveCursor;
        // An index out of range gives null, which counts as processed. Skipping it without
        // counting would keep the total from being reached.
        LeafEntity* leaf = index >= 0 && static_cast<std::size_t>(index) < _allLeaves.size()
                               ? &_allLeaves[static_cast<std::size_t>(index)]
                               : nullptr;
        // Leaves the loop before the cursor and the counts advance, so the next slice begins with
        // this same leaf.
        if (TryMoveLeafByDirection(leaf, index) == DirectionalLeafMoveProcessResult::DeferredByGroundSampleBudget) break;
        if (_useDirectionalMoveGridCandidates) {
            ++_directionalMoveCandidateCursor;
        } else if (++_directionalMoveCursor >= static_cast<std::int32_t>(_allLeaves.size())) {
            _directionalMoveCursor = 0;
        }
        ++_directionalMoveProcessedCount;
        ++checked;
        ++_rakeCounters.lastStrokeExamined;
    }
    // An empty candidate list also ends here at once, as 0 of 0 are processed; leaves carried over
    // from an earlier stroke are then still animated.
    if (_directionalMoveProcessedCount >= total) {
        _directionalMoveRunning = false;
        StartDirectionalMoveAnimation();
    }
}

// Processed means done with, whether the leaf moved or was passed over; a deferral alone holds the
// cursor. The leaf is not written to until its ground samples are in, so a deferred leaf can be
// worked out again from the beginning, with the same noise.
LeafManager::DirectionalLeafMoveProcessResult LeafManager::TryMoveLeafByDirection(LeafEntity* leaf, int leafIndex) {
    using Result = DirectionalLeafMoveProcessResult;
    const LeafSpawnArea* area = directionalMoveArea.Get();
    if (!leaf || leaf->isCollected || leaf->isPhysical || !IsLeafInActiveArea(leaf) || !area) return Result::Processed;
    if (!area->ContainsWorldPoint(leaf->position)) return Result::Processed;

    const engine::Vector3 p = leaf->position;
    const engine::Vector2 S = _cachedDirectionalMoveStart2D;
    const engine::Vector2 D = _cachedDirectionalMoveDirection2D;
    const float L = _cachedDirectionalMoveLength;
    // Distance along the line from its start. Leaves behind the start or beyond the end are left
    // alone.
    const float a = (p.x - S.x) * D.x + (p.z - S.y) * D.y;
    if (a < 0 || a > L) return Result::Processed;
    const engine::Vector2 lateral = engine::Vector2(p.x, p.z) - (S + D * a);
    const float lateralSqr = glm::dot(lateral, lateral);
    if (lateralSqr > _cachedDirectionalMoveRadiusSqr) return Result::Processed;
    const float radius = directionalMoveRadius;
    // The weight is 1 on the line at its start and falls to 0 at its end and at the rim of the
    // band. With both powers 1, a leaf a quarter along and half a radius aside gets 0.75 * 0.5 =
    // 0.375. The inner maximum keeps rounding at the rim from giving a negative base, whose
    // fractional power is NaN.
    const float w = std::pow(1.0f - a / L, std::max(directionalMoveFalloffPower, MinimumPower)) *
                    std::pow(std::max(1.0f - std::sqrt(lateralSqr) / radius, 0.0f),
                             std::max(directionalMoveRadialFalloffPower, MinimumPower));
    if (!(w > 0)) return Result::Processed;

    float noise[5];
    // Drawn from the position before the move, so the same leaf gets other values in a later
    // stroke once it has been shifted.
    for (int k = 0; k < 5; ++k) noise[k] = GetLeafNoise01(*leaf, leafIndex, NoiseSalts[k]);
    const float signed2 = 2.0f * noise[1] - 1.0f;
    const float signed3 = 2.0f * noise[2] - 1.0f;

    // Between 0.85 and 1.15, so neighbouring leaves do not move as one sheet. A weight of 0.375, a
    // distance of 2 and noise of 0.5 give a push of 0.75.
    const float jitter = 0.85f + 0.3f * noise[0];
    const float push = w * _currentDirectionalMoveDistance * jitter;
    // From -1 to 1 across the band. A positive side spread thus drives leaves outwards on both
    // sides of the line, besides the random drift.
    const float sidePosition = radius > 0 ? glm::dot(lateral, _cachedDirectionalMoveSide2D) / radius : 0.0f;
    const float side = w * sidePosition * _currentDirectionalMoveSideSpread + w * signed2 * _currentDirectionalMoveRandomSideSpread;
    const engine::Vector3& sideAxis = _cachedDirectionalMoveSide3D;
    // Keeps the leaf's own height, which is final when snapping is off and otherwise serves as the
    // reference height for the ground sample.
    const engine::Vector3 rawTarget{p.x + D.x * push + sideAxis.x * side, p.y, p.z + D.y * push + sideAxis.z * side};
    engine::Vector3 target = rawTarget;

    if (directionalMoveSnapTargetToGround) {
        engine::Vector3 ground;
        const GroundSample sample = SampleDirectionalMoveGroundWithBudget(rawTarget, ground);
        if (sample == GroundSample::OverBudget) return Result::DeferredByGroundSampleBudget;
        if (sample == GroundSample::Missing) return Result::Processed;
        target = ground;
        // Rising ground alone is limited; a leaf may drop by any amount. When the target is too
        // high, the leaf goes as far towards it as the search allows.
        if (directionalMovePreventClimb && ground.y - p.y > std::max(0.0f, directionalMoveMaxClimbHeight)) {
            engine::Vector3 edge;
            const GroundSample found = FindDirectionalMoveClimbEdge(p, rawTarget, edge);
            if (found == GroundSample::OverBudget) return Result::DeferredByGroundSampleBudget;
            if (found == GroundSample::Missing) return Result::Processed;
            target = edge;
        }
    }

    // The noise gives both the direction and the extra turn. With 20 and 30 degrees and noise of
    // 0.25, signed3 is -0.5 and the turn is -(20 + 0.5 * 30) = -35 degrees, times the weight.
    const float angle = SignOf(signed3) * w *
                        (_currentDirectionalMoveRotationAngle + std::abs(signed3) * _currentDirectionalMoveRandomRotationAngle);
    // Multiplying from the left turns the leaf about the world's up axis, so it keeps its tilt
    // from the vertical.
    const engine::Quaternion turned =
        glm::normalize(glm::angleAxis(angle * engine::math::Deg2Rad, engine::math::Up) * leaf->rotation);
    // A pose that is not finite never reaches the record (a save would carry it).
    if (!IsFinite(target) || !IsFinite(turned)) return Result::Processed;

    const float variance = directionalMoveDurationVariance;
    // Starts from the drawn pose, not the recorded one, so a leaf caught between the two by an
    // interrupted animation does not jump.
    leaf->moveStartPosition = leaf->renderPosition;
    leaf->moveStartRotation = leaf->renderRotation;
    leaf->moveTargetPosition = target;
    leaf->moveTargetRotation = turned;
    // Leaves near the start of the line set off first and the rest follow like a wave: with a
    // stagger of 0.4 s, a leaf halfway along waits 0.2 s plus its random share.
    leaf->moveDelay = (a / L) * std::max(directionalMoveMaxStagger, 0.0f) + noise[3] * std::max(directionalMoveRandomDelay, 0.0f);
    // A variance of 0.2 spreads the durations between 0.8 and 1.2 times the setting; the floor
    // catches a variance large enough to make the factor negative.
    leaf->moveDuration = std::max(MinimumLeafDuration, directionalMoveDuration * ((1.0f - variance) + noise[4] * 2.0f * variance));
    leaf->moveArcHeight = w * _currentDirectionalMoveArcHeight;
    leaf->moveSideArc = SignOf(signed2) * w * directionalMoveSideArc;

    SetLeafPose(leaf, leafIndex, target, turned);
    // A leaf still in the list from an interrupted animation is moved again in place.
    if (!leaf->isDirectionalMoving) _directionalMovingLeaves.push_back(leafIndex);
    // The flag mirrors membership in the moving list, and the test above relies on it to keep a
    // leaf from being listed twice.
    leaf->isDirectionalMoving = true;
    MarkLeafRenderDirty(leaf);
    ++_rakeCounters.leavesMoved;
    ++_rakeCounters.lastStrokeMoved;
    // Counts the part of the move along the line, measured from the copy of the position taken
    // before the pose was written; sideways drift adds nothing and a move towards the start
    // subtracts.
    _rakeCounters.displacementAlongLine += static_cast<double>((target.x - p.x) * D.x + (target.z - p.z) * D.y);
    return Result::Processed;
}

// A repeatable pseudo-random value from the leaf's index, type and ground position; nothing is
// stored, so a retry in a later frame finds the same number.
float LeafManager::GetLeafNoise01(const LeafEntity& leaf, int leafIndex, float salt) {
    const float h = std::sin(salt * 53.53f + static_cast<float>(leafIndex) * 19.19f +
                             (leaf.position.x * 12.9898f + leaf.position.z * 78.233f +
                              static_cast<float>(leaf.leafType) * 37.719f)) *
                    43758.547f;
    // The part above the next lower whole number, also for negative values: -2.3 gives 0.7. A
    // position that is not finite ends as 0 below.
    const float f = h - std::floor(h);
    return std::isfinite(f) ? engine::math::Clamp01(f) : 0.0f;
}

// ---- ground ----------------------------------------------------------------------------------

LeafManager::GroundSample LeafManager::SampleDirectionalMoveGroundWithBudget(const engine::Vector3& target,
                                                                             engine::Vector3& ground) {
    // The setting is raised to what a single leaf may need. A sample that finds no ground uses up
    // budget like any other, while a refused one costs nothing.
    const int budget = std::max({1, directionalMoveMaxGroundSamplesPerFrame, MinimumGroundSamplesPerFrame()});
    if (_directionalMoveGroundSamplesThisFrame >= budget) return GroundSample::OverBudget;
    ++_directionalMoveGroundSamplesThisFrame;
    return TrySampleDirectionalMoveGround(target, ground) ? GroundSample::Found : GroundSample::Missing;
}

// Asks the grid's stored heights first and the physics ray second. Grid ground that is too steep
// does not settle the matter: the ray may still find a surface that is acceptable.
bool LeafManager::TrySampleDirectionalMoveGround(const engine::Vector3& target, engine::Vector3& ground) const {
    const float lift = std::max(0.0f, directionalMoveGroundOffset);
    if (IsLeafGridEnabled() && gridSettings.useGridHeightForDirectionalMove) {
        engine::Vector3 grounded;
        engine::Vector3 normal;
        if (_leafGridRuntime->TrySampleHeight(target, grounded, normal) && IsGroundSlopeValid(normal)) {
            ground = grounded + engine::math::Up * lift;
            return true;
        }
    }
    if (!gridSettings.fallbackToPhysicsRaycastWhenGridHeightMissing) return false;
    const float height = std::max(raycastHeight, MinimumRayLength);
    engine::RaycastHit hit;
    // The ray starts above the target's height and its length includes that lift: a height of 5
    // and a distance of 10 cast 15, reaching 10 below the target.
    const engine::Vector3 origin{target.x, target.y + height, target.z};
    if (!engine::Physics::Raycast(origin, -engine::math::Up, hit, height + std::max(raycastDistance, MinimumRayLength),
                                  static_cast<std::uint32_t>(groundLayer))) {
        return false;
    }
    if (!IsGroundSlopeValid(hit.normal)) return false;
    ground = hit.point + engine::math::Up * lift;
    return true;
}

// Compares the angle between the normal and straight up with the limit, in degrees; a normal of
// (0, 1, 1) stands at 45. A normal of zero length counts as level, and the clamp keeps rounding
// out of the range where acos gives NaN.
bool LeafManager::IsGroundSlopeValid(const engine::Vector3& normal) const {
    if (!limitGroundSlope) return true;
    const float length = engine::math::Magnitude(normal);
    const float angle =
        length > 0 ? std::acos(engine::math::Clamp(normal.y / length, -1.0f, 1.0f)) * engine::math::Rad2Deg : 0.0f;
    return angle <= maxGroundSlope;
}

// Halves the stretch between the leaf and its target, keeping low where the ground is within reach
// and high where it is not. On a path of 8 with a step at 5.5, three iterations try 4, 6 and 5 and
// settle on 5.
LeafManager::GroundSample LeafManager::FindDirectionalMoveClimbEdge(const engine::Vector3& start,
                                                                    const engine::Vector3& rawTarget,
                                                                    engine::Vector3& edge) {
    edge = start;
    const int iterations = directionalMoveClimbEdgeSearchIterations;
    if (iterations <= 0) return GroundSample::Missing;
    const float maxClimb = std::max(0.0f, directionalMoveMaxClimbHeight);
    engine::Vector2 low{start.x, start.z};
    engine::Vector2 high{rawTarget.x, rawTarget.z};
    engine::Vector3 best = start;
    for (int i = 0; i < iterations; ++i) {
        const engine::Vector2 mid = (low + high) * 0.5f;
        engine::Vector3 sampled;
        const GroundSample sample = SampleDirectionalMoveGroundWithBudget({mid.x, start.y, mid.y}, sampled);
        // Missing ground at a midpoint gives up the whole move, and a spent budget passes outwards
        // so that the search is repeated from its beginning in the next slice.
        if (sample != GroundSample::Found) return sample;
        if (sampled.y - start.y <= maxClimb) {
            best = sampled;
            low = mid;
        } else {
            high = mid;
        }
    }
    // Points from the edge back to the leaf. If no midpoint was within reach, best is still the
    // start, this is zero, and the leaf turns on the spot without moving.
    engine::Vector2 back{start.x - best.x, start.z - best.z};
    const float backoff = directionalMoveClimbEdgeBackoff;
    if (glm::dot(back, back) > 0.0001f && backoff > 0) {
        const float length = glm::length(back);
        back = length > 0.00001f ? back / length : engine::Vector2(0, 0);
        engine::Vector3 sampled;
        const GroundSample sample =
            SampleDirectionalMoveGroundWithBudget({best.x + back.x * backoff, start.y, best.z + back.y * backoff}, sampled);
        if (sample == GroundSample::OverBudget) return sample;
        // Backing off is a refinement: without ground at that point the edge itself is used.
        edge = sample == GroundSample::Found ? sampled : best;
        return GroundSample::Found;
    }
    edge = best;
    return GroundSample::Found;
}

// ---- animation -------------------------------------------------------------------------------

void LeafManager::StartDirectionalMoveAnimation() {
    // With no leaf to animate the cycle ends here and now, which may start the pending stroke
    // within this same call.
    if (_directionalMovingLeaves.empty()) {
        FinishDirectionalMoveCycle();
        return;
    }
    _directionalMoveTween.Kill();
    _directionalMoveAnimating = false;
    float end = 0;
    for (const std::int32_t index : _directionalMovingLeaves) {
        const LeafEntity& leaf = _allLeaves[static_cast<std::size_t>(index)];
        // The animation lasts as long as its latest leaf: 0.2 + 0.6 and 0.5 + 0.4 give 0.9
        // seconds.
        end = std::max(end, leaf.moveDelay + leaf.moveDuration);
    }
    if (!(end > 0) || !std::isfinite(end)) {
        // Nothing to wait for: the leaves are put at their poses now.
        CompleteDirectionalMoveAnimation();
        return;
    }
    _directionalMoveProgress = 0;
    _directionalMoveAnimating = true;
    // Runs from 0 to end in end seconds, so the value is the elapsed time itself. That holds for a
    // linear ease alone; the leaves' own easing is applied later, to each one's share of the time.
    _directionalMoveTween =
        engine::Tweens::To<float>([this] { return _directionalMoveProgress; },
                                  [this](float value) {
                                      _directionalMoveProgress = value;
                                      UpdateDirectionalMoveAnimation(value);
                                  },
                                  end, end)
            .SetEase(engine::Ease::Linear)
            .SetTarget(*this)
            .OnComplete([this] {
                _directionalMoveTween = {};
                CompleteDirectionalMoveAnimation();
            });
}

// Writes drawn poses and leaves the recorded ones alone. Leaves woken or collected meanwhile are
// skipped, so that the tween does not pull them back.
void LeafManager::UpdateDirectionalMoveAnimation(float elapsed) {
    const engine::Vector3 up = engine::math::Up;
    for (const std::int32_t index : _directionalMovingLeaves) {
        LeafEntity& leaf = _allLeaves[static_cast<std::size_t>(index)];
        if (leaf.isCollected || leaf.isPhysical || !leaf.isDirectionalMoving) continue;
        // Stays 0 during the leaf's delay and 1 after its end: a delay of 0.2 and a duration of
        // 0.5 give 0.5 at 0.45 seconds.
        const float t = engine::math::Clamp01((elapsed - leaf.moveDelay) / std::max(leaf.moveDuration, 0.01f));
        const float e = engine::Evaluate(directionalMoveEase, t);
        // Follows the plain time, not the eased one: 0 at both ends and 1 halfway, so the arcs
        // fade out just as the leaf arrives.
        const float bump = std::sin(engine::math::Pi * t);
        leaf.renderPosition = leaf.moveStartPosition + (leaf.moveTargetPosition - leaf.moveStartPosition) * e +
                              up * (bump * leaf.moveArcHeight) + _cachedDirectionalMoveSide3D * (bump * leaf.moveSideArc);
        // Unclamped normalised interpolation: the back and elastic curves overshoot.
        engine::Quaternion to = leaf.moveTargetRotation;
        // A quaternion and its negative are the same rotation; flipping the target makes the blend
        // take the shorter way round.
        if (glm::dot(leaf.moveStartRotation, to) < 0) to = -to;
        const engine::Quaternion blended = leaf.moveStartRotation + (to - leaf.moveStartRotation) * e;
        const float length = glm::length(blended);
        // Opposing rotations can cancel out to zero length, which cannot be normalised, so the
        // target is taken instead.
        leaf.renderRotation = length > 0 ? blended / length : leaf.moveTargetRotation;
        if (engine::GameObject* go = leaf.visualGO.Get()) {
            go->GetTransform().SetPositionAndRotation(leaf.renderPosition, leaf.renderRotation);
        }
    }
}

void LeafManager::CompleteDirectionalMoveAnimation() {
    for (const std::int32_t index : _directionalMovingLeaves) {
        if (index < 0 || static_cast<std::size_t>(index) >= _allLeaves.size()) continue;
        LeafEntity& leaf = _allLeaves[static_cast<std::size_t>(index)];
        // Cleared before the skip below, so collected and woken leaves lose the flag too. One that
        // kept it would not be listed again by a later stroke.
        leaf.isDirectionalMoving = false;
        if (leaf.isCollected || leaf.isPhysical) continue;
        leaf.renderPosition = leaf.position;
        leaf.renderRotation = leaf.rotation;
        MarkLeafRenderDirty(&leaf);
        if (engine::GameObject* go = leaf.visualGO.Get()) go->GetTransform().SetPositionAndRotation(leaf.position, leaf.rotation);
    }
    _directionalMovingLeaves.clear();
    _directionalMoveAnimating = false;
    _directionalMoveTween = {};
    // Has to come last: it may start the pending stroke, which can fill the list and create a new
    // tween before it returns, and clearing them afterwards would wipe that stroke.
    FinishDirectionalMoveCycle();
}

// With Yes the leaves jump to their recorded poses and the pending stroke may start. Otherwise the
// list and the flags are kept for CarryOverInterruptedDirectionalMoves, and a pending request goes
// on waiting.
void LeafManager::KillDirectionalMoveTween(CompleteMove complete) {
    _directionalMoveTween.Kill();
    _directionalMoveTween = {};
    if (complete == CompleteMove::Yes) {
        CompleteDirectionalMoveAnimation();
    } else {
        _directionalMoveAnimating = false;
    }
}

void LeafManager::FinishDirectionalMoveCycle() {
    _directionalMoveRunning = false;
    _directionalMoveAnimating = false;
    if (!_hasPendingDirectionalMove) return;
    // Copied first, because cancelling sets it to 0. The request is cleared before the new stroke
    // begins, so a stroke that finishes at once does not find it again and repeat.
    const float strength = _pendingDirectionalMoveStrengthMultiplier;
    CancelPendingDirectionalLeafMove();
    // The settings may have changed during the wait; if a stroke is no longer possible, the
    // request is dropped.
    if (CanStartDirectionalLeafMove()) StartDirectionalLeafMoveInternal(strength);
}

// ---- the dump --------------------------------------------------------------------------------

engine::JsonValue LeafManager::DumpRakeState() const {
    engine::JsonValue out = engine::JsonValue::MakeObject();
    const RakeCounters& c = _rakeCounters;
    out.Add("strokes", static_cast<std::int64_t>(c.strokes));
    out.Add("leavesMoved", static_cast<std::int64_t>(c.leavesMoved));
    // The mean per move, not per leaf: a leaf shifted by three strokes counts three times. It is
    // negative when the leaves went mostly towards the start of the line, and 0 before the first
    // move.
    out.Add("meanDisplacement",
            c.leavesMoved > 0 ? static_cast<float>(c.displacementAlongLine / static_cast<double>(c.leavesMoved)) : 0.0f);
    out.Add("preparing", _directionalMoveRunning);
    out.Add("animating", _directionalMoveAnimating);
    out.Add("pending", _hasPendingDirectionalMove);
    // Counts the candidates dealt with, moved or not; a deferred attempt is left out until the
    // leaf is settled. These last three start again from 0 with a new stroke, unlike the running
    // totals above.
    out.Add("lastStrokeExamined", static_cast<std::int64_t>(c.lastStrokeExamined));
    out.Add("lastStrokeMoved", static_cast<std::int64_t>(c.lastStrokeMoved));
    out.Add("lastStrokeFrames", static_cast<std::int64_t>(c.lastStrokeFrames));
    return out;
}

}  // namespace game
