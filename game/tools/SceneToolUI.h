#pragma once

#include "engine/core/Component.h"
#include "engine/core/FieldVisitor.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/tween/Ease.h"
#include "engine/tween/Sequence.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/foundation/GameEnums.h"
#include "game/tools/SceneTool.h"

#include <cstdint>
#include <string>
#include <vector>

namespace game {

// The purchase panel of a tool being inspected: a top bar and a bottom bar slide in from
// above and below the screen with the tool's name, title, description and price, and three
// buttons: buy for coins, get it for a reward video, cancel. The panel changes no player
// state itself; it raises the requests the player state answers, and closes when the tool it
// shows was bought. While it is open a list of other scene objects is hidden and, on the
// desktop, the cursor is free for the buttons.
//
// Every way out (cancel, a purchase, Escape through the open panels, the inspection ending by
// its restore key) closes the panel the same way, once: the panel object off, the hidden
// objects shown again, the cursor given back.
class SceneToolUI final : public engine::Component {
    ENGINE_COMPONENT(SceneToolUI)

    // ---- settings from the scene
    engine::Ref<engine::GameObject> UIObject;  // on while open, off at the first step of closing
    engine::Ref<engine::Transform> topBar;     // a UI rectangle; slides down into view
    engine::Ref<engine::Transform> bottomBar;  // a UI rectangle; slides up into view
    engine::Ref<engine::Text> toolCoin;
    engine::Ref<engine::Text> toolName;
    engine::Ref<engine::Text> toolTitle;
    engine::Ref<engine::Text> toolDescription;
    engine::Ref<engine::Button> cancelButton;
    engine::Ref<engine::Button> buyButton;
    engine::Ref<engine::Button> rewardButton;
    std::vector<engine::Ref<engine::GameObject>> needHideObjs;  // hidden while open; empty entries skipped
    float showDuration = 0.35f;            // seconds, at least 0
    float hideDuration = 0.25f;            // seconds, at least 0
    float topBarHiddenOffset = 300;        // above the shown position, UI units, at least 0
    float bottomBarHiddenOffset = 300;     // below the shown position, UI units, at least 0
    engine::Ease showEase = engine::Ease::OutCubic;
    engine::Ease hideEase = engine::Ease::InCubic;

    void VisitFields(engine::FieldVisitor& v) override;
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnLateUpdate() override;

    // Opens the panel for a tool (hub handler of OnSceneToolSelected).
    void Show(SceneTool* sceneTool);
    void UpdateToolInfo(const SceneTool& sceneTool);
    void ShowBars();
    // The animated close of the bars; the panel object goes off at once.
    void Hide();
    // Hub handler of OnSceneToolCameraRestored: the bars hidden at once, the tool forgotten,
    // and the panel closed if another way out had not closed it yet.
    void HideImmediate();
    void SetBarsHiddenImmediate();
    engine::Vector2 GetTopBarHiddenPosition() const;
    engine::Vector2 GetBottomBarHiddenPosition() const;
    // Stops the running slide where it is, without completing it.
    void KillUISequence();

    // ---- buttons and the hub
    void OnCancelButtonClicked();
    void OnBuyButtonClicked();
    void OnRewardButtonClicked();
    void OnSceneToolPurchased(ToolType toolType);

    // The price as the panel writes it: "$" and the number, no separators or trailing zeros.
    static std::string FormatCoin(float coin);

    // ---- run-time state, read-only
    SceneTool* CurrentSceneTool() const { return _currentSceneTool.Get(); }
    // From Show until the first step of any way out.
    bool IsOpen() const { return _open; }
    bool IsSliding() const { return _uiSequence.IsActive(); }

private:
    void ApplySettingLimits();
    // The way out shared by every path: panel off, hidden objects back, cursor back; once.
    void Close();
    void TakeCursor();
    void GiveCursorBack();

    engine::Ref<engine::RectTransform> _topBarRect;
    engine::Ref<engine::RectTransform> _bottomBarRect;
    engine::Vector2 _topBarShownPosition{0, 0};
    engine::Vector2 _bottomBarShownPosition{0, 0};
    engine::Sequence _uiSequence;
    engine::Ref<SceneTool> _currentSceneTool;
    bool _open = false;
    std::uint64_t _opening = 0;     // counts the openings; a video answer belongs to one
    bool _cursorTaken = false;      // the panel freed a locked cursor
};

}  // namespace game
