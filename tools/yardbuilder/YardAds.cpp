// The yard's ad bridge and reward-video button: the AdManager object the host addresses its
// answers to (kept across scene loads, so the first scene that has one keeps it), with the
// reward chest template it copies for each offer, and the coin button under the coin counter,
// where a player short of coins looks; V presses it on the desktop.

#include "tools/yardbuilder/YardBuilder.h"

#include "tools/yardbuilder/FieldValues.h"

#include <initializer_list>
#include <utility>

namespace yardbuilder {

namespace {

using engine::JsonValue;

}  // namespace

void YardBuilder::AddAds(std::vector<std::unique_ptr<SceneObject>>& roots) {
    // The host answers the object of this name (the desktop host's callbackObject).
    auto ads = NewObject("AdManager");
    ads->AddComponent("AdManager", Fields({{"boxPanel", Fields({{"template", "templates/RewardChest"}})},
                                           {"switchInterstitialInterval", 30},
                                           {"nativeAutoInterval", 30},
                                           {"blackFwhiteT", true}}));
    roots.push_back(std::move(ads));

    auto canvas = NewObject("RewardButtons");
    canvas->AddComponent("RectTransform");
    canvas->AddComponent("Canvas", Fields({{"sortOrder", 12}}));
    canvas->AddComponent("CanvasScaler", Fields({{"uiScaleMode", "ScaleWithScreenSize"},
                                                 {"referenceResolution", JsonValue::Array{1920, 1080}},
                                                 {"matchWidthOrHeight", 0.5}}));
    // Under the coin counter (36, -32, 400 × 92), beside the journal's button (36, -140,
    // 220 × 76) and level with it.
    auto button = NewRect("AddCoinButton", UiRect{{0, 1}, {0, 1}, {0, 1}, {272, -140}, {340, 76}});
    button->AddComponent("Image", Fields({{"color", Color(0.16f, 0.5f, 0.26f, 0.9f)}}));
    button->AddComponent("Button");
    button->AddComponent("AddCoinButton", Fields({{"addCoinButton", button->Ref()}}));
    // The mouse looks around with the cursor captured, so a key presses it on the desktop.
    SceneObject& key = AddKeyLabel(*button);
    button->AddComponent("KeyHoldsButton", Fields({{"key", "V"}, {"target", button->Ref()}, {"keyLabel", key.Ref()}}));
    SceneObject& icon = AddRect(*button, "Icon", UiRect{{0, 0.5f}, {0, 0.5f}, {0, 0.5f}, {14, 0}, {60, 60}});
    icon.AddComponent("Image", Fields({{"sprite", "sprites/rewards/coin"}, {"preserveAspect", true}, {"raycastTarget", false}}));
    SceneObject& label = AddRect(*button, "Label", UiRect{{0, 0}, {1, 1}, {0.5f, 0.5f}, {40, 0}, {-96, 0}});
    label.AddComponent("Text", Fields({{"text", "看视频 +$10"},
                                       {"fontSize", 38},
                                       {"alignment", "MiddleLeft"},
                                       {"horizontalOverflow", "Overflow"},
                                       {"color", Color(1, 1, 1, 1)},
                                       {"raycastTarget", false}}));
    canvas->AddChild(std::move(button));
    roots.push_back(std::move(canvas));
}

}  // namespace yardbuilder
