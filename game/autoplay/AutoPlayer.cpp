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
#include "game/foundation/Skill.h"
#include "game/handling/LeafBag.h"
#include "game/handling/ModeChangeUI.h"
#include "game/handling/PlayerLeafBagManager.h"
#include "game/handling/TrashBin.h"
#include "game/leafworld/LeafManager.h"
#include "game/player/PlayerManager.h"
#include "game/tools/SceneTool.h"
#include "game/tools/SceneToolUI.h"
#include "game/ui/JournalPanelUI.h"
#include "game/ui/LeafAreaCompletedUpgradeUI.h"
#include "game/ui/LeafAreaFreeUpgradeItemUI.h"
#include "game/ui/MenuManager.h"
#include "game/ui/PanelStack.h"
#include "game/ui/RankItem.h"
#include "engine/render/Screen.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

#include <algorithm>
#include <cmath>
#include <cctype>
#include <cstdio>
#include <string>

// Control: every frame the look is a mouse motion that covers half the angle still to turn
// (in pixels, from the engine's pixels-to-look factor and the player's sensitivity), so it
// settles in a few frames without overshooting, as a steady hand would. Walking holds W only
// while facing within 30° of the next point of the way. Everything the player does is an input
// event fed this frame and seen by the game in the next one.
//
// Giving up: a leaf that yields nothing (no leaf picked up) for giveUpSeconds is left alone for
// leaveAloneSeconds, so a leaf under a bench or behind a rail does not hold up the game; it is
// tried again later, and the area still completes with it when it can be reached at all.

//
// Shopping: it reads prices where a player sees them, the journal's upgrade rows (the new
// game's journal is turned to that tab once to look) and a tool's purchase panel (a tool whose
// price it has not seen yet is walked to and looked at). With its hands empty it goes for the
// next thing on its list once the coins shown pay for it: the medium bag (four times the load
// a trip to the bin), a quicker hand and more leaves a click, then the large bag; after that
// whichever of the hand's steps is cheapest. A cleared area's free step goes to the leaves per
// click first. Every button is clicked on screen at the centre of where it is laid out.

namespace game {

namespace {

// The shopping list, in order: each waits for the one before it.
struct Want {
    bool tool;
    int type;
};
// The bin is far from most of the yard, so the load a trip carries comes first: both bags, then
// the rake, then the hand.
const Want ShoppingList[] = {
    {true, static_cast<int>(ToolType::MediumLeafBag)},
    {true, static_cast<int>(ToolType::HighLeafBag)},
    {true, static_cast<int>(ToolType::Rake)},
};
// The hand's abilities, in the order a cleared area's free step goes to them; after the list,
// coins go to the step that quickens the picking most per coin.
const RankType HandSteps[] = {RankType::CollectLeafCount, RankType::CollectTime, RankType::ContinuesCollect};

// The price a row or panel shows ("$25", "25.00"): the first number in the text.
float ShownPrice(const engine::Text* text, float fallback) {
    if (!text) return fallback;
    const std::string& t = text->GetText();
    const std::size_t at = t.find_first_of("0123456789");
    if (at == std::string::npos) return fallback;
    try {
        std::string digits;
        for (std::size_t i = at; i < t.size() && (std::isdigit(static_cast<unsigned char>(t[i])) || t[i] == '.'); ++i) {
            if (t[i] != ',') digits += t[i];
        }
        return std::stof(digits);
    } catch (...) {
        return fallback;
    }
}

constexpr float Rad2Deg = 57.29577951f;
constexpr std::uint64_t LookLagFrames = 3;

float WrapDegrees(float angle) {
    angle = std::fmod(angle + 180.0f, 360.0f);
    if (angle < 0) angle += 360.0f;
    return angle - 180.0f;
}

// The memory the process holds now (resident set, kB), where the system tells it; -1 elsewhere.
long ResidentKilobytes() {
    std::FILE* status = std::fopen("/proc/self/status", "r");
    if (!status) return -1;
    char line[256];
    long kb = -1;
    while (std::fgets(line, sizeof line, status)) {
        if (std::sscanf(line, "VmRSS: %ld kB", &kb) == 1) break;
    }
    std::fclose(status);
    return kb;
}

float Horizontal(const engine::Vector3& a, const engine::Vector3& b) { return std::hypot(a.x - b.x, a.z - b.z); }

struct Parts {
    // The yard's panels, found once (a search of every object is not for every frame).
    engine::Ref<SceneToolUI> toolPanel;
    engine::Ref<LeafAreaCompletedUpgradeUI> completion;
    engine::Ref<JournalPanelUI> journal;
    std::vector<engine::Ref<TrashBin>> bins;
    PlayerManager* player = nullptr;
    LeafManager* leaves = nullptr;
    PlayerLeafSelectionManager* aim = nullptr;
    PlayerMoveManager* move = nullptr;
    PlayerLeafBagManager* bags = nullptr;
    TrashBin* bin = nullptr;  // the nearest bin to the player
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
        p.bags = p.player->GetGameObject().GetComponent<PlayerLeafBagManager>();
    }
    if (p.aim && p.aim->selectionCamera.Get()) p.eyes = &p.aim->selectionCamera->GetTransform();
    engine::World& world = engine::World::Current();
    if (g_parts.bins.empty() || !g_parts.bins.front().Get() || g_parts.player != p.player) {
        std::vector<TrashBin*> bins;
        world.FindObjectsOfType(bins);
        g_parts.bins.assign(bins.begin(), bins.end());
        g_parts.toolPanel = world.FindObjectOfType<SceneToolUI>(engine::IncludeInactive::Yes);
        g_parts.completion = world.FindObjectOfType<LeafAreaCompletedUpgradeUI>(engine::IncludeInactive::Yes);
        g_parts.journal = world.FindObjectOfType<JournalPanelUI>(engine::IncludeInactive::Yes);
    }
    p.toolPanel = g_parts.toolPanel;
    p.completion = g_parts.completion;
    p.journal = g_parts.journal;
    p.bins = std::move(g_parts.bins);
    // The yard has more than one bin: the one a player heads for is the nearest.
    if (p.player) {
        const engine::Vector3 feet = p.player->GetTransform().Position();
        float nearest = 1e30f;
        for (const engine::Ref<TrashBin>& ref : p.bins) {
            TrashBin* bin = ref.Get();
            if (!bin || !bin->GetGameObject().IsActiveInHierarchy()) continue;
            const float distance = Horizontal(bin->TargetTransform().Position(), feet);
            if (distance < nearest) nearest = distance, p.bin = bin;
        }
    }
    g_parts = std::move(p);
    return g_parts.player && g_parts.leaves && g_parts.aim && g_parts.move && g_parts.eyes && g_parts.bin;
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
    // A motion fed now shows in the view three frames later (the event reaches the input in the
    // next frame, the look hub samples it, the body turns the frame after): what is left to turn
    // is the error less the motions still on their way, and most of that is covered now, so the
    // look settles in a few frames instead of swinging past the leaf.
    const std::uint64_t frame = engine::Time::FrameCount();
    if (_motionFrames[0] == frame) return std::max(std::abs(yawError), std::abs(pitchError));  // turned already this frame
    engine::Vector2 pending{0, 0};
    for (int i = 0; i < 2; ++i) {
        if (_motionFrames[i] + LookLagFrames > frame) pending += _motionFed[i];
    }
    const float dx = std::clamp((yawError / degreesPerPixel - pending.x) * 0.7f, -800.0f, 800.0f);
    const float dy = std::clamp((pitchError / degreesPerPixel - pending.y) * 0.7f, -800.0f, 800.0f);
    _motionFed[1] = _motionFed[0];
    _motionFrames[1] = _motionFrames[0];
    _motionFed[0] = {0, 0};
    _motionFrames[0] = frame;
    if (std::abs(dx) >= 0.5f || std::abs(dy) >= 0.5f) {
        engine::Input::Feed(engine::InputEvent::MouseMotion({dx, dy}));
        _motionFed[0] = {dx, dy};
    }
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
    // A long straight stretch ahead: a dash (Shift, the on-screen dash button) once it is earned,
    // as often as it comes back.
    // Straight ahead is where the way runs on within 10° of the facing for the next 2.5 m.
    bool straight = Horizontal(feet, next) > 3.0f;
    if (!straight && _pathIndex + 5 < _path.size()) {
        const engine::Vector3 far = _path[_pathIndex + 5];
        const float bearing = std::atan2(far.x - feet.x, far.z - feet.z) * Rad2Deg;
        straight = Horizontal(feet, far) > 2.2f &&
                   std::abs(WrapDegrees(bearing - g_parts.player->GetTransform().EulerAngles().y)) < 10.0f;
    }
    if (std::abs(yawError) < 8.0f && straight && now - _lastDashAt > 1.05 && g_parts.player->CanDash()) {
        Tap(engine::KeyCode::LeftShift);
        _lastDashAt = now;
        ++_tally.dashes;
    }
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
    // Standing at a patch, the eye moves on to the leaf next to the one just taken, as a person
    // works across it, rather than swinging round to whatever lies nearest the feet: a leaf
    // close to where the aim was, in reach and ahead.
    if (_targetLeaf >= 0 && static_cast<std::size_t>(_targetLeaf) < g_parts.leaves->AllLeaves().size()) {
        const engine::Vector3 last = g_parts.leaves->AllLeaves()[static_cast<std::size_t>(_targetLeaf)].position;
        const engine::Vector3 feet = Feet();
        const float yaw = g_parts.player->GetTransform().EulerAngles().y;
        std::vector<std::int32_t> near;
        g_parts.leaves->FindRemainingLeavesNear(area, last, 1.5f, near);
        int best = -1;
        float bestScore = 1e30f;
        for (std::int32_t index : near) {
            if (!available(index)) continue;
            const engine::Vector3 p = g_parts.leaves->AllLeaves()[static_cast<std::size_t>(index)].position;
            const float fromFeet = Horizontal(p, feet);
            if (fromFeet < 1.0f || fromFeet > reachDistance + 1.5f) continue;
            const float turn = std::abs(WrapDegrees(std::atan2(p.x - feet.x, p.z - feet.z) * Rad2Deg - yaw));
            if (turn > 50.0f) continue;
            const float score = Horizontal(p, last);
            if (score < bestScore) bestScore = score, best = index;
        }
        if (best >= 0) return best;
    }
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
    // Leaves starting to fly to the hand: the hand's cooldown starts now.
    if (carried + inFlight > _handCountSeen) _lastPickUpAt = engine::Time::GameTime();
    _handCountSeen = carried + inFlight;
    const int target = PickLeaf();
    const bool holdingBag = g_parts.bags && g_parts.bags->HasHeldLeafBag();
    const double nowTime = engine::Time::GameTime();
    // Hands full far from the bin, once bags can be tied: the load goes into a bag carried along,
    // and the next load with it, so a trip to the bin takes two.
    if (carried >= player.MaxCollectedLeafCount() && inFlight == 0 && g_parts.bags && !holdingBag && player.CanCreateLeafbag() &&
        nowTime >= _noBagsUntil && Horizontal(Feet(), g_parts.bin->TargetTransform().Position()) > 12.0f) {
        _phase = Phase::Bag;
        _afterBag = Phase::Collect;
        _bagStarted = nowTime;
        Release(engine::KeyCode::W);
        return;
    }
    if (carried + inFlight >= player.MaxCollectedLeafCount() || (target < 0 && (carried > 0 || holdingBag))) {
        if (inFlight == 0) {
            _phase = Phase::Throw;
            _walkOnToBin = false;
            _binUnseenFrames = 0;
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
    const engine::Vector3 leaf = g_parts.leaves->AllLeaves()[static_cast<std::size_t>(target)].position;
    if (target != _targetLeaf) {
        _path.clear();
        _pathIndex = 0;
        _targetLeaf = target;
        _targetSince = now;
        _targetBestDistance = 1e30f;
    }
    // Getting closer to the leaf counts as getting on with it.
    if (Horizontal(Feet(), leaf) < _targetBestDistance - 0.3f) {
        _targetBestDistance = Horizontal(Feet(), leaf);
        _targetSince = now;
    }
    // Giving up counts the time spent aiming without picking anything up, whichever leaf is
    // aimed at (two leaves can take turns as the nearest), not the walk there.
    if (carried + inFlight != _carriedAtTarget) {
        _carriedAtTarget = carried + inFlight;
        _aimWithoutPickUp = 0;
        _targetSince = now;
    }
    // A leaf the walk cannot get to (the way ends short of it, or the body is stuck) is given
    // up the same way: neither nearer nor any leaf taken for as long.
    if (_aimWithoutPickUp > giveUpSeconds || now - _targetSince > giveUpSeconds) {
        _leftAlone[target] = now + leaveAloneSeconds;
        _targetLeaf = -1;
        _aimWithoutPickUp = 0;
        return;
    }
    // On the way, whatever the aim outlines is picked up too, as a person sweeping past does.
    const bool aimHasLeaves = !g_parts.aim->SelectedLeaves().empty() && !g_parts.aim->IsCollectCooldownActive();
    if (!WalkTo(leaf, reachDistance)) {
        Release(engine::KeyCode::S);
        if (aimHasLeaves) Click();
        _tally.walkSeconds += engine::Time::DeltaTime();
        return;
    }
    // Now and then the rake first, pulling the leaves ahead together (Tab, hold R, Tab).
    if (now >= _nextRakeAt && player.IsToolOwned(ToolType::Rake) && ModeChangeUI::Current()) {
        _phase = Phase::Rake;
        _rakeStage = 0;
        _rakeStarted = now;
        _rakePoint = leaf;
        Release(engine::KeyCode::W);
        return;
    }
    _tally.aimSeconds += engine::Time::DeltaTime();
    _aimWithoutPickUp += engine::Time::DeltaTime();
    const float error = AimAt(leaf);
    // A leaf under the feet cannot be seen: a step back brings it in front.
    if (Horizontal(Feet(), leaf) < 0.8f) Press(engine::KeyCode::S);
    else Release(engine::KeyCode::S);
    // The press is seen in the next frame, and a press sweeps the aim afresh: so it goes down a
    // frame before the hand is ready again (the cooldown the journal shows, from the moment
    // leaves last flew off), whether or not the outline has caught up yet.
    const double ready = _lastPickUpAt + player.CollectCooldown();
    if (error < 6.0f && now + engine::Time::DeltaTime() >= ready - 0.001 &&
        (!g_parts.aim->SelectedLeaves().empty() || now - _lastBlindClickAt > 0.25)) {
        if (g_parts.aim->SelectedLeaves().empty()) _lastBlindClickAt = now;
        Click();
    }
}

LeafBag* AutoPlayer::LooseBagNear(const engine::Vector3& point, float radius) const {
    std::vector<LeafBag*> bags;
    engine::World::Current().FindObjectsOfType(bags);
    LeafBag* best = nullptr;
    float bestDistance = radius;
    for (LeafBag* bag : bags) {
        if (bag->IsHeld() || bag->IsRecycled() || !bag->GetGameObject().IsActiveInHierarchy()) continue;
        const float distance = Horizontal(bag->GetTransform().Position(), point);
        if (distance <= bestDistance) bestDistance = distance, best = bag;
    }
    return best;
}

void AutoPlayer::StepBag() {
    const double now = engine::Time::GameTime();
    PlayerLeafBagManager& bags = *g_parts.bags;
    const auto done = [&](bool failed) {
        Release(engine::KeyCode::F);
        Release(engine::KeyCode::W);
        if (failed) _noBagsUntil = now + 30.0;
        _phase = _afterBag;
        _path.clear();
        _pathIndex = 0;
        _throwStarted = now;
    };
    if (bags.HasHeldLeafBag()) {
        done(false);
        return;
    }
    if (now - _bagStarted > 12.0) {
        done(true);
        return;
    }
    Release(engine::KeyCode::W);
    // The tie button shows while the load is full: held until the bag is tied.
    if (bags.CanTieFullBag()) {
        Press(engine::KeyCode::F);
        return;
    }
    if (_keys[static_cast<int>(engine::KeyCode::F)]) {
        Release(engine::KeyCode::F);
        ++_tally.bagsTied;
    }
    LeafBag* bag = LooseBagNear(_afterBag == Phase::Throw ? g_parts.bin->TargetTransform().Position() : Feet(), 6.0f);
    if (!bag) {
        done(false);
        return;
    }
    const engine::Vector3 at = bag->GetTransform().Position();
    if (Horizontal(Feet(), at) > 2.2f) {
        WalkTo(at, 1.6f);
        return;
    }
    Release(engine::KeyCode::Space);
    const float error = AimAt(at);
    if (error < 6.0f && g_parts.aim->CurrentLeafBag() == bag && now - _lastPickAt > 0.6) {
        Tap(engine::KeyCode::E);
        _lastPickAt = now;
    }
}

void AutoPlayer::StepRake() {
    const double now = engine::Time::GameTime();
    ModeChangeUI* mode = ModeChangeUI::Current();
    const auto toggle = [&] {
        if (now - _lastTabAt > 0.3) {
            Tap(engine::KeyCode::Tab);
            _lastTabAt = now;
        }
    };
    AimAt(_rakePoint);
    if (!mode || now - _rakeStarted > 8.0) {
        Release(engine::KeyCode::R);
        if (mode && mode->IsRakeMode()) {
            toggle();
            return;
        }
        _phase = Phase::Collect;
        _nextRakeAt = now + rakeEverySeconds;
        return;
    }
    switch (_rakeStage) {
        case 0:  // to rake mode
            if (!mode->IsRakeMode()) toggle();
            else if (now - _lastTabAt > 0.4) _rakeStage = 1, _rakeHoldStart = now;
            return;
        case 1:  // the rake held down for a full stroke
            Press(engine::KeyCode::R);
            if (now - _rakeHoldStart > 1.6) {
                Release(engine::KeyCode::R);
                ++_tally.rakeHolds;
                _rakeStage = 2;
                _rakeHoldStart = now;
            }
            return;
        default:  // the stroke settles, then back to collecting
            if (now - _rakeHoldStart < 0.5) return;
            if (mode->IsRakeMode()) {
                toggle();
                return;
            }
            _phase = Phase::Collect;
            _nextRakeAt = now + rakeEverySeconds;
            return;
    }
}

void AutoPlayer::StepThrow() {
    PlayerManager& player = *g_parts.player;
    const double nowTime = engine::Time::GameTime();
    PlayerLeafBagManager* bags = g_parts.bags;
    const bool holdingBag = bags && bags->HasHeldLeafBag();
    const bool bagFlying = nowTime - _bagThrownAt < 1.2;
    const engine::Vector3 binPoint = g_parts.bin->TargetTransform().Position();
    // A bag lying by the bin (one that missed, or the load just tied there). One look a frame:
    // it searches the world's objects.
    LeafBag* const looseAtBin = LooseBagNear(binPoint, 6.0f);
    if (player.CollectedLeafCount() == 0 && player.CollectingLeafCount() == 0 && !holdingBag && !bagFlying && !looseAtBin) {
        Release(engine::KeyCode::Q);
        _phase = Phase::Collect;
        _path.clear();
        _pathIndex = 0;
        return;
    }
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
    // Leaves are thrown from as far as the aim reaches the bin; a bag, which flies low, from
    // nearer. On the way the eyes are on the bin once it is close, so the aim finds it.
    const float throwFrom = holdingBag || (bags && bags->CanTieFullBag()) || looseAtBin ? 4.5f : 6.5f;
    const float fromBin = Horizontal(Feet(), binPoint);
    const bool inReach = fromBin <= 3.2f || (fromBin <= throwFrom && !_walkOnToBin);
    // Walking on after the aim failed to find the bin from afar goes right up to it.
    if (!inReach && !(_walkOnToBin ? WalkTo(binPoint, 3.0f) : WalkTo(stand, 0.6f))) {
        Release(engine::KeyCode::Q);
        return;
    }
    Release(engine::KeyCode::W);
    const float error = AimAt(binPoint);
    const double now = engine::Time::GameTime();
    // Facing the bin from afar without the aim finding it (a post or a rail in the way): on to
    // the usual spot beside it.
    if (!g_parts.aim->CurrentTrashBin() && fromBin > 3.2f && !_walkOnToBin) {
        if (error < 3.0f && ++_binUnseenFrames > 12) _walkOnToBin = true;
        return;
    }
    _binUnseenFrames = 0;
    // The bag in the hand goes first: thrown (G) at the bin once it is in the crosshair.
    if (holdingBag) {
        Release(engine::KeyCode::Q);
        if (error < 3.0f && g_parts.aim->CurrentTrashBin() && now - _bagThrownAt > 0.8) {
            Tap(engine::KeyCode::G);
            _bagThrownAt = now;
            ++_tally.bagsThrown;
        }
        return;
    }
    if (bagFlying) return;
    // A bag that missed, or the load tied at the bin: picked up and thrown again.
    if (looseAtBin ||
        (bags && bags->CanTieFullBag() && player.CollectingLeafCount() == 0 && now >= _noBagsUntil)) {
        _phase = Phase::Bag;
        _afterBag = Phase::Throw;
        _bagStarted = now;
        return;
    }
    // One press throws batches until twenty have gone or the hands are empty: let go as soon as
    // the count stops falling, pressed again the next frame while leaves are left.
    const bool held = _keys[static_cast<int>(engine::KeyCode::Q)];
    const int carried = player.CollectedLeafCount();
    if (held) {
        const bool stopped = carried == _carriedAtThrowFrame && now - _throwPressedAt > 0.12;
        if (stopped || now - _throwPressedAt > 0.6) Release(engine::KeyCode::Q);
    } else if (g_parts.aim->CurrentTrashBin() && carried > 0 && now - _throwPressedAt > 0.1) {
        ++_tally.throws;
        _throwPressedAt = now;
        Press(engine::KeyCode::Q);
    }
    _carriedAtThrowFrame = carried;
}

void AutoPlayer::TakeShot(const char* tag) {
    std::string stem = shotBase;
    if (stem.size() > 4 && stem.compare(stem.size() - 4, 4, ".png") == 0) stem.resize(stem.size() - 4);
    char number[32];
    std::snprintf(number, sizeof number, "-%04d", ++_shotNumber);
    engine::Application::RequestScreenshot(stem + number + tag + ".png");
}

void AutoPlayer::Tap(engine::KeyCode key) {
    Press(key);
    _taps.push_back(key);
}

bool AutoPlayer::PointerBusy() const {
    return _pointerStage != 0 || engine::Time::GameTime() - _pointerDoneAt < 0.4;
}

bool AutoPlayer::ClickOnScreen(engine::GameObject& target) {
    if (PointerBusy() || !target.IsActiveInHierarchy()) return false;
    const engine::Rect r = engine::RectTransform::FrameOf(target).ScreenRect();
    // Laid out from the bottom-left; the pointer counts from the top-left.
    const engine::Vector2 centre{r.x + r.width * 0.5f, static_cast<float>(engine::Screen::Height()) - (r.y + r.height * 0.5f)};
    engine::Input::Feed(engine::InputEvent::MousePlace(centre));
    _pointerStage = 1;
    ++_tally.clicks;
    return true;
}

void AutoPlayer::StepPointer() {
    if (_pointerStage == 1) {
        engine::Input::Feed(engine::InputEvent::MouseButtonDown(0));
        _pointerStage = 2;
    } else if (_pointerStage == 2) {
        engine::Input::Feed(engine::InputEvent::MouseButtonUp(0));
        _pointerStage = 0;
        _pointerDoneAt = engine::Time::GameTime();
    }
}

void AutoPlayer::Bought(std::string what, float price, bool free) {
    Purchase p{std::move(what), price, engine::Time::GameTime(), free};
    if (!free) _tally.coinsSpent += price;
    char line[200];
    std::snprintf(line, sizeof line, "autoplay: %s %s%s at %.1f s game time", free ? "took" : "bought", p.what.c_str(),
                  free ? " for free" : (" for " + std::to_string(static_cast<int>(std::lround(price))) + " coins").c_str(),
                  p.gameTime);
    engine::Log::Info(line);
    _purchases.push_back(std::move(p));
}

void AutoPlayer::CheckPending() {
    if (_pendingKind == 0) return;
    const double now = engine::Time::GameTime();
    bool done = false;
    std::string what;
    if (_pendingKind == 1) {
        const RankType type = static_cast<RankType>(_pendingType);
        done = g_parts.player->GetRank(type) > _pendingBefore;
        what = engine::EnumName(type) + " " + std::to_string(_pendingBefore + 1);
    } else {
        // The tool left the yard.
        std::vector<SceneTool*> tools;
        engine::World::Current().FindObjectsOfType(tools);
        done = std::none_of(tools.begin(), tools.end(), [&](SceneTool* t) {
            return t->HasToolInfo() && static_cast<int>(t->GetToolType()) == _pendingType;
        });
        what = engine::EnumName(static_cast<ToolType>(_pendingType));
    }
    if (done) {
        Bought(what, _pendingPrice, _pendingFree);
        // The next step's price is on the journal's row, not seen yet.
        if (_pendingKind == 1) _rankPrice.erase(_pendingType);
        if (!_pendingFree && _planStep < std::size(ShoppingList) && ShoppingList[_planStep].tool == (_pendingKind == 2) &&
            ShoppingList[_planStep].type == _pendingType) {
            ++_planStep;
        }
        _pendingKind = 0;
    } else if (now - _pendingAt > 5.0) {
        _pendingKind = 0;  // the click missed; what is still wanted is tried again
    }
}

bool AutoPlayer::HandleMenu() {
    // Once in the yard there is no menu to look for.
    if (PlayerManager::Instance()) return false;
    MenuManager* menu = engine::World::Current().FindObjectOfType<MenuManager>();
    if (!menu) return false;
    if (_panelSince < 0) _panelSince = engine::Time::GameTime();
    // A moment to look at the title, as a person would; then the start button.
    if (!menu->IsLoading() && menu->startButton.Get() && engine::Time::GameTime() - _panelSince > 1.0) {
        ClickOnScreen(menu->startButton->GetGameObject());
    }
    return true;
}

void AutoPlayer::HandleCompletion() {
    LeafAreaCompletedUpgradeUI* panel = g_parts.completion.Get();
    if (!panel) return;
    if (!panel->upgradeConsumed && _pendingKind == 0) {
        // The free step: the leaves per click first, then the rest of the hand, then any.
        LeafAreaFreeUpgradeItemUI* best = nullptr;
        int bestOrder = 1 << 20;
        for (const auto& ref : panel->itemPool) {
            LeafAreaFreeUpgradeItemUI* row = ref.Get();
            if (!row || !row->GetGameObject().IsActiveInHierarchy() || !row->upgradeButton.Get()) continue;
            if (!row->upgradeButton->IsInteractable()) continue;
            // More leaves a click first (its steps soon cost more than an area pays), then the
            // rest of the hand, then any.
            const auto it = std::find(std::begin(HandSteps), std::end(HandSteps), row->rankType);
            const int order = it != std::end(HandSteps) ? static_cast<int>(it - std::begin(HandSteps)) : 100 + static_cast<int>(row->rankType);
            if (order < bestOrder) bestOrder = order, best = row;
        }
        if (best) {
            if (ClickOnScreen(best->upgradeButton->GetGameObject())) {
                _pendingKind = 1;
                _pendingType = static_cast<int>(best->rankType);
                _pendingBefore = g_parts.player->GetRank(best->rankType);
                _pendingPrice = 0;
                _pendingFree = true;
                _pendingAt = engine::Time::GameTime();
            }
            return;
        }
    }
    if (_pendingKind != 0) return;
    if (panel->continueButton.Get()) ClickOnScreen(panel->continueButton->GetGameObject());
}

void AutoPlayer::HandleJournal() {
    JournalPanelUI* journal = g_parts.journal.Get();
    if (!journal || journal->CurrentState() != JournalPanelUI::State::Open) return;
    if (!_wantJournal || _pendingKind != 0) {
        if (_pendingKind == 0 && !PointerBusy() && !_keys[static_cast<int>(engine::KeyCode::Escape)]) Tap(engine::KeyCode::Escape);
        return;
    }
    if (journal->SelectedTab() != ToogleType::Upgrade) {
        for (const JournalPage& page : journal->journalList) {
            if (page.type == ToogleType::Upgrade && page.toogleButton.Get()) ClickOnScreen(page.toogleButton->GetGameObject());
        }
        return;
    }
    if (PointerBusy()) return;
    std::vector<RankItem*> rows;
    engine::World::Current().FindObjectsOfType(rows);
    const float coins = g_parts.player->CoinCount();
    RankItem* buy = nullptr;
    for (RankItem* row : rows) {
        const int type = static_cast<int>(row->rankType);
        _rankSeen[type] = row->currentRank;
        if (row->IsMaxRank()) {
            _rankPrice[type] = 1e30f;
            continue;
        }
        _rankPrice[type] = ShownPrice(row->rankItemNeedCoinText.Get(), row->coastCoin);
    }
    const auto affordable = [&](RankItem* row) {
        return row && !row->IsMaxRank() && !row->CanUpgradeByAd() && row->upgradeButton.Get() && row->upgradeButton->IsInteractable() &&
               _rankPrice[static_cast<int>(row->rankType)] <= coins;
    };
    const auto rowOf = [&](RankType type) -> RankItem* {
        for (RankItem* row : rows)
            if (row->rankType == type) return row;
        return nullptr;
    };
    if (_planStep < std::size(ShoppingList)) {
        const Want& want = ShoppingList[_planStep];
        if (!want.tool) {
            // A step of the hand is taken when the coins pay for it at this look, else the list
            // goes on (the free steps may have made it dearer than it was).
            RankItem* row = rowOf(static_cast<RankType>(want.type));
            if (row && affordable(row)) buy = row;
            else ++_planStep;
        }
    } else if (const int best = BestPaidStep(); best >= 0) {
        RankItem* row = rowOf(static_cast<RankType>(best));
        if (affordable(row)) buy = row;
    }
    if (!buy) {
        _wantJournal = false;  // nothing to buy now: closed on the next frame
        _nextShopTime = engine::Time::GameTime() + 15.0;
        return;
    }
    if (ClickOnScreen(buy->upgradeButton->GetGameObject())) {
        _pendingKind = 1;
        _pendingType = static_cast<int>(buy->rankType);
        _pendingBefore = g_parts.player->GetRank(buy->rankType);
        _pendingPrice = _rankPrice[_pendingType];
        _pendingFree = false;
        _pendingAt = engine::Time::GameTime();
    }
}

float AutoPlayer::StepGain(RankType type) const {
    const PlayerManager& player = *g_parts.player;
    const Skill* next = nullptr;
    if (!player.TryGetNextSkill(type, next) || !next || next->rankValue.empty()) return 0;
    // Leaves a second while the hand is the limit: leaves a press over the time between presses,
    // which is the cooldown rounded up to whole frames.
    const float frame = std::max(static_cast<float>(engine::Time::DeltaTime()), 1.0f / 240.0f);
    // Turning the eye from the leaves just taken to the next takes about 0.2 s: a shorter
    // cooldown than that does not pick any quicker.
    const auto rate = [frame](float count, float cooldown) {
        return count / std::max(std::ceil(std::max(cooldown, 0.01f) / frame - 0.001f) * frame, 0.2f);
    };
    const float count = player.GetCurrentRankValue(RankType::CollectLeafCount);
    const float cooldown = player.GetCurrentRankValue(RankType::CollectTime);
    const float now = rate(count, cooldown);
    if (now <= 0) return 0;
    if (type == RankType::CollectLeafCount) return rate(next->rankValue.front(), cooldown) / now - 1.0f;
    if (type == RankType::CollectTime) return rate(count, next->rankValue.front()) / now - 1.0f;
    return 0;  // holding to collect is no quicker than clicking as fast as the hand allows
}

int AutoPlayer::BestPaidStep() const {
    // Among the steps the coins pay for now, the one worth most per coin; when none, the one to
    // save for. A step that does not quicken the hand still comes last.
    const float coins = g_parts.player->CoinCount();
    int best = -1, bestAffordable = -1;
    float bestValue = 0, bestAffordableValue = 0;
    for (RankType type : HandSteps) {
        const auto price = _rankPrice.find(static_cast<int>(type));
        if (price != _rankPrice.end() && price->second >= 1e29f) continue;  // at its top
        const float cost = price == _rankPrice.end() ? 1.0f : std::max(price->second, 1.0f);
        const float value = std::max(StepGain(type), 0.0f) / cost + 1e-7f / cost;
        if (value > bestValue) bestValue = value, best = static_cast<int>(type);
        if ((price == _rankPrice.end() || price->second <= coins) && value > bestAffordableValue) {
            bestAffordableValue = value, bestAffordable = static_cast<int>(type);
        }
    }
    return bestAffordable >= 0 ? bestAffordable : best;
}

void AutoPlayer::HandleToolPanel() {
    SceneToolUI* panel = g_parts.toolPanel.Get();
    if (!panel || panel->IsSliding() || !panel->IsOpen() || _pendingKind != 0 || PointerBusy()) return;
    SceneTool* tool = panel->CurrentSceneTool();
    if (!tool || !tool->HasToolInfo()) return;
    const int type = static_cast<int>(tool->GetToolType());
    const float price = ShownPrice(panel->toolCoin.Get(), tool->ToolCoin());
    _toolPrice[type] = price;
    const bool wanted = type == _wantTool;
    if (wanted && price <= g_parts.player->CoinCount() && panel->buyButton.Get() && panel->buyButton->IsInteractable()) {
        if (ClickOnScreen(panel->buyButton->GetGameObject())) {
            _pendingKind = 2;
            _pendingType = type;
            _pendingPrice = price;
            _pendingFree = false;
            _pendingAt = engine::Time::GameTime();
        }
        return;
    }
    // Too dear for now (the price is remembered), or not the one wanted: back to the yard.
    _wantTool = -1;
    if (panel->cancelButton.Get()) ClickOnScreen(panel->cancelButton->GetGameObject());
}

bool AutoPlayer::HandlePanels() {
    SceneToolUI* toolPanel = g_parts.toolPanel.Get();
    LeafAreaCompletedUpgradeUI* completion = g_parts.completion.Get();
    const bool toolOpen = toolPanel && (toolPanel->IsOpen() || toolPanel->IsSliding());
    const bool completionOpen = completion && completion->IsPanelShown();
    if (!toolOpen && !completionOpen && !PanelStack::AnyOpen() && _pointerStage == 0) {
        if (_panelSince >= 0) {
            // Back in the yard: the pointer to the middle, where the crosshair is.
            engine::Input::Feed(engine::InputEvent::MousePlace(
                {static_cast<float>(engine::Screen::Width()) * 0.5f, static_cast<float>(engine::Screen::Height()) * 0.5f}));
        }
        _panelSince = -1;
        _completionShot = false;
        return false;
    }
    Release(engine::KeyCode::W);
    Release(engine::KeyCode::S);
    Release(engine::KeyCode::Q);
    Release(engine::KeyCode::Space);
    const double now = engine::Time::GameTime();
    if (_panelSince < 0) _panelSince = now;
    // Panels slide in; a person waits for them to settle before pointing.
    if (now - _panelSince < 0.8 || _pointerStage != 0) return true;
    if (completionOpen && shotSeconds > 0 && !_completionShot) {
        _completionShot = true;
        TakeShot("-cleared");
    }
    if (!completionOpen) _completionShot = false;
    if (completionOpen) HandleCompletion();
    else if (toolOpen) HandleToolPanel();
    else if (JournalPanelUI* journal = g_parts.journal.Get(); journal && journal->IsOpenOrOpening()) HandleJournal();
    else if (now - _lastEscapeTime > 0.5 && !PointerBusy()) {
        // Any other panel: closed, as a player who only wants to play on does.
        _lastEscapeTime = now;
        Tap(engine::KeyCode::Escape);
    }
    return true;
}

bool AutoPlayer::ChooseShopping() {
    const float coins = g_parts.player->CoinCount();
    if (_rankPrice.empty()) {
        _wantJournal = true;  // a first look at the prices
    } else if (_planStep < std::size(ShoppingList)) {
        const Want& want = ShoppingList[_planStep];
        if (want.tool) {
            const auto price = _toolPrice.find(want.type);
            // A price not seen yet is worth a walk once there is something to pay with.
            if (price == _toolPrice.end() ? coins >= 5.0f : price->second <= coins) {
                std::vector<SceneTool*> tools;
                engine::World::Current().FindObjectsOfType(tools);
                const bool there = std::any_of(tools.begin(), tools.end(), [&](SceneTool* t) {
                    return t->CanBeInspected() && static_cast<int>(t->GetToolType()) == want.type;
                });
                if (!there) {
                    ++_planStep;  // owned already
                    return false;
                }
                _wantTool = want.type;
                _phase = Phase::Tool;
                _toolStarted = engine::Time::GameTime();
                _toolClicked = false;
                _path.clear();
                _pathIndex = 0;
                return true;
            }
        } else {
            const auto price = _rankPrice.find(want.type);
            if (price == _rankPrice.end() || price->second <= coins) _wantJournal = true;
        }
    } else {
        const int best = BestPaidStep();
        const auto price = _rankPrice.find(best);
        if (best >= 0 && (price == _rankPrice.end() || price->second <= coins)) _wantJournal = true;
    }
    if (_wantJournal) {
        Release(engine::KeyCode::W);
        Tap(engine::KeyCode::J);
        return true;
    }
    return false;
}

void AutoPlayer::StepTool() {
    const double now = engine::Time::GameTime();
    SceneTool* tool = nullptr;
    std::vector<SceneTool*> tools;
    engine::World::Current().FindObjectsOfType(tools);
    for (SceneTool* t : tools) {
        if (t->CanBeInspected() && static_cast<int>(t->GetToolType()) == _wantTool) tool = t;
    }
    const auto back = [&] {
        Release(engine::KeyCode::W);
        _wantTool = -1;
        _phase = Phase::Collect;
        _path.clear();
        _pathIndex = 0;
        _nextShopTime = now + 20.0;
    };
    if (!tool || _wantTool < 0 || now - _toolStarted > 90.0) {
        back();
        return;
    }
    const engine::Vector3 at = tool->GetTransform().Position();
    const engine::Vector3 look = at + engine::Vector3{0, 0.5f, 0};
    if (Horizontal(Feet(), at) > 2.4f) {
        const int cell = _navigator.NearestWalkable(at, 3.0f);
        WalkTo(cell >= 0 ? _navigator.CellCentre(cell) : at, 0.3f);
        return;
    }
    Release(engine::KeyCode::W);
    Release(engine::KeyCode::Space);
    const float error = AimAt(look);
    if (error < 5.0f && g_parts.aim->CurrentSceneTool() == tool && !_mouseDown) Click();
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
        char line[400];
        std::snprintf(line, sizeof line, "autoplay: cleared %s (%s) at %.1f s game time, %.1f s wall; coins %.2f, clicks %lld, throws %lld, upgrades bought %zu, memory %ld kB; so far walking %.0f s, aiming %.0f s, at the bin %.0f s",
                      row && !row->areaName.empty() ? row->areaName.c_str() : "?", engine::EnumName(area).c_str(),
                      engine::Time::GameTime(), wall, static_cast<double>(player.CoinCount()),
                      static_cast<long long>(_tally.clicks), static_cast<long long>(_tally.throws), _purchases.size(), ResidentKilobytes(),
                      _tally.walkSeconds, _tally.aimSeconds, _tally.binSeconds);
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
    for (engine::KeyCode key : _taps) Release(key);
    _taps.clear();
    if (_mouseDown && --_releaseMouseIn <= 0) {
        engine::Input::Feed(engine::InputEvent::MouseButtonUp(0));
        _mouseDown = false;
    }
    StepPointer();
    if (shotSeconds > 0 && engine::Time::GameTime() >= _nextShotTime) {
        _nextShotTime = engine::Time::GameTime() + shotSeconds;
        TakeShot("");
    }
    // The start menu: its start button, as a person clicks it.
    if (HandleMenu()) return;
    if (!FindParts()) return;
    if (!_navigator.IsBuilt()) {
        BuildNavigator();
        // Areas already clear in the save are not counted as this run's.
        _startFrames = -1;
        CheckAreas();
        _startFrames = 0;
        _panelSince = -1;
    }
    _tally.gameTime = engine::Time::GameTime();
    _tally.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - _wallStart).count();
    CheckPending();
    // A panel in front of the yard (the journal, a tool's purchase panel, the free upgrade after
    // an area): dealt with on screen.
    if (HandlePanels()) {
        _tally.panelSeconds += engine::Time::DeltaTime();
        CheckAreas();
        return;
    }
    Release(engine::KeyCode::Escape);
    if (_phase != Phase::Collect) Release(engine::KeyCode::S);  // the step back is for aiming only
    switch (_phase) {
        case Phase::Start:
            // A first click into the game takes the mouse, as a person does.
            if (_startFrames++ == 2) Click();
            if (_startFrames > 6) _phase = Phase::Collect;
            return;
        case Phase::Collect:
            if (g_parts.player->CollectedLeafCount() == 0 && g_parts.player->CollectingLeafCount() == 0 &&
                engine::Time::GameTime() >= _nextShopTime && _pendingKind == 0) {
                _nextShopTime = engine::Time::GameTime() + 2.0;
                if (ChooseShopping()) break;
            }
            StepCollect();
            break;
        case Phase::Throw:
            _tally.binSeconds += engine::Time::DeltaTime();
            StepThrow();
            break;
        case Phase::Shop: _phase = Phase::Collect; break;
        case Phase::Tool:
            _tally.toolSeconds += engine::Time::DeltaTime();
            StepTool();
            break;
        case Phase::Bag:
            _tally.bagSeconds += engine::Time::DeltaTime();
            StepBag();
            break;
        case Phase::Rake:
            _tally.rakeSeconds += engine::Time::DeltaTime();
            StepRake();
            break;
    }
    CheckAreas();
}

engine::JsonValue AutoPlayer::DumpState() const {
    engine::JsonValue state = engine::JsonValue::MakeObject();
    state.Add("finished", _finished);
    state.Add("areasCleared", _tally.areasCleared);
    state.Add("clicks", static_cast<std::int64_t>(_tally.clicks));
    state.Add("throws", static_cast<std::int64_t>(_tally.throws));
    state.Add("dashes", static_cast<std::int64_t>(_tally.dashes));
    state.Add("bagsTied", static_cast<std::int64_t>(_tally.bagsTied));
    state.Add("bagsThrown", static_cast<std::int64_t>(_tally.bagsThrown));
    state.Add("rakeHolds", static_cast<std::int64_t>(_tally.rakeHolds));
    state.Add("gameTime", _tally.gameTime);
    state.Add("wallSeconds", _tally.wallSeconds);
    state.Add("coinsSpent", _tally.coinsSpent);
    state.Add("walkSeconds", _tally.walkSeconds);
    state.Add("aimSeconds", _tally.aimSeconds);
    state.Add("binSeconds", _tally.binSeconds);
    state.Add("panelSeconds", _tally.panelSeconds);
    state.Add("toolSeconds", _tally.toolSeconds);
    state.Add("bagSeconds", _tally.bagSeconds);
    state.Add("rakeSeconds", _tally.rakeSeconds);
    // What was bought or taken, in order.
    engine::JsonValue bought = engine::JsonValue::MakeArray();
    for (const Purchase& p : _purchases) {
        engine::JsonValue row = engine::JsonValue::MakeObject();
        row.Add("what", p.what);
        row.Add("price", static_cast<double>(p.price));
        row.Add("free", p.free);
        row.Add("gameTime", p.gameTime);
        bought.Push(std::move(row));
    }
    state.Add("bought", std::move(bought));
    return state;
}

}  // namespace game
