/*
 * Builds a full-screen panel with two lines of text out of ordinary UI objects and switches it on
 * and off. Show builds the objects when the root reference is empty, writes the texts and then
 * activates the root; Hide deactivates it, so the next Show can reuse them. The world owns the
 * objects and this class holds Refs, which it checks before using what they point to.
 */
#include "engine/ui/UiAdOverlay.h"

#include "engine/core/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

namespace engine {

namespace {
RectTransform* Stretch(GameObject& g) {
    auto* rect = g.AddComponent<RectTransform>();
    rect->anchorMin = {0, 0};
    rect->anchorMax = {1, 1};
    rect->sizeDelta = {0, 0};
    return rect;
}

Text* AddLine(World& world, Transform& parent, const char* name, Vector2 position, float height, float size,
              Color colour) {
    GameObject* g = world.CreateGameObject(name, &parent);
    auto* rect = g->AddComponent<RectTransform>();
    // The anchors span the parent's full width at half its height, so the width follows the parent
    // while the height is fixed by sizeDelta.
    rect->anchorMin = {0, 0.5f};
    rect->anchorMax = {1, 0.5f};
    rect->sizeDelta = {0, height};
    rect->anchoredPosition = position;
    auto* text = g->AddComponent<Text>();
    text->fontSize = size;
    text->color = colour;
    text->alignment = TextAnchor::MiddleCenter;
    // Leaves pointer hits to the panel behind the text.
    text->raycastTarget = false;
    return text;
}
}  // namespace

UiAdOverlay::~UiAdOverlay() {
    // The world may be gone before the overlay is; then there is nothing to destroy.
    if (GameObject* root = _root.Get(); root && World::TryCurrent()) World::Current().Destroy(*root);
}

void UiAdOverlay::Build(World& world) {
    GameObject* root = world.CreateGameObjectInScene("Ad Overlay", World::PersistentScene);
    Stretch(*root);
    root->AddComponent<Canvas>()->sortOrder = SortOrder;
    root->AddComponent<CanvasScaler>()->matchWidthOrHeight = 0.5f;

    GameObject* panel = world.CreateGameObject("Panel", &root->GetTransform());
    Stretch(*panel);
    auto* dark = panel->AddComponent<Image>();
    dark->color = {0.04f, 0.04f, 0.05f, 0.94f};

    _caption = AddLine(world, panel->GetTransform(), "Caption", {0, 40}, 200, 160, {1, 1, 1, 1});
    _countdown = AddLine(world, panel->GetTransform(), "Countdown", {0, -130}, 100, 64, {0.85f, 0.85f, 0.85f, 1});
    _root = root;
}

void UiAdOverlay::Show(std::string_view text, int secondsLeft) {
    World* world = World::TryCurrent();
    if (!world) return;
    if (!_root) Build(*world);
    if (Text* caption = _caption.Get()) caption->SetText(text);
    if (Text* countdown = _countdown.Get()) {
        countdown->text = std::to_string(secondsLeft < 0 ? 0 : secondsLeft);
        countdown->text += " 秒";
    }
    // Repeated calls during a countdown just change the texts, as an active root is left as it is.
    if (GameObject* root = _root.Get(); root && !root->IsActiveSelf()) root->SetActive(true);
}

void UiAdOverlay::Hide() {
    if (GameObject* root = _root.Get()) root->SetActive(false);
}

bool UiAdOverlay::IsShown() const {
    const GameObject* root = _root.Get();
    return root && root->IsActiveInHierarchy();
}

}  // namespace engine
