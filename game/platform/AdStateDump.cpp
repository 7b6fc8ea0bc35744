/*
 * Builds one JSON snapshot of the ad bridge for a state dump. The bridge's rule methods are asked
 * afresh, so the answers belong to the moment of the dump, while city, channel, game name and host
 * calls are copied from what the bridge has stored so far.
 */
#include "game/platform/AdStateDump.h"

#include "engine/core/GameObject.h"
#include "engine/core/LocalClock.h"
#include "game/platform/AdManager.h"

#include <string>

namespace game {

engine::JsonValue AdStateDump::Build(AdManager* ads) {
    if (!ads) return nullptr;
    engine::JsonValue o = engine::JsonValue::MakeObject();
    o.Add("isNative", ads->IsNative());
    o.Add("workDayAdBlockTime", ads->IsWorkDayAdBlockTime());
    o.Add("canShowAd", ads->CanShowAd());
    o.Add("cityFlag", ads->Gating().blackFwhiteT);
    o.Add("currentCity", ads->Gating().currentCity);
    o.Add("channel", ads->ChannName);
    o.Add("adFree", ads->IsAdFree());
    engine::JsonValue calls = engine::JsonValue::MakeArray();
    for (const std::string& method : ads->HostCalls()) calls.Push(method);
    o.Add("hostCalls", std::move(calls));
    // Each of the three rules above read the clock itself, so this time can be slightly later than
    // theirs.
    o.Add("now", engine::LocalClock::Now().DateTimeText());
    o.Add("cityLookup", std::string(AdManager::CityLookupName(ads->CityLookupState())));
    o.Add("gameName", ads->GameName);
    // The platform page buttons showing now, by object name, in the order privacy, more games,
    // account deletion, customer service; empty where the scene has none.
    engine::JsonValue shown = engine::JsonValue::MakeArray();
    for (const engine::Ref<engine::GameObject>* button : {&ads->yinsi_Btn, &ads->moregame_Btn, &ads->zhuxiao_Btn, &ads->kefu_Btn}) {
        const engine::GameObject* g = button->Get();
        // A button that is active itself but sits under an inactive parent is left out.
        if (g && g->IsActiveInHierarchy()) shown.Push(g->GetName());
    }
    o.Add("platformButtons", std::move(shown));
    return o;
}

}  // namespace game
