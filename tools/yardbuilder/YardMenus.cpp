// The yard's pause button (with the HUD, under the panels), the pause panel it opens (continue,
// save, settings, back to the start menu) and the settings panel, on a canvas above everything.
// The settings panel lays its rows out itself; the scene holds only its object.

#include "tools/yardbuilder/YardBuilder.h"

#include "tools/yardbuilder/FieldValues.h"

#include <initializer_list>
#include <utility>

namespace yardbuilder {

namespace {

using engine::JsonValue;
using engine::Vector2;

JsonValue LabelText(const char* text, float size) {
    return Fields({{"text", text},
                   {"fontSize", SceneObject::Number(size)},
                   {"alignment", "MiddleCenter"},
                   {"horizontalOverflow", "Overflow"},
                   {"raycastTarget", false}});
}

}  // namespace

SceneObject& YardBuilder::AddMenuButton(SceneObject& parent, const std::string& name, const UiRect& rect, const char* label,
                                        float labelSize, const JsonValue& color) {
    SceneObject& button = AddRect(parent, name, rect);
    button.AddComponent("Image", Fields({{"color", color}}));
    button.AddComponent("Button");
    button.AddComponent("ButtonAnimation", Fields({{"maxScale", 0.1}}));
    SceneObject& text = AddRect(button, "Label", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}});
    text.AddComponent("Text", LabelText(label, labelSize));
    return button;
}

void YardBuilder::AddPauseMenu(std::vector<std::unique_ptr<SceneObject>>& roots) {
    const Vector2 middle{0.5f, 0.5f}, top{0.5f, 1};
    auto canvas = NewObject("PauseMenu");
    canvas->AddComponent("RectTransform");
    canvas->AddComponent("Canvas", Fields({{"sortOrder", 30}}));
    canvas->AddComponent("CanvasScaler", Fields({{"uiScaleMode", "ScaleWithScreenSize"},
                                                 {"referenceResolution", JsonValue::Array{1920, 1080}},
                                                 {"matchWidthOrHeight", 0.5}}));

    // The button is part of the HUD: on a canvas of its own above the HUD and the on-screen
    // controls and below every panel, so the panels and the banner cover it as they cover the
    // rest of the HUD (it hides itself while a panel is open).
    auto buttonCanvas = NewObject("PauseButtonCanvas");
    buttonCanvas->AddComponent("RectTransform");
    buttonCanvas->AddComponent("Canvas", Fields({{"sortOrder", 15}}));
    buttonCanvas->AddComponent("CanvasScaler", Fields({{"uiScaleMode", "ScaleWithScreenSize"},
                                                       {"referenceResolution", JsonValue::Array{1920, 1080}},
                                                       {"matchWidthOrHeight", 0.5}}));
    SceneObject& pauseButton = AddMenuButton(*buttonCanvas, "PauseButton", {top, top, middle, {0, -80}, {110, 110}}, "II", 56,
                                             Color(0.05f, 0.07f, 0.06f, 0.62f));

    SceneObject& panel = AddRect(*canvas, "PausePanel", {{0, 0}, {1, 1}, middle, {0, 0}, {0, 0}});
    panel.SetActive(false);
    panel.AddComponent("Image", Fields({{"color", Color(0, 0, 0, 0.55f)}}));
    SceneObject& box = AddRect(panel, "Box", {middle, middle, middle, {0, 0}, {760, 780}});
    box.AddComponent("Image", Fields({{"color", Color(0.1f, 0.13f, 0.11f, 0.96f)}}));
    SceneObject& title = AddRect(box, "Title", {top, top, middle, {0, -80}, {600, 100}});
    title.AddComponent("Text", LabelText("暂停", 68));
    const JsonValue green = Color(0.22f, 0.55f, 0.26f, 0.95f), slate = Color(0.2f, 0.3f, 0.38f, 0.95f);
    SceneObject& resume = AddMenuButton(box, "CloseButton", {middle, middle, middle, {0, 160}, {520, 110}}, "继续游戏", 52, green);
    SceneObject& save = AddMenuButton(box, "SaveButton", {middle, middle, middle, {0, 25}, {520, 110}}, "保存游戏", 52, slate);
    SceneObject& settings = AddMenuButton(box, "SettingsButton", {middle, middle, middle, {0, -110}, {520, 110}}, "设置", 52, slate);
    SceneObject& back = AddMenuButton(box, "ReturnStartButton", {middle, middle, middle, {0, -245}, {520, 110}}, "返回主菜单", 52,
                                      Color(0.55f, 0.3f, 0.15f, 0.95f));

    // Frames per second and frame time, top right under the area panel, when the setting is on.
    SceneObject& counter = AddRect(*canvas, "FrameCounter", {{1, 1}, {1, 1}, {1, 1}, {-36, -250}, {420, 60}});
    SceneObject& counterText = AddRect(counter, "Text", {{0, 0}, {1, 1}, middle, {0, 0}, {0, 0}});
    counterText.SetActive(false);
    counterText.AddComponent("Text", Fields({{"fontSize", 36},
                                             {"alignment", "MiddleRight"},
                                             {"horizontalOverflow", "Overflow"},
                                             {"color", Color(1, 1, 1, 0.9f)},
                                             {"raycastTarget", false}}));
    counter.AddComponent("FrameTimeCounter", Fields({{"text", counterText.Ref()}}));

    SceneObject& settingsPanel = AddRect(*canvas, "SettingsPanel", {{0, 0}, {1, 1}, middle, {0, 0}, {0, 0}});
    settingsPanel.SetActive(false);
    settingsPanel.AddComponent("Image", Fields({{"color", Color(0, 0, 0, 0.55f)}}));
    settingsPanel.AddComponent("SettingsPanel");

    panel.AddComponent("PausePanel", Fields({{"returnStartButton", back.Ref()},
                                             {"saveButton", save.Ref()},
                                             {"closeButton", resume.Ref()},
                                             {"settingsButton", settings.Ref()},
                                             {"settingsPanel", settingsPanel.Ref()}}));
    canvas->AddComponent("PasueButton", Fields({{"pauseButton", pauseButton.Ref()}, {"pausePanel", panel.Ref()}}));
    roots.push_back(std::move(buttonCanvas));
    roots.push_back(std::move(canvas));
}

}  // namespace yardbuilder
