#include "game/ui/MenuManager.h"

#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "game/platform/AdManager.h"
#include "game/ui/GameNameListener.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace game {

namespace {
// What the host reported as the game's name: the listener's answer, else a name the bridge
// already holds (one set in the scene, or heard before the listener was there).
std::optional<std::string> ReportedName() {
    if (const auto& heard = GameNameListener::Reported()) return heard;
    if (const AdManager* ad = AdManager::instance(); ad && !ad->GameName.empty()) return ad->GameName;
    return std::nullopt;
}
}  // namespace

void MenuManager::VisitFields(engine::FieldVisitor& v) {
    engine::Visit(v, "startButton", startButton);
    engine::Visit(v, "loadingScreen", loadingScreen);
    engine::Visit(v, "Titlenme", Titlenme);
    engine::Visit(v, "loadingBar", loadingBar);
    engine::Visit(v, "loadingText", loadingText);
    engine::Visit(v, "settingsButton", settingsButton);
    engine::Visit(v, "settingsPanel", settingsPanel);
}

void MenuManager::OnCreate() {
    if (engine::Button* b = startButton.Get()) b->onClick.Add(this, &MenuManager::StartGame);
    if (engine::Button* b = settingsButton.Get()) b->onClick.Add(this, &MenuManager::OpenSettings);
}

void MenuManager::OnDestroy() {
    if (engine::Button* b = startButton.Get()) b->onClick.Remove(this, &MenuManager::StartGame);
    if (engine::Button* b = settingsButton.Get()) b->onClick.Remove(this, &MenuManager::OpenSettings);
}

void MenuManager::OnStart() { InitTitlename(); }

void MenuManager::OnUpdate() {
    // A host that answers after the menu is up (a phone's answer takes a few frames) still
    // names the game.
    if (GameNameListener::AnswerCount() != _titleAnswers) InitTitlename();
    if (_loading) {
        ShowProgress();
    } else if (engine::Input::GetPadButtonDown(engine::PadButton::A) && !PanelOpen()) {
        StartGame();  // a pad player starts with A
    }
}

std::string MenuManager::TitleFor(const std::optional<std::string>& reported) {
    return reported ? *reported : std::string(DefaultTitle);
}

void MenuManager::InitTitlename() {
    _titleAnswers = GameNameListener::AnswerCount();
    const std::optional<std::string> name = ReportedName();
    engine::Log::Info("name" + name.value_or(""));
    if (engine::Text* title = Titlenme.Get()) title->SetText(TitleFor(name));
}

void MenuManager::StartGame() {
    if (_loading) return;  // the yard is already on its way
    _loading = true;
    if (engine::Button* b = startButton.Get()) b->interactable = false;
    if (engine::GameObject* screen = loadingScreen.Get()) screen->SetActive(true);
    ShowProgress();
    StartRoutine(LoadScene(std::string(GameSceneName)));
    if (AdManager* ad = AdManager::instance()) ad->ShowYuanSheng(false);
}

engine::Routine MenuManager::LoadScene(std::string) {
    _operation = engine::SceneManager::LoadSceneAsync(GameSceneName);
    while (!_operation->IsDone()) {
        if (_operation->Progress() >= 0.9f) _operation->SetAllowSceneActivation(true);
        co_await engine::WaitForNextFrame{};
    }
    if (_operation->Failed()) {
        // The menu stays; the player may try again.
        engine::Log::Error("The yard could not be loaded");
        _loading = false;
        if (engine::Button* b = startButton.Get()) b->interactable = true;
        if (engine::GameObject* screen = loadingScreen.Get()) screen->SetActive(false);
    }
}

float MenuManager::LoadProgress() const {
    if (!_operation) return 0;
    if (_operation->IsDone()) return _operation->Failed() ? 0.0f : 1.0f;
    // Building the scene is the first 90 %; the swap is the rest.
    return std::clamp(_operation->Progress() / 0.9f, 0.0f, 1.0f) * 0.99f;
}

void MenuManager::ShowProgress() {
    const float progress = LoadProgress();
    if (engine::Image* bar = loadingBar.Get()) bar->SetFillAmount(progress);
    if (engine::Text* text = loadingText.Get()) {
        text->SetText("加载中 " + std::to_string(static_cast<int>(std::floor(progress * 100.0f))) + "%");
    }
}

bool MenuManager::PanelOpen() const {
    const engine::GameObject* panel = settingsPanel.Get();
    return panel && panel->IsActiveInHierarchy();
}

void MenuManager::OpenSettings() {
    if (engine::GameObject* panel = settingsPanel.Get()) panel->SetActive(true);
}

}  // namespace game
