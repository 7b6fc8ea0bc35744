#include "game/autoplay/AutoPlayer.h"

#include "engine/app/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/input/InputEvent.h"
#include "engine/render/Camera.h"
#include "game/control/PlayerLeafSelectionManager.h"
#include "game/control/PlayerMoveManager.h"
#include "game/foundation/GameInfo.h"
#include "game/foundation/GameLayers.h"
#include "game/handling/TrashBin.h"
#include "game/leafworld/LeafManager.h"
#include "game/player/PlayerManager.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

// Control: every frame the look is a mouse motion that covers half the angle still to turn
// (in pixels, from the engine's pixels-to-look factor and the player's sensitivity), so it
// settles in a few frames without overshooting, as a steady hand would. Walking holds W only
// while facing within 30° of the next point of the way. Everything the player does is an input
// event fed this frame and seen by the game in the next one.
//
// Giving up: a leaf that yields nothing (no leaf picked up) for giveUpSeconds is left alone for
// leaveAloneSeconds, so a leaf under a bench or behind a rail does not hold up the game; it is
// tried again later, and the area still completes with it when it can be reached at all.

namespace game {

namespace {

constexpr float Rad2Deg = 57.29577951f;

float WrapDegrees(float angle) {
    angle = std::fmod(angle + 180.0f, 360.0f);
    if (angle < 0) angle += 360.0f;
    return angle - 180.0f;
}

float Horizontal(const engine::Vector3& a, const engine::Vector3& b) { return std::hypot(a.x - b.x, a.z - b.z); }

struct Parts {
    PlayerManager* player = nullptr;
    LeafManager* leaves = nullptr;
    PlayerLeafSelectionManager* aim = nullptr;
    PlayerMoveManager* move = nullptr;
    TrashBin* bin = nullptr;
    engine::Transform* eyes = nullptr;
};
Parts g_parts;

}  // namespace

bool AutoPlayer::FindParts() {
    Parts p;
    p.player = PlayerManager::Instance();
    p.leaves = LeafManager::Instance();
    if (p.player) {
        p.aim = p.player->GetGameObject().GetComponent<PlayerLeafSelectionManager>();
        p.move = p.player->GetGameObject().GetComponent<PlayerMoveManager>();
    }
    if (p.aim && p.aim->selectionCamera.Get()) p.eyes = &p.aim->selectionCamera->GetTransform();
    p.bin = engine::World::Current().FindObjectOfType<TrashBin>();
    g_parts = p;
    return p.player && p.leaves && p.aim && p.move && p.eyes && p.bin;
}

engine::Vector3 AutoPlayer::Feet() const { return g_parts.player->GetTransform().Position(); }
engine::Vector3 AutoPlayer::Eye() const { return g_parts.eyes->Position(); }

void AutoPlayer::BuildNavigator() {
    const LeafGridData& grid = g_parts.leaves->GridData();
    YardNavigator::Settings s;
    // The leaf grid covers every area; a margin round it reaches the bin and the paths.
    const float margin = 4.0f;
    s.cellSize = 0.5f;
    s.origin = grid.origin - engine::Vector3(margin, 0, margin);
    s.columns = static_cast<int>(std::ceil((grid.cellSize * static_cast<float>(grid.columns) + 2 * margin) / s.cellSize));
    s.rows = static_cast<int>(std::ceil((grid.cellSize * static_cast<float>(grid.rows) + 2 * margin) / s.cellSize));
    s.bodyRadius = 0.45f;
    s.maxStep = 0.3f;
    // From head height over the highest ground (the shed's yard, 1.1 m): a lintel or a roof
    // beam above a doorway must not hide the floor under it.
    s.probeTop = 2.6f;
    s.groundMask = GameLayers::Mask(GameLayers::Ground) | GameLayers::Mask(GameLayers::Default);
    s.obstacleMask = GameLayers::Mask(GameLayers::Obstacle) | GameLayers::Mask(GameLayers::Interactable);
    _navigator.Build(s);
}

void AutoPlayer::Press(engine::KeyCode key) {
    bool& down = _keys[static_cast<int>(key)];
    if (down) return;
    down = true;
    engine::Input::Feed(engine::InputEvent::KeyDown(key));
}

void AutoPlayer::Release(engine::KeyCode key) {
    bool& down = _keys[static_cast<int>(key)];
    if (!down) return;
    down = false;
    engine::Input::Feed(engine::InputEvent::KeyUp(key));
}

void AutoPlayer::ReleaseAll() {
    for (int k = 0; k < static_cast<int>(std::size(_keys)); ++k) {
        if (_keys[k] && k < static_cast<int>(engine::KeyCode::Mouse0)) Release(static_cast<engine::KeyCode>(k));
    }
    if (_mouseDown) {
        engine::Input::Feed(engine::InputEvent::MouseButtonUp(0));
        _mouseDown = false;
    }
}

void AutoPlayer::Click() {
    if (_mouseDown) return;
    engine::Input::Feed(engine::InputEvent::MouseButtonDown(0));
    _mouseDown = true;
    _releaseMouseIn = 2;
    ++_tally.clicks;
}

float AutoPlayer::AimAt(const engine::Vector3& point) {
    const engine::Vector3 eye = Eye();
    const engine::Vector3 d = point - eye;
    const float yaw = g_parts.player->GetTransform().EulerAngles().y;
    const float yawError = WrapDegrees(std::atan2(d.x, d.z) * Rad2Deg - yaw);
    PlayerMoveManager& move = *g_parts.move;
    const float wantedPitch = std::clamp(std::atan2(-d.y, std::hypot(d.x, d.z)) * Rad2Deg, move.minPitch, move.maxPitch);
    const float pitchError = wantedPitch - move.CameraPitch();
    const float degreesPerPixel = engine::Input::MouseSensitivity * std::max(move.mouseSensitivity, 0.01f);
    const float dx = std::clamp(yawError * 0.5f / degreesPerPixel, -800.0f, 800.0f);
    const float dy = std::clamp(pitchError * 0.5f / degreesPerPixel, -800.0f, 800.0f);
    if (std::abs(dx) >= 0.5f || std::abs(dy) >= 0.5f) engine::Input::Feed(engine::InputEvent::MouseMotion({dx, dy}));
    return std::max(std::abs(yawError), std::abs(pitchError));
}

bool AutoPlayer::WalkTo(const engine::Vector3& goal, float within) {
    const engine::Vector3 feet = Feet();
    const double now = engine::Time::GameTime();
    if (Horizontal(feet, goal) <= within) {
        Release(engine::KeyCode::W);
        Release(engine::KeyCode::Space);
        return true;
    }
    const bool stalled = _keys[static_cast<int>(engine::KeyCode::W)] && now - _lastProgressTime > 1.5;
    if (_path.empty() || Horizontal(goal, _pathGoal) > 1.0f || (stalled && now - _lastReplanTime > 2.0)) {
        _navigator.FindPath(feet, goal, _path);
        _pathIndex = 0;
        _pathGoal = goal;
        _lastReplanTime = now;
        _lastProgressTime = now;
        _lastProgressPoint = feet;
    }
    if (Horizontal(feet, _lastProgressPoint) > 0.3f) {
        _lastProgressPoint = feet;
        _lastProgressTime = now;
    }
    while (_pathIndex + 1 < _path.size() && Horizontal(feet, _path[_pathIndex]) < 0.45f) ++_pathIndex;
    // The way ends at the cell nearest the goal; the last stretch goes straight at the goal.
    engine::Vector3 next = _path.empty() ? goal : _path[_pathIndex];
    if (_pathIndex + 1 >= _path.size() && Horizontal(feet, next) < 0.45f) next = goal;
    // Look ahead and a little down, as a person walking does.
    const float ahead = std::max(Horizontal(feet, next), 0.5f);
    const engine::Vector3 lookPoint{next.x, Eye().y - 0.3f * ahead, next.z};
    const engine::Vector3 d = lookPoint - Eye();
    const float yawError = WrapDegrees(std::atan2(d.x, d.z) * Rad2Deg - g_parts.player->GetTransform().EulerAngles().y);
    AimAt(lookPoint);
    if (std::abs(yawError) < 30.0f) Press(engine::KeyCode::W);
    else Release(engine::KeyCode::W);
    // Stuck against something for long: a jump, as a person would try.
    if (now - _lastProgressTime > 3.0) Press(engine::KeyCode::Space);
    else Release(engine::KeyCode::Space);
    return false;
}

int AutoPlayer::PickLeaf() {
    LeafArea area = LeafArea::MenLang;
    if (!g_parts.player->TryGetActiveLeafArea(area)) return -1;
    const double now = engine::Time::GameTime();
    const auto available = [&](int index) {
        const auto it = _leftAlone.find(index);
        return it == _leftAlone.end() || it->second <= now;
    };
    const int nearest = g_parts.leaves->FindNearestRemainingLeaf(area, Feet());
    if (nearest < 0 || available(nearest)) return nearest;
    std::vector<std::int32_t> near;
    for (float radius : {8.0f, 25.0f, 200.0f}) {
        near.clear();
        g_parts.leaves->FindRemainingLeavesNear(area, Feet(), radius, near);
        int best = -1;
        float bestDistance = 1e30f;
        for (std::int32_t index : near) {
            if (!available(index)) continue;
            const float distance = Horizontal(g_parts.leaves->AllLeaves()[static_cast<std::size_t>(index)].position, Feet());
            if (distance < bestDistance) bestDistance = distance, best = index;
        }
        if (best >= 0) return best;
    }
    // Every leaf left was given up on: try them all again.
    _leftAlone.clear();
    return nearest;
}

void AutoPlayer::StepCollect() {
    PlayerManager& player = *g_parts.player;
    const int carried = player.CollectedLeafCount();
    const int inFlight = player.CollectingLeafCount();
    const int target = PickLeaf();
    if (carried + inFlight >= player.MaxCollectedLeafCount() || (target < 0 && carried > 0)) {
        if (inFlight == 0) {
            _phase = Phase::Throw;
            _throwStarted = engine::Time::GameTime();
            _path.clear();
            _pathIndex = 0;
        }
        Release(engine::KeyCode::W);
        return;
    }
    if (target < 0) {
        Release(engine::KeyCode::W);
        return;
    }
    const double now = engine::Time::GameTime();
    if (target != _targetLeaf || carried + inFlight != _carriedAtTarget) {
        if (target != _targetLeaf) {
            _path.clear();
            _pathIndex = 0;
        }
        _targetLeaf = target;
        _targetSince = now;
        _carriedAtTarget = carried + inFlight;
    }
    if (now - _targetSince > giveUpSeconds) {
        _leftAlone[target] = now + leaveAloneSeconds;
        _targetLeaf = -1;
        return;
    }
    const engine::Vector3 leaf = g_parts.leaves->AllLeaves()[static_cast<std::size_t>(target)].position;
    if (!WalkTo(leaf, reachDistance)) return;
    const float error = AimAt(leaf);
    if (error < 6.0f && !g_parts.aim->SelectedLeaves().empty() && !g_parts.aim->IsCollectCooldownActive()) Click();
}

void AutoPlayer::StepThrow() {
    PlayerManager& player = *g_parts.player;
    if (player.CollectedLeafCount() == 0 && player.CollectingLeafCount() == 0) {
        Release(engine::KeyCode::Q);
        _phase = Phase::Collect;
        _path.clear();
        _pathIndex = 0;
        return;
    }
    const engine::Vector3 binPoint = g_parts.bin->TargetTransform().Position();
    // Stand a couple of metres from the bin on the side the player comes from; after a while
    // without getting rid of the leaves, try standing somewhere else round it.
    const double tried = engine::Time::GameTime() - _throwStarted;
    engine::Vector3 away = Feet() - binPoint;
    away.y = 0;
    if (glm::length(away) < 0.1f) away = {0, 0, -1};
    away = glm::normalize(away);
    const float turn = static_cast<float>(static_cast<int>(tried / 15.0)) * 1.0f;  // radians, per 15 s
    const engine::Vector3 side{away.x * std::cos(turn) - away.z * std::sin(turn), 0, away.x * std::sin(turn) + away.z * std::cos(turn)};
    const engine::Vector3 wanted = binPoint + side * 2.4f;
    const int standCell = _navigator.NearestWalkable(wanted, 2.0f);
    const engine::Vector3 stand = standCell >= 0 ? _navigator.CellCentre(standCell) : wanted;
    if (Horizontal(Feet(), binPoint) > 3.2f && !WalkTo(stand, 0.6f)) {
        Release(engine::KeyCode::Q);
        return;
    }
    Release(engine::KeyCode::W);
    AimAt(binPoint);
    // One press throws one batch: held for a moment, let go, pressed again while leaves are left.
    const double now = engine::Time::GameTime();
    const bool held = _keys[static_cast<int>(engine::KeyCode::Q)];
    if (held && now - _throwPressedAt > 0.5) {
        Release(engine::KeyCode::Q);
    } else if (!held && g_parts.aim->CurrentTrashBin() && now - _throwPressedAt > 0.6) {
        ++_tally.throws;
        _throwPressedAt = now;
        Press(engine::KeyCode::Q);
    }
}

void AutoPlayer::CheckAreas() {
    PlayerManager& player = *g_parts.player;
    std::vector<LeafArea> order;
    g_parts.leaves->GetSpawnAreaOrder(order);
    for (LeafArea area : order) {
        if (!player.IsAreaCompleted(area)) continue;
        if (std::find(_clearedAreas.begin(), _clearedAreas.end(), area) != _clearedAreas.end()) continue;
        _clearedAreas.push_back(area);
        if (_startFrames < 0) continue;  // complete before the demo started
        ++_tally.areasCleared;
        const GameInfo* info = GameInfo::Instance();
        const LeafAreaInfo* row = info ? info->GetAreaName(area) : nullptr;
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - _wallStart).count();
        char line[256];
        std::snprintf(line, sizeof line, "autoplay: cleared %s (%s) at %.1f s game time, %.1f s wall; coins %.2f, clicks %lld, throws %lld",
                      row && !row->areaName.empty() ? row->areaName.c_str() : "?", engine::EnumName(area).c_str(),
                      engine::Time::GameTime(), wall, static_cast<double>(player.CoinCount()),
                      static_cast<long long>(_tally.clicks), static_cast<long long>(_tally.throws));
        engine::Log::Info(line);
    }
    const bool allClear = !player.HasActiveLeafArea();
    if (allClear || (areasToClear > 0 && _tally.areasCleared >= areasToClear)) {
        _finished = true;
        ReleaseAll();
        engine::Log::Info(allClear ? "autoplay: every area is clear" : "autoplay: done");
        engine::Application::Quit();
    }
}

void AutoPlayer::OnUpdate() {
    if (_finished) return;
    if (_mouseDown && --_releaseMouseIn <= 0) {
        engine::Input::Feed(engine::InputEvent::MouseButtonUp(0));
        _mouseDown = false;
    }
    if (!FindParts()) return;
    if (!_navigator.IsBuilt()) {
        BuildNavigator();
        // Areas already clear in the save are not counted as this run's.
        _startFrames = -1;
        CheckAreas();
        _startFrames = 0;
        _wallStart = std::chrono::steady_clock::now();
    }
    _tally.gameTime = engine::Time::GameTime();
    _tally.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - _wallStart).count();
    switch (_phase) {
        case Phase::Start:
            // A first click into the game takes the mouse, as a person does.
            if (_startFrames++ == 2) Click();
            if (_startFrames > 6) _phase = Phase::Collect;
            return;
        case Phase::Collect: StepCollect(); break;
        case Phase::Throw: StepThrow(); break;
    }
    CheckAreas();
}

engine::JsonValue AutoPlayer::DumpState() const {
    engine::JsonValue state = engine::JsonValue::MakeObject();
    state.Add("finished", _finished);
    state.Add("areasCleared", _tally.areasCleared);
    state.Add("clicks", static_cast<std::int64_t>(_tally.clicks));
    state.Add("throws", static_cast<std::int64_t>(_tally.throws));
    state.Add("gameTime", _tally.gameTime);
    state.Add("wallSeconds", _tally.wallSeconds);
    return state;
}

}  // namespace game
