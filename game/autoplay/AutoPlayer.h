#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/input/KeyCode.h"
#include "engine/json/JsonValue.h"
#include "game/autoplay/YardNavigator.h"
#include "game/foundation/GameEnums.h"

#include <chrono>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace game {

class PlayerManager;
class LeafManager;
class PlayerLeafSelectionManager;
class PlayerMoveManager;
class TrashBin;
class LeafBag;
class PlayerLeafBagManager;
class SceneTool;

// The demo player (--autoplay): plays the yard as a person would, through the same input path
// as the keyboard and mouse (events fed to the engine's input, one frame ahead), never by
// calling the game's own actions. It reads what a player sees: the leaves on the ground and
// the last-leaves finder's answer for which to walk to, the outline and prompt of what the aim
// has picked, the counter of carried leaves, the bins. It walks on a grid made from the yard's
// colliders, looks at the nearest remaining leaf of the active area and clicks while the aim
// has leaves, and when its hands are full walks to the nearest bin, faces it and holds Q until
// they are empty. It logs one line per cleared area and quits when every area (or the number asked
// for) is clear.
class AutoPlayer final : public engine::Component {
    ENGINE_COMPONENT(AutoPlayer)

    // ---- settings
    int areasToClear = 0;          // stop after this many newly cleared areas; 0: every area
    float reachDistance = 2.5f;    // metres from a leaf at which it stops walking and aims
    float giveUpSeconds = 8.0f;    // a leaf that yields nothing for this long is left for a while
    float leaveAloneSeconds = 40.0f;
    // Once the rake is owned, a rake at the leaves ahead this often (game seconds) when it stops at them.
    float rakeEverySeconds = 90.0f;
    // Pictures while it plays: every shotSeconds of game time (0: none), and one of each
    // cleared area's panel, named shotBase without its ".png" and a number.
    double shotSeconds = 0;
    std::string shotBase = "autoplay.png";

    void OnUpdate() override;

    // What the run did, for the log and --dump-state.
    struct Tally {
        int areasCleared = 0;
        std::int64_t clicks = 0;
        std::int64_t throws = 0;  // presses of the discard key
        std::int64_t dashes = 0;
        std::int64_t bagsTied = 0, bagsThrown = 0;
        std::int64_t rakeHolds = 0;  // holds of R in rake mode
        double gameTime = 0;
        double wallSeconds = 0;
        double coinsSpent = 0;
        // Where the game time went: walking to leaves, standing and aiming or clicking at them,
        // with the bin (walking there and throwing), in panels, on tools.
        double walkSeconds = 0, aimSeconds = 0, binSeconds = 0, panelSeconds = 0, toolSeconds = 0, bagSeconds = 0, rakeSeconds = 0;
    };
    // One purchase: what (an ability's RankType or a ToolType name), the price shown, when.
    struct Purchase {
        std::string what;
        float price = 0;
        double gameTime = 0;
        bool free = false;  // the free upgrade of a cleared area
    };
    const std::vector<Purchase>& Purchases() const { return _purchases; }
    const Tally& GetTally() const { return _tally; }
    bool IsFinished() const { return _finished; }
    engine::JsonValue DumpState() const;

private:
    enum class Phase { Start, Collect, Throw, Shop, Tool, Bag, Rake };

    bool FindParts();
    void BuildNavigator();
    void Press(engine::KeyCode key);
    void Release(engine::KeyCode key);
    void ReleaseAll();
    void Click();
    // Turns the body and eyes toward `point` a share of the way this frame; the angle left, in
    // degrees (the larger of yaw and pitch).
    float AimAt(const engine::Vector3& point);
    // Walks the planned way to `goal` (planning again when the goal moved or the walk stalls);
    // true once within `within` metres of it.
    bool WalkTo(const engine::Vector3& goal, float within);
    void StepCollect();
    void StepThrow();
    // Ties the full load into a bag (F held) and picks up the loose bag nearby (E), then goes on
    // with `_afterBag`.
    void StepBag();
    // Rake mode (Tab), R held for a stroke or two toward the leaves ahead, back to collecting.
    void StepRake();
    LeafBag* LooseBagNear(const engine::Vector3& point, float radius) const;
    void CheckAreas();
    int PickLeaf();
    // On-screen buttons: the pointer goes to the centre of `target` as laid out now, the button
    // goes down the next frame and up the one after. False while a click is under way or the
    // last one was a moment ago.
    bool ClickOnScreen(engine::GameObject& target);
    void StepPointer();
    bool PointerBusy() const;
    bool HandleMenu();
    bool HandlePanels();
    void HandleJournal();
    void HandleCompletion();
    void HandleToolPanel();
    // What to get next and whether it is time to go for it (hands empty, coins enough).
    bool ChooseShopping();
    void StepTool();
    void Bought(std::string what, float price, bool free);
    // How much quicker the hand picks leaves (leaves a second, relative) after the next step of
    // `type`, from the values the journal shows; 0 for a step that does not quicken it.
    float StepGain(RankType type) const;
    // The hand's step worth most per coin (RankType), or -1 when every one is at its top.
    int BestPaidStep() const;
    engine::Vector3 Feet() const;
    engine::Vector3 Eye() const;

    Phase _phase = Phase::Start;
    int _startFrames = 0;
    bool _finished = false;
    YardNavigator _navigator;
    std::vector<engine::Vector3> _path;
    std::size_t _pathIndex = 0;
    engine::Vector3 _pathGoal{1e9f, 0, 0};
    double _lastReplanTime = -1e9;
    engine::Vector3 _lastProgressPoint{0, 0, 0};
    double _lastProgressTime = 0;
    bool _keys[static_cast<int>(engine::KeyCode::Mouse0) + 8] = {};
    bool _mouseDown = false;
    int _releaseMouseIn = 0;  // frames until the click's button comes up

    int _targetLeaf = -1;
    double _aimWithoutPickUp = 0;  // seconds aimed at leaves since the hand last took any
    double _targetSince = 0;       // when the walk last got nearer the leaf, or the hand took any
    float _targetBestDistance = 1e30f;
    int _carriedAtTarget = 0;
    std::unordered_map<int, double> _leftAlone;  // leaf index → game time it may be tried again
    double _throwStarted = 0;
    double _throwPressedAt = -1e9;
    double _lastEscapeTime = -1e9;
    double _lastDashAt = -1e9;
    Phase _afterBag = Phase::Collect;
    double _bagStarted = 0;
    double _bagThrownAt = -1e9;
    double _lastPickAt = -1e9;
    double _noBagsUntil = 0;  // a bag that could not be tied or picked: not tried again until then
    int _carriedAtThrowFrame = -1;
    bool _walkOnToBin = false;
    int _binUnseenFrames = 0;
    int _rakeStage = 0;
    int _handCountSeen = 0;
    // The last two look motions fed and their frames (newest first).
    engine::Vector2 _motionFed[2] = {};
    std::uint64_t _motionFrames[2] = {1u << 30, 1u << 30};
    double _lastPickUpAt = -1e9;
    double _lastBlindClickAt = -1e9;
    double _rakeStarted = 0;
    double _rakeHoldStart = 0;
    double _lastTabAt = -1e9;
    double _nextRakeAt = 0;
    engine::Vector3 _rakePoint{0, 0, 0};

    // The pointer on screen while a panel is open.
    int _pointerStage = 0;  // 0 idle, 1 placed, 2 down
    double _pointerDoneAt = -1e9;
    // Prices a player has seen: the journal's rows and the purchase panel of each tool.
    std::unordered_map<int, float> _rankPrice;  // RankType → price of its next step
    std::unordered_map<int, float> _toolPrice;  // ToolType → price
    std::unordered_map<int, int> _rankSeen;     // RankType → rank shown when last looked
    bool _wantJournal = false;   // open the journal to buy something
    int _wantTool = -1;          // ToolType walked to, or -1
    double _toolStarted = 0;
    double _nextShopTime = 0;
    bool _toolClicked = false;
    float _coinsAtClick = 0;
    // A purchase clicked and not yet seen to happen (the pips fill, the tool leaves the yard).
    int _pendingKind = 0;  // 0 none, 1 an ability step, 2 a tool
    int _pendingType = 0;
    int _pendingBefore = 0;
    float _pendingPrice = 0;
    bool _pendingFree = false;
    double _pendingAt = -1e9;
    std::size_t _planStep = 0;  // how far down the shopping list
    std::vector<engine::KeyCode> _taps;  // keys pressed this frame, let go the next
    double _panelSince = -1;             // game time the panel in front was first seen
    void Tap(engine::KeyCode key);
    void CheckPending();
    void TakeShot(const char* tag);
    double _nextShotTime = 0;
    int _shotNumber = 0;
    bool _completionShot = false;
    std::vector<Purchase> _purchases;

    std::vector<LeafArea> _clearedAreas;
    Tally _tally;
    std::chrono::steady_clock::time_point _wallStart = std::chrono::steady_clock::now();
};

}  // namespace game
