/*
 * Links a scene's four platform page buttons to the ad bridge. While this component is enabled, a
 * press goes to the bridge, which asks the host for the page unless the build is ad-free. At start
 * the same buttons are handed to the bridge, so that the host's channel answer can show or hide
 * them.
 */
#include "game/platform/PlantformBtns.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "game/platform/AdManager.h"

namespace game {

namespace {
engine::GameObject* ObjectOf(const engine::Ref<engine::Button>& button) {
    engine::Button* b = button.Get();
    return b ? &b->GetGameObject() : nullptr;
}

// Shared lookup for the handlers and the start step: without a bridge it logs what was skipped and
// returns null, which callers must test.
AdManager* Bridge(const char* what) {
    AdManager* ads = AdManager::instance();
    if (!ads) engine::Log::Warning(std::string("No ad bridge; ") + what + " not opened");
    return ads;
}
}  // namespace

void PlantformBtns::VisitFields(engine::FieldVisitor& v) {
    engine::Visit(v, "yinsiBtn", yinsiBtn);
    engine::Visit(v, "moreGameBtn", moreGameBtn);
    engine::Visit(v, "zhuxiaoBtn", zhuxiaoBtn);
    engine::Visit(v, "KeFuBtn", KeFuBtn);
}

// Paired with the removal in OnDisable, so switching the component off and on again does not leave
// a handler registered twice.
void PlantformBtns::OnEnable() {
    if (engine::Button* b = yinsiBtn.Get()) b->onClick.Add(this, &PlantformBtns::YinSiBtn);
    if (engine::Button* b = moreGameBtn.Get()) b->onClick.Add(this, &PlantformBtns::MoreGameBtn);
    if (engine::Button* b = zhuxiaoBtn.Get()) b->onClick.Add(this, &PlantformBtns::ZhuXiaoBtn);
    if (engine::Button* b = KeFuBtn.Get()) b->onClick.Add(this, &PlantformBtns::KeFuBtnClick);
}

void PlantformBtns::OnDisable() {
    if (engine::Button* b = yinsiBtn.Get()) b->onClick.Remove(this, &PlantformBtns::YinSiBtn);
    if (engine::Button* b = moreGameBtn.Get()) b->onClick.Remove(this, &PlantformBtns::MoreGameBtn);
    if (engine::Button* b = zhuxiaoBtn.Get()) b->onClick.Remove(this, &PlantformBtns::ZhuXiaoBtn);
    if (engine::Button* b = KeFuBtn.Get()) b->onClick.Remove(this, &PlantformBtns::KeFuBtnClick);
}

void PlantformBtns::OnStart() {
    AdManager* ads = Bridge("the channel is");
    if (!ads) return;
    // The buttons must be stored before the channel is requested, because the answer acts on
    // whichever buttons the bridge holds at that time. A missing button is passed as null, which
    // the bridge skips.
    ads->SetBtn(ObjectOf(yinsiBtn), ObjectOf(moreGameBtn), ObjectOf(zhuxiaoBtn), ObjectOf(KeFuBtn));
    ads->CallAndroidControlPalformShow();
}

void PlantformBtns::YinSiBtn() {
    if (AdManager* ads = Bridge("the privacy page")) ads->YinSi();
}

void PlantformBtns::MoreGameBtn() {
    if (AdManager* ads = Bridge("the more-games page")) ads->More();
}

void PlantformBtns::ZhuXiaoBtn() {
    if (AdManager* ads = Bridge("the account page")) ads->ZhuXiao_Button();
}

void PlantformBtns::KeFuBtnClick() {
    if (AdManager* ads = Bridge("the customer-service page")) ads->KeFu();
}

}  // namespace game
