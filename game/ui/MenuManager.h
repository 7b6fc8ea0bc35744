#pragma once

#include "engine/app/SceneManager.h"
#include "engine/core/Component.h"
#include "engine/core/FieldVisitor.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

#include <memory>
#include <string>
#include <string_view>

namespace game {

// The start menu: the title (the game's name as the host reports it) and the start button,
// which shows the loading screen and loads the yard in the background, its progress on the
// loading bar. The menu's settings button opens the settings panel.
//
//     Idle --start--> Loading (until the yard replaces the menu; a failed load goes back to Idle)
//
// Starting neither waits on the host's interstitial nor depends on it: the loading screen is
// up and the load running before the host is asked. A second tap while loading does nothing.
// The title follows a late answer of the host: it is read again whenever the host answers.
// With a game controller, A starts (the right stick moves the pointer for the other buttons).
class MenuManager final : public engine::Component {
    ENGINE_COMPONENT(MenuManager)

    // ---- settings from the scene
    engine::Ref<engine::Button> startButton;
    engine::Ref<engine::GameObject> loadingScreen;  // shown while the yard loads
    engine::Ref<engine::Text> Titlenme;             // the title
    engine::Ref<engine::Image> loadingBar;          // filled with the load's progress; may be empty
    engine::Ref<engine::Text> loadingText;          // the progress in per cent; may be empty
    engine::Ref<engine::Button> settingsButton;     // opens settingsPanel; may be empty
    engine::Ref<engine::GameObject> settingsPanel;  // may be empty

    // The scene the start button loads.
    static constexpr std::string_view GameSceneName = "MainScene";
    // The title when the host never reported a name.
    static constexpr std::string_view DefaultTitle = "Quillmoor";

    void VisitFields(engine::FieldVisitor& v) override;
    void OnCreate() override;
    void OnStart() override;
    void OnUpdate() override;
    void OnDestroy() override;

    // Shows the game's name in the title.
    void InitTitlename();
    // The start button: loading screen, background load of the yard, interstitial.
    void StartGame();
    // Loads the yard in the background and lets it replace the menu once built. The name is
    // not used: it is always the yard.
    engine::Routine LoadScene(std::string sceneName);
    // The settings button.
    void OpenSettings();

    bool IsLoading() const { return _loading; }
    // The load's progress, 0 to 1 (0 before the start button).
    float LoadProgress() const;

    // What the title shows for a reported name (none: never reported).
    static std::string TitleFor(const std::optional<std::string>& reported);

private:
    void ShowProgress();
    // The settings panel is up over the menu.
    bool PanelOpen() const;

    bool _loading = false;
    int _titleAnswers = -1;  // the host's answers the title last followed
    std::shared_ptr<engine::AsyncOperation> _operation;
};

}  // namespace game
