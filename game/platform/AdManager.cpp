#include "game/platform/AdManager.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/host/HostBridge.h"
#include "engine/host/HostMethods.h"

#include <exception>
#include <string>
#include <utility>

namespace game {

namespace {
engine::Ref<AdManager> g_instance;
}  // namespace

AdManager* AdManager::instance() { return g_instance.Get(); }

void AdManager::VisitFields(engine::FieldVisitor& v) {
    engine::Visit(v, "ChannName", ChannName);
    engine::Visit(v, "GameName", GameName);
    engine::Visit(v, "yinsi_Btn", yinsi_Btn);
    engine::Visit(v, "moregame_Btn", moregame_Btn);
    engine::Visit(v, "zhuxiao_Btn", zhuxiao_Btn);
    engine::Visit(v, "kefu_Btn", kefu_Btn);
}

void AdManager::OnCreate() {
    if (instance() && instance() != this) {
        engine::World::Current().Destroy(GetGameObject());
        return;
    }
    g_instance = this;
    engine::World::Current().DontDestroyOnLoad(GetGameObject());
    engine::RegisterHostMethod(*this, "GameVideoCallBack", [this](const std::string&) { GameVideoCallBack(); });
    engine::RegisterHostMethod(*this, "GetGameNameCallBack", [this](const std::string& name) { GetGameNameCallBack(name); });
    engine::RegisterHostMethod(*this, "SetPalform", [this](const std::string& name) { SetPalform(name); });
}

void AdManager::OnDestroy() {
    if (instance() == this) g_instance = nullptr;
}

void AdManager::OnStart() { GetGameName(); }

void AdManager::CallHost(const char* method) {
    try {
        engine::HostBridge::Call(method);
    } catch (const std::exception& e) {
        engine::Log::Warning(std::string("host call ") + method + " failed: " + e.what());
    } catch (...) {
        engine::Log::Warning(std::string("host call ") + method + " failed");
    }
}

void AdManager::ShowVideo(std::function<void()> callback) {
    engine::Log::Info("弹出了视频广告!!");
    if (_useWhitePackage) return;
    actionCallBack = std::move(callback);
    CallHost("GameVideo");
}

void AdManager::StartVideo(std::function<void()> callback) {
    engine::Log::Info("弹出了视频广告!!");
    actionCallBack = std::move(callback);
    CallHost("GameStartVideo");
}

void AdManager::ShowYuanSheng(bool panel) {
    if (_useWhitePackage) return;
    CallHost(panel ? "OnPanelCha" : "ChaPing");
}

void AdManager::ShowNativeAutoPopup() { CallHost("ChaPing"); }

void AdManager::KeFu() {
    engine::Log::Info("联系客服");
    if (!_useWhitePackage) CallHost("KeFu");
}

void AdManager::More() {
    engine::Log::Info("更多精彩");
    if (!_useWhitePackage) CallHost("More");
}

void AdManager::YinSi() {
    engine::Log::Info("隐私政策");
    if (!_useWhitePackage) CallHost("YinSi");
}

void AdManager::ZhuXiao_Button() {
    engine::Log::Info("注销账户");
    if (!_useWhitePackage) CallHost("ZhuXiao");
}

void AdManager::CallAndroidControlPalformShow() {
    if (!_useWhitePackage) CallHost("CallAndroidControlPalformShow");
}

void AdManager::GetGameName() {
    engine::Log::Info("获取名字");
    CallHost("GetGameName");
}

void AdManager::SetBtn(engine::GameObject* yinsiBtn, engine::GameObject* moreBtn, engine::GameObject* zhuxiaoBtn,
                       engine::GameObject* keFuBtn) {
    yinsi_Btn = yinsiBtn;
    moregame_Btn = moreBtn;
    zhuxiao_Btn = zhuxiaoBtn;
    kefu_Btn = keFuBtn;
}

void AdManager::ShowBanner() { engine::Log::Info("展示banner"); }

void AdManager::GameVideoCallBack() {
    // Taken before it runs: a repeated or late answer pays nothing more.
    std::function<void()> callback = std::move(actionCallBack);
    actionCallBack = nullptr;
    if (callback) callback();
}

void AdManager::GetGameNameCallBack(const std::string& name) { GameName = name; }

void AdManager::SetPalform(const std::string& name) { ChannName = name; }

}  // namespace game
