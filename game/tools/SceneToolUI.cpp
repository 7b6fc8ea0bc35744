#include "game/tools/SceneToolUI.h"

// The panel opens on the same selection event as the inspection camera and closes either by
// itself (cancel, or a purchase of the tool shown: it then asks the camera to return) or
// because the camera returned by another way (its restore key, Escape through the open
// panels), which reaches the panel as OnSceneToolCameraRestored. Both kinds of way out meet in
// Close(), which runs once per opening, so the hidden objects come back whichever way the
// player left, and never twice.
//
// A reward video is answered long after the click, if at all. Its answer grants the tool that
// was shown at the click, and only while that very opening of the panel is still open: a
// video for a panel the player already left, or one opened since for another tool, grants
// nothing.

#include "engine/core/Log.h"
#include "engine/input/Cursor.h"
#include "engine/tween/Tweens.h"
#include "game/control/InputModeSwitcher.h"
#include "game/foundation/EventSystemManager.h"
#include "game/platform/AdManager.h"
#include "game/ui/PanelStack.h"

#include <algorithm>
#include <charconv>

namespace game {

void SceneToolUI::VisitFields(engine::FieldVisitor& v) {
    engine::Visit(v, "UIObject", UIObject);
    engine::Visit(v, "topBar", topBar);
    engine::Visit(v, "bottomBar", bottomBar);
    engine::Visit(v, "toolCoin", toolCoin);
    engine::Visit(v, "toolName", toolName);
    engine::Visit(v, "toolTitle", toolTitle);
    engine::Visit(v, "toolDescription", toolDescription);
    engine::Visit(v, "cancelButton", cancelButton);
    engine::Visit(v, "buyButton", buyButton);
    engine::Visit(v, "rewardButton", rewardButton);
    engine::Visit(v, "needHideObjs", needHideObjs);
    engine::Visit(v, "showDuration", showDuration);
    engine::Visit(v, "hideDuration", hideDuration);
    engine::Visit(v, "topBarHiddenOffset", topBarHiddenOffset);
    engine::Visit(v, "bottomBarHiddenOffset", bottomBarHiddenOffset);
    engine::Visit(v, "showEase", showEase);
    engine::Visit(v, "hideEase", hideEase);
    if (v.IsReading()) ApplySettingLimits();
}

void SceneToolUI::ApplySettingLimits() {
    showDuration = std::max(showDuration, 0.0f);
    hideDuration = std::max(hideDuration, 0.0f);
    topBarHiddenOffset = std::max(topBarHiddenOffset, 0.0f);
    bottomBarHiddenOffset = std::max(bottomBarHiddenOffset, 0.0f);
}

void SceneToolUI::OnCreate() {
    const auto rectOf = [](const engine::Ref<engine::Transform>& bar) -> engine::RectTransform* {
        const engine::Transform* t = bar.Get();
        return t ? t->GetGameObject().GetComponent<engine::RectTransform>() : nullptr;
    };
    _topBarRect = rectOf(topBar);
    _bottomBarRect = rectOf(bottomBar);
    if (const engine::RectTransform* top = _topBarRect.Get()) _topBarShownPosition = top->AnchoredPosition();
    if (const engine::RectTransform* bottom = _bottomBarRect.Get()) _bottomBarShownPosition = bottom->AnchoredPosition();
    SetBarsHiddenImmediate();
}

void SceneToolUI::OnEnable() {
    EventSystemManager::OnSceneToolSelected.Add(this, &SceneToolUI::Show);
    EventSystemManager::OnSceneToolCameraRestored.Add(this, &SceneToolUI::HideImmediate);
    EventSystemManager::OnSceneToolPurchased.Add(this, &SceneToolUI::OnSceneToolPurchased);
    if (engine::Button* b = cancelButton.Get()) b->onClick.Add(this, &SceneToolUI::OnCancelButtonClicked);
    if (engine::Button* b = buyButton.Get()) b->onClick.Add(this, &SceneToolUI::OnBuyButtonClicked);
    if (engine::Button* b = rewardButton.Get()) b->onClick.Add(this, &SceneToolUI::OnRewardButtonClicked);
}

void SceneToolUI::OnDisable() {
    EventSystemManager::OnSceneToolSelected.Remove(this, &SceneToolUI::Show);
    EventSystemManager::OnSceneToolCameraRestored.Remove(this, &SceneToolUI::HideImmediate);
    EventSystemManager::OnSceneToolPurchased.Remove(this, &SceneToolUI::OnSceneToolPurchased);
    if (engine::Button* b = cancelButton.Get()) b->onClick.Remove(this, &SceneToolUI::OnCancelButtonClicked);
    if (engine::Button* b = buyButton.Get()) b->onClick.Remove(this, &SceneToolUI::OnBuyButtonClicked);
    if (engine::Button* b = rewardButton.Get()) b->onClick.Remove(this, &SceneToolUI::OnRewardButtonClicked);
    KillUISequence();
}

// ---- opening -------------------------------------------------------------------------------

void SceneToolUI::Show(SceneTool* sceneTool) {
    if (!sceneTool) return;
    if (engine::GameObject* panel = UIObject.Get()) panel->SetActive(true);
    for (const engine::Ref<engine::GameObject>& object : needHideObjs) {
        if (engine::GameObject* g = object.Get()) g->SetActive(false);
    }
    _open = true;
    ++_opening;
    _currentSceneTool = sceneTool;
    PanelStack::Push(*this, [this] { OnCancelButtonClicked(); });
    TakeCursor();
    UpdateToolInfo(*sceneTool);
    ShowBars();
}

void SceneToolUI::UpdateToolInfo(const SceneTool& sceneTool) {
    // A tool without its configuration cannot be selected; nothing to write for one.
    if (!sceneTool.HasToolInfo()) return;
    if (engine::Text* t = toolName.Get()) t->SetText(sceneTool.ToolName());
    if (engine::Text* t = toolTitle.Get()) t->SetText(sceneTool.ToolTitle());
    if (engine::Text* t = toolCoin.Get()) t->SetText(FormatCoin(sceneTool.ToolCoin()));
    if (engine::Text* t = toolDescription.Get()) t->SetText(sceneTool.ToolDescription());
}

std::string SceneToolUI::FormatCoin(float coin) {
    char digits[32];
    const auto result = std::to_chars(digits, digits + sizeof digits, coin);
    std::string text(1, '$');
    text.append(digits, static_cast<std::size_t>(result.ptr - digits));
    return text;
}

void SceneToolUI::ShowBars() {
    engine::RectTransform* top = _topBarRect.Get();
    engine::RectTransform* bottom = _bottomBarRect.Get();
    if (!top || !bottom) return;
    KillUISequence();
    top->GetGameObject().SetActive(true);
    bottom->GetGameObject().SetActive(true);
    top->SetAnchoredPosition(GetTopBarHiddenPosition());
    bottom->SetAnchoredPosition(GetBottomBarHiddenPosition());
    engine::Sequence slide = engine::Tweens::Sequence();
    slide.Append(engine::Tweens::DoAnchorPos(*top, _topBarShownPosition, showDuration).SetEase(showEase))
        .Join(engine::Tweens::DoAnchorPos(*bottom, _bottomBarShownPosition, showDuration).SetEase(showEase))
        .SetTarget(*this)
        .OnComplete([this] { _uiSequence = {}; });
    _uiSequence = slide;
}

// ---- closing -------------------------------------------------------------------------------

void SceneToolUI::Hide() {
    // The panel object goes off first, bars or no bars: a panel without one of them must
    // still close.
    if (engine::GameObject* panel = UIObject.Get()) panel->SetActive(false);
    engine::RectTransform* top = _topBarRect.Get();
    engine::RectTransform* bottom = _bottomBarRect.Get();
    if (!top || !bottom) return;
    KillUISequence();
    engine::Sequence slide = engine::Tweens::Sequence();
    slide.Append(engine::Tweens::DoAnchorPos(*top, GetTopBarHiddenPosition(), hideDuration).SetEase(hideEase))
        .Join(engine::Tweens::DoAnchorPos(*bottom, GetBottomBarHiddenPosition(), hideDuration).SetEase(hideEase))
        .SetTarget(*this)
        .OnComplete([this] {
            if (engine::RectTransform* t = _topBarRect.Get()) t->GetGameObject().SetActive(false);
            if (engine::RectTransform* b = _bottomBarRect.Get()) b->GetGameObject().SetActive(false);
            _uiSequence = {};
            _currentSceneTool = nullptr;
        });
    _uiSequence = slide;
}

void SceneToolUI::HideImmediate() {
    KillUISequence();
    SetBarsHiddenImmediate();
    _currentSceneTool = nullptr;
    Close();
}

void SceneToolUI::SetBarsHiddenImmediate() {
    if (engine::RectTransform* top = _topBarRect.Get()) {
        top->SetAnchoredPosition(GetTopBarHiddenPosition());
        top->GetGameObject().SetActive(false);
    }
    if (engine::RectTransform* bottom = _bottomBarRect.Get()) {
        bottom->SetAnchoredPosition(GetBottomBarHiddenPosition());
        bottom->GetGameObject().SetActive(false);
    }
}

engine::Vector2 SceneToolUI::GetTopBarHiddenPosition() const {
    return _topBarShownPosition + engine::Vector2{0, 1} * topBarHiddenOffset;
}

engine::Vector2 SceneToolUI::GetBottomBarHiddenPosition() const {
    return _bottomBarShownPosition + engine::Vector2{0, -1} * bottomBarHiddenOffset;
}

void SceneToolUI::KillUISequence() {
    _uiSequence.Kill();
    _uiSequence = {};
}

void SceneToolUI::Close() {
    if (!_open) return;
    _open = false;
    if (engine::GameObject* panel = UIObject.Get()) panel->SetActive(false);
    for (const engine::Ref<engine::GameObject>& object : needHideObjs) {
        if (engine::GameObject* g = object.Get()) g->SetActive(true);
    }
    PanelStack::Remove(*this);
    GiveCursorBack();
}

void SceneToolUI::OnLateUpdate() {
    // The click that opened the panel may have locked the cursor again after Show, in the
    // same frame (a click into the game locks it); the buttons need it free.
    if (_open) TakeCursor();
}

void SceneToolUI::TakeCursor() {
    if (InputModeSwitcher::IsTouchMode()) return;
    if (engine::Cursor::LockState() != engine::CursorLockMode::Locked) return;
    _cursorTaken = true;
    engine::Cursor::SetLockState(engine::CursorLockMode::None);
    engine::Cursor::SetVisible(true);
}

void SceneToolUI::GiveCursorBack() {
    if (!_cursorTaken) return;
    _cursorTaken = false;
    // Unless something else has set the cursor meanwhile, looking goes on where it stopped.
    if (engine::Cursor::LockState() != engine::CursorLockMode::None) return;
    engine::Cursor::SetLockState(engine::CursorLockMode::Locked);
    engine::Cursor::SetVisible(false);
}

// ---- buttons and the hub -------------------------------------------------------------------

void SceneToolUI::OnCancelButtonClicked() {
    Hide();
    Close();
    EventSystemManager::OnSceneToolCameraRestoreRequested.Invoke();
}

void SceneToolUI::OnBuyButtonClicked() {
    const SceneTool* tool = _currentSceneTool.Get();
    if (!tool || !tool->HasToolInfo()) return;
    EventSystemManager::OnSceneToolBuyRequested.Invoke(tool->GetToolType(), tool->ToolCoin());
}

void SceneToolUI::OnRewardButtonClicked() {
    const SceneTool* tool = _currentSceneTool.Get();
    if (!_open || !tool || !tool->HasToolInfo()) return;
    AdManager* ads = AdManager::instance();
    if (!ads) {
        engine::Log::Info("reward video: no ad bridge in this scene");
        return;
    }
    const engine::Ref<SceneToolUI> self(this);
    const engine::Ref<SceneTool> shown(_currentSceneTool);
    const std::uint64_t opening = _opening;
    ads->ShowVideo([self, shown, opening] {
        SceneToolUI* panel = self.Get();
        SceneTool* granted = shown.Get();
        if (!panel || !granted || !panel->_open || panel->_opening != opening || panel->_currentSceneTool.Get() != granted) {
            return;
        }
        EventSystemManager::OnSceneToolRewardRequested.Invoke(granted->GetToolType());
    });
}

void SceneToolUI::OnSceneToolPurchased(ToolType toolType) {
    const SceneTool* tool = _currentSceneTool.Get();
    if (!_open || !tool || !tool->HasToolInfo() || tool->GetToolType() != toolType) return;
    OnCancelButtonClicked();
}

}  // namespace game
