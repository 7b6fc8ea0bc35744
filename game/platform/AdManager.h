#pragma once

#include "engine/core/Component.h"
#include "engine/core/FieldVisitor.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"

#include <functional>
#include <string>

namespace game {

// The game's one bridge to the host activity: reward videos, interstitials and platform
// pages are asked for here, and the host's answers come back through the three host methods
// this component registers. One instance for the whole run: the first one created wins and
// is kept across scene loads; duplicates that come with a reloaded scene destroy themselves.
//
// Callers reach it as AdManager::instance() and test it for none (a scene without the bridge
// grants no reward and shows no ad).
class AdManager final : public engine::Component {
    ENGINE_COMPONENT(AdManager)

    // The one bridge, or none.
    static AdManager* instance();

    // ---- settings from the scene
    std::string ChannName;                    // channel reported by the host (SetPalform)
    std::string GameName;                     // game name reported by the host (GetGameNameCallBack)
    engine::Ref<engine::GameObject> yinsi_Btn;     // privacy policy button
    engine::Ref<engine::GameObject> moregame_Btn;  // more games button
    engine::Ref<engine::GameObject> zhuxiao_Btn;   // account deletion button
    engine::Ref<engine::GameObject> kefu_Btn;      // customer service button

    void VisitFields(engine::FieldVisitor& v) override;
    void OnCreate() override;
    void OnDestroy() override;
    void OnStart() override;

    // Asks the host for a reward video; `callback` runs once when the host reports it watched.
    // A later request replaces the callback of an earlier unanswered one.
    void ShowVideo(std::function<void()> callback);
    // The same for the host's start video.
    void StartVideo(std::function<void()> callback);
    // Interstitial: the panel form ("OnPanelCha") or the plain one ("ChaPing"), each gated.
    void ShowYuanSheng(bool panel);
    // The native pop-up interstitial ("ChaPing").
    void ShowNativeAutoPopup();

    // Platform pages.
    void KeFu();
    void More();
    void YinSi();
    void ZhuXiao_Button();
    // Asks the host to report the channel (answered by SetPalform).
    void CallAndroidControlPalformShow();
    // Asks the host to report the game name (answered by GetGameNameCallBack).
    void GetGameName();
    // Stores the four platform page buttons.
    void SetBtn(engine::GameObject* yinsiBtn, engine::GameObject* moreBtn, engine::GameObject* zhuxiaoBtn,
                engine::GameObject* keFuBtn);
    void ShowBanner();
    void QuitGame() {}

    // ---- host to game
    void GameVideoCallBack();
    void GetGameNameCallBack(const std::string& name);
    void SetPalform(const std::string& name);

    // True in the ad-free build.
    bool IsAdFree() const { return _useWhitePackage; }
    // True while a video request waits for its answer.
    bool HasPendingVideo() const { return static_cast<bool>(actionCallBack); }

private:
    // Calls `method` on the host; a call the host cannot answer is logged and dropped.
    void CallHost(const char* method);

    bool _useWhitePackage = false;
    std::function<void()> actionCallBack;  // callback of the last unanswered video request
};

}  // namespace game
