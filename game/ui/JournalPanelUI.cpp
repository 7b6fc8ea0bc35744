#include "game/ui/JournalPanelUI.h"

#include "engine/input/Input.h"
#include "engine/tween/Tweens.h"
#include "game/player/PlayerInfo.h"
#include "game/player/PlayerManager.h"
#include "game/ui/PanelStack.h"

#include <algorithm>

// Two things go further than switching the listed panels off and on:
// - The journal remembers which of them it switched off and switches only those on again, as
//   they were. Touch controls are off on the desktop, and a panel another part of the game had
//   closed must not come back because the journal was opened over it. An open request while
//   the journal is still sliding out finds its own objects still off and keeps the list.
// - Clearing the first-start flag saves the game at once. Left to the next save, a player who
//   quits before anything else saves would be greeted by the journal again at every start.

namespace game {

void JournalPanelUI::VisitFields(engine::FieldVisitor& v) {
    engine::Visit(v, "journalCanvasGroup", journalCanvasGroup);
    engine::Visit(v, "toogleList", toogleList);
    engine::Visit(v, "journalList", journalList);
    engine::Visit(v, "openButton", openButton);
    engine::Visit(v, "closeButton", closeButton);
    engine::Visit(v, "needClosedPanel", needClosedPanel);
    engine::Visit(v, "openDuration", openDuration);
    engine::Visit(v, "closeDuration", closeDuration);
    engine::Visit(v, "hiddenOffset", hiddenOffset);
    engine::Visit(v, "openEase", openEase);
    engine::Visit(v, "closeEase", closeEase);
    engine::Visit(v, "toggleKey", toggleKey);
    engine::Visit(v, "startTab", startTab);
    if (v.IsReading()) ApplySettingLimits();
}

void JournalPanelUI::ApplySettingLimits() {
    openDuration = std::max(openDuration, 0.0f);
    closeDuration = std::max(closeDuration, 0.0f);
    hiddenOffset = std::max(hiddenOffset, 0.0f);
}

void JournalPanelUI::OnCreate() {
    ApplySettingLimits();
    if (engine::CanvasGroup* group = journalCanvasGroup.Get()) {
        if (engine::RectTransform* rect = group->GetGameObject().GetComponent<engine::RectTransform>()) {
            journalRect = rect;
            shownPosition = rect->AnchoredPosition();
        }
    }
    SetPanelHiddenImmediate();
    if (engine::Button* b = openButton.Get()) b->onClick.Add(this, &JournalPanelUI::OpenJournalPanel);
    if (engine::Button* b = closeButton.Get()) b->onClick.Add(this, &JournalPanelUI::CloseJournalPanel);
}

void JournalPanelUI::OnStart() {
    OpenToogle(startTab);
    PlayerManager* player = PlayerManager::Instance();
    PlayerInfo* info = player ? player->GetPlayerInfo() : nullptr;
    if (info && info->newStart) {
        OpenJournalPanel();
        OpenToogle(ToogleType::Tips);
        info->newStart = false;
        player->SaveGame();
    } else {
        CloseJournalPanelImmediate();
    }
    for (const JournalPage& page : journalList) {
        engine::Button* button = page.toogleButton.Get();
        if (!button) continue;
        const ToogleType type = page.type;
        _tabHandlers.emplace_back(engine::Ref<engine::Button>(button), button->onClick.Add([this, type] { OpenToogle(type); }));
    }
}

void JournalPanelUI::OnUpdate() {
    if (!engine::Input::GetKeyDown(toggleKey)) return;
    if (_open) {
        CloseJournalPanel();
    } else if (!PanelStack::AnyOpen()) {
        // Another panel in front (the free upgrades of a cleared area) keeps the journal shut.
        OpenJournalPanel();
    }
}

// Switched off with the screen it is on: it no longer counts as open (Escape, the cursor).
void JournalPanelUI::OnDisable() { PanelStack::Remove(*this); }

void JournalPanelUI::OnDestroy() {
    KillPanelTween();
    PanelStack::Remove(*this);
    if (engine::Button* b = openButton.Get()) b->onClick.Remove(this, &JournalPanelUI::OpenJournalPanel);
    if (engine::Button* b = closeButton.Get()) b->onClick.Remove(this, &JournalPanelUI::CloseJournalPanel);
    for (auto& [button, token] : _tabHandlers) {
        if (engine::Button* b = button.Get()) b->onClick.Remove(token);
    }
    _tabHandlers.clear();
}

void JournalPanelUI::KillPanelTween() {
    panelTween.Kill();
    panelTween = {};
}

void JournalPanelUI::SetCanvasGroupVisible(bool visible) {
    engine::CanvasGroup* group = journalCanvasGroup.Get();
    if (!group) return;
    group->SetAlpha(visible ? 1.0f : 0.0f);
    group->blocksRaycasts = visible;
    group->interactable = visible;
}

void JournalPanelUI::SetPanelHiddenImmediate() {
    if (engine::RectTransform* rect = journalRect.Get()) rect->SetAnchoredPosition(GetHiddenPosition());
    SetCanvasGroupVisible(false);
}

void JournalPanelUI::SetNeedClosedPanelsActive(bool active) {
    if (active) {
        for (const engine::Ref<engine::GameObject>& object : _hiddenByJournal) {
            if (engine::GameObject* g = object.Get()) g->SetActive(true);
        }
        _hiddenByJournal.clear();
        return;
    }
    for (const engine::Ref<engine::GameObject>& object : needClosedPanel) {
        engine::GameObject* g = object.Get();
        if (!g || !g->IsActiveSelf() || g == &GetGameObject()) continue;
        g->SetActive(false);
        _hiddenByJournal.emplace_back(g);
    }
}

void JournalPanelUI::OpenJournalPanel() {
    KillPanelTween();
    _open = true;
    SetCanvasGroupVisible(true);
    SetNeedClosedPanelsActive(false);
    PanelStack::Push(*this, [this] { CloseJournalPanel(); });
    engine::RectTransform* rect = journalRect.Get();
    if (!rect) return;
    rect->SetAnchoredPosition(GetHiddenPosition());
    panelTween = engine::Tweens::DoAnchorPos(*rect, shownPosition, openDuration)
                     .SetEase(openEase)
                     .OnComplete([this] { panelTween = {}; });
}

void JournalPanelUI::CloseJournalPanel() {
    KillPanelTween();
    _open = false;
    PanelStack::Remove(*this);
    engine::RectTransform* rect = journalRect.Get();
    if (!rect) {
        CloseJournalPanelImmediate();
        return;
    }
    SetCanvasGroupVisible(true);
    panelTween = engine::Tweens::DoAnchorPos(*rect, GetHiddenPosition(), closeDuration)
                     .SetEase(closeEase)
                     .OnComplete([this] {
                         SetCanvasGroupVisible(false);
                         SetNeedClosedPanelsActive(true);
                         panelTween = {};
                     });
}

void JournalPanelUI::CloseJournalPanelImmediate() {
    KillPanelTween();
    _open = false;
    PanelStack::Remove(*this);
    SetPanelHiddenImmediate();
    SetNeedClosedPanelsActive(true);
}

void JournalPanelUI::OpenToogle(ToogleType type) {
    _selectedTab = type;
    for (const JournalToogle& toogle : toogleList) {
        if (engine::GameObject* g = toogle.selectToogle.Get()) g->SetActive(toogle.type == type);
    }
    for (const JournalPage& page : journalList) {
        if (engine::GameObject* g = page.journal.Get()) g->SetActive(page.type == type);
    }
}

JournalPanelUI::State JournalPanelUI::CurrentState() const {
    if (panelTween.IsActive()) return _open ? State::Opening : State::Closing;
    return _open ? State::Open : State::Closed;
}

bool JournalPanelUI::IsOpenOrOpening() const { return _open; }

}  // namespace game
