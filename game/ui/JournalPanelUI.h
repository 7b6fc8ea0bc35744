#pragma once

#include "engine/core/Component.h"
#include "engine/core/Delegate.h"
#include "engine/core/FieldVisitor.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/input/KeyCode.h"
#include "engine/tween/Ease.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"
#include "game/ui/JournalPage.h"
#include "game/ui/JournalToogle.h"
#include "game/ui/ToogleType.h"

#include <utility>
#include <vector>

namespace game {

// The journal: a full-screen panel with four tabs (main, upgrades, favourites, tips) that slides
// in from the left on its HUD button or the journal key and slides out again on its close
// button, the key or Escape. While it is open, the objects listed in needClosedPanel are
// switched off (those that were on), and switched on again once it has slid out. A new game
// opens it by itself on the tips tab, once: the record's first-start flag is cleared and saved
// at that moment.
class JournalPanelUI final : public engine::Component {
    ENGINE_COMPONENT(JournalPanelUI)

    // ---- settings from the scene
    engine::Ref<engine::CanvasGroup> journalCanvasGroup;  // the panel; its rectangle slides
    std::vector<JournalToogle> toogleList;
    std::vector<JournalPage> journalList;
    engine::Ref<engine::Button> openButton;
    engine::Ref<engine::Button> closeButton;
    std::vector<engine::Ref<engine::GameObject>> needClosedPanel;  // empty entries are skipped
    float openDuration = 0.35f;   // seconds, at least 0
    float closeDuration = 0.25f;  // seconds, at least 0
    float hiddenOffset = 1200;    // UI units to the left of the laid-out place, at least 0
    engine::Ease openEase = engine::Ease::OutCubic;
    engine::Ease closeEase = engine::Ease::InCubic;
    engine::KeyCode toggleKey = engine::KeyCode::J;  // opens and closes it on the desktop
    ToogleType startTab = ToogleType::Main;          // the tab selected when the scene starts

    // Where the panel stands in its slide.
    enum class State { Closed, Opening, Open, Closing };

    void VisitFields(engine::FieldVisitor& v) override;
    void OnCreate() override;
    void OnStart() override;
    void OnUpdate() override;
    void OnDisable() override;
    void OnDestroy() override;

    void OpenJournalPanel();
    void CloseJournalPanel();
    void OpenToogle(ToogleType type);
    void CloseJournalPanelImmediate();
    void SetPanelHiddenImmediate();
    void SetCanvasGroupVisible(bool visible);
    void SetNeedClosedPanelsActive(bool active);
    engine::Vector2 GetHiddenPosition() const { return shownPosition + engine::Vector2{-hiddenOffset, 0}; }
    engine::Vector2 ShownPosition() const { return shownPosition; }
    void KillPanelTween();

    State CurrentState() const;
    // Open or opening: what the journal key and the HUD show as "open".
    bool IsOpenOrOpening() const;
    ToogleType SelectedTab() const { return _selectedTab; }

private:
    void ApplySettingLimits();

    engine::Ref<engine::RectTransform> journalRect;
    engine::Vector2 shownPosition{0, 0};
    engine::Tween panelTween;
    bool _open = false;  // between an open request and a close request
    ToogleType _selectedTab = ToogleType::Main;
    std::vector<engine::Ref<engine::GameObject>> _hiddenByJournal;  // what SetNeedClosedPanelsActive(false) switched off
    std::vector<std::pair<engine::Ref<engine::Button>, engine::DelegateToken>> _tabHandlers;
};

}  // namespace game
