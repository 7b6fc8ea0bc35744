// The tools standing in the yard, the inspection camera and the purchase panel.
//
// Each tool stands at its tool place (the rake by the porch steps, the bags by the garage,
// the blower in the shed) as one object on the interactable layer: a box collider the aim
// can find, an outline, the SceneTool (LeafBagTool for the bags) naming its configuration
// asset, and a model of a few built-in shapes. Its look point stands 1.8 m off on the side a
// player comes from, at eye height, looking down at the tool; the inspection camera flies
// there. The purchase panel is a canvas of its own above the HUD and the controls: a top bar
// with the name and title, a bottom bar with the description, the price and the three
// buttons, and a dimmed backdrop that keeps clicks off the yard while it is open.

#include "tools/yardbuilder/YardBuilder.h"

#include "tools/yardbuilder/FieldValues.h"

#include "tools/yardbuilder/YardLayout.h"
#include "tools/yardbuilder/YardMaterials.h"

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <utility>

namespace yardbuilder {

namespace {

using engine::JsonValue;
using engine::Vector2;
using engine::Vector3;
using L = YardLayout;
using M = YardMaterials;

constexpr const char* BagGreen = "materials/tools/bag_green";
constexpr const char* BagDark = "materials/tools/bag_dark";
constexpr const char* BagTie = "materials/tools/bag_tie";
constexpr const char* BlowerOrange = "materials/tools/blower_orange";


enum class Model { Rake, MediumBag, LargeBag, Blower };

struct ToolPlan {
    const char* toolType;      // the ToolType enumerator, also the asset's name
    const char* component;     // SceneTool or LeafBagTool
    Model model;
    float x, z, yaw;           // at its ToolPlace; turned so the look point sees the model from its best side
    bool inShed;               // stands on the shed floor rather than on the ground
    Vector2 approach;          // from the tool towards where a player comes from
    Vector3 colliderSize;      // box round the model, in the tool's frame
    // The look point: how far off, how high above the ground under the tool, and the height
    // on the tool it looks at (a little below the middle: the bottom bar covers more of the
    // screen than the top one).
    float lookDistance;
    float lookHeight;
    float focus;
};

const ToolPlan Tools[] = {
    {"Rake", "SceneTool", Model::Rake, -3.4f, -4.6f, -30, false, {-0.5f, -0.87f}, {0.8f, 1.75f, 0.7f}, 2.7f, 1.5f, 0.5f},
    {"MediumLeafBag", "LeafBagTool", Model::MediumBag, 14.0f, 3.5f, -90, false, {1, 0}, {0.8f, 1.0f, 0.7f}, 1.9f, 1.3f, 0.3f},
    {"HighLeafBag", "LeafBagTool", Model::LargeBag, 14.0f, 5.5f, -90, false, {1, 0}, {1.0f, 1.25f, 0.85f}, 2.2f, 1.4f, 0.4f},
    {"ChuiYeJi", "SceneTool", Model::Blower, -35.5f, 26.2f, 90, true, {0, -1}, {0.7f, 0.9f, 1.1f}, 1.9f, 1.3f, 0.25f},
};

}  // namespace

void YardBuilder::AddToolModel(SceneObject& tool, int model) {
    switch (static_cast<Model>(model)) {
    case Model::Rake: {
        // Standing on its head, the handle leaning back a little.
        AddShape(tool, "Handle", "cylinder", M::Workbench, {0, 0.92f, 0.19f}, {0.04f, 0.8f, 0.04f}, {12, 0, 0});
        AddShape(tool, "Head", "box", M::PoleMetal, {0, 0.16f, 0.02f}, {0.52f, 0.05f, 0.06f});
        for (int i = 0; i < 9; ++i) {
            const float x = -0.24f + 0.06f * static_cast<float>(i);
            AddShape(tool, "Tine" + std::to_string(i + 1), "box", M::PoleMetal, {x, 0.07f, 0.0f}, {0.015f, 0.14f, 0.015f});
        }
        break;
    }
    case Model::MediumBag:
    case Model::LargeBag: {
        const bool large = static_cast<Model>(model) == Model::LargeBag;
        const float s = large ? 1.3f : 1.0f;
        const char* material = large ? BagDark : BagGreen;
        AddShape(tool, "Bag", "sphere", material, {0, 0.36f * s, 0}, {0.62f * s, 0.72f * s, 0.52f * s});
        AddShape(tool, "Base", "cylinder", material, {0, 0.12f * s, 0}, {0.56f * s, 0.12f * s, 0.48f * s});
        AddShape(tool, "Neck", "cylinder", material, {0, 0.76f * s, 0}, {0.14f * s, 0.07f * s, 0.14f * s});
        AddShape(tool, "Tie", "box", BagTie, {0, 0.8f * s, 0}, {0.2f * s, 0.03f, 0.04f});
        break;
    }
    case Model::Blower:
        AddShape(tool, "Body", "box", BlowerOrange, {0, 0.3f, 0.05f}, {0.32f, 0.34f, 0.42f});
        AddShape(tool, "Motor", "cylinder", M::Rubber, {0, 0.3f, -0.2f}, {0.28f, 0.06f, 0.28f}, {90, 0, 0});
        AddShape(tool, "Handle", "box", M::Rubber, {0, 0.56f, 0.05f}, {0.06f, 0.05f, 0.3f});
        AddShape(tool, "Tube", "cylinder", M::PoleMetal, {0, 0.19f, 0.5f}, {0.09f, 0.36f, 0.09f}, {78, 0, 0});
        AddShape(tool, "Nozzle", "cylinder", BlowerOrange, {0, 0.06f, 0.86f}, {0.11f, 0.04f, 0.11f}, {78, 0, 0});
        break;
    }
}

void YardBuilder::AddSceneTools(std::vector<std::unique_ptr<SceneObject>>& roots) {
    auto tools = NewObject("SceneTools");
    auto lookPoints = NewObject("ToolLookPoints");
    for (const ToolPlan& plan : Tools) {
        const float ground = plan.inShed ? L::ShedFloor : Ground(plan.x, plan.z);
        SceneObject& look = AddObject(*lookPoints, std::string("LookAt_") + plan.toolType);
        const Vector2 from = Vector2{plan.x, plan.z} + plan.approach * plan.lookDistance;
        const float pitch = std::atan2(plan.lookHeight - plan.focus, plan.lookDistance) * engine::math::Rad2Deg;
        const float yaw = std::atan2(-plan.approach.x, -plan.approach.y) * engine::math::Rad2Deg;
        look.SetPosition({from.x, ground + plan.lookHeight, from.y}).SetRotation({pitch, yaw, 0});

        SceneObject& tool = AddObject(*tools, std::string("Tool_") + plan.toolType);
        tool.SetLayer("Interactable").SetPosition({plan.x, ground, plan.z}).SetRotation({0, plan.yaw, 0});
        tool.AddComponent("BoxCollider", Fields({{"size", SceneObject::Vector(plan.colliderSize)},
                                                 {"center", SceneObject::Vector(Vector3{0, plan.colliderSize.y * 0.5f, 0})}}));
        AddToolModel(tool, static_cast<int>(plan.model));
        tool.AddComponent("OutlineHighlight", Fields({{"color", Color(1, 0.85f, 0.25f, 1)}, {"width", 4}, {"mode", "Visible"}}));
        tool.AddComponent(plan.component, Fields({{"interactable", true},
                                                  {"lookTransform", look.Ref()},
                                                  {"highlightEffect", tool.Ref()},
                                                  {"toolInfo", std::string("config/tools/") + plan.toolType}}));
    }
    roots.push_back(std::move(tools));
    roots.push_back(std::move(lookPoints));

    auto inspection = NewObject("ToolInspection");
    inspection->AddComponent("SceneToolCameraController", Fields({{"playerMoveManager", RefTo(_ids.player)},
                                                                  {"selectionManager", RefTo(_ids.player)}}));
    roots.push_back(std::move(inspection));
    AddToolPanel(roots);
}

void YardBuilder::AddToolPanel(std::vector<std::unique_ptr<SceneObject>>& roots) {
    const Vector2 middle{0.5f, 0.5f};
    const auto text = [](SceneObject& o, const char* value, float size, const char* alignment, JsonValue color) {
        o.AddComponent("Text", Fields({{"text", value},
                                       {"fontSize", size},
                                       {"alignment", alignment},
                                       {"color", std::move(color)},
                                       {"raycastTarget", false}}));
    };
    auto panel = NewObject("ToolPurchasePanel");

    // Dims the yard and takes the clicks that miss the bars.
    auto backdrop = NewRect("Backdrop", {{0, 0}, {1, 1}, middle, {0, 0}, {0, 0}});
    backdrop->SetActive(false);
    backdrop->AddComponent("Image", Fields({{"color", Color(0, 0, 0, 0.18f)}}));

    // Between the coin counter and the area's progress, which stay in view.
    auto top = NewRect("TopBar", {{0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {0, 0}, {640, 190}});
    top->AddComponent("Image", Fields({{"color", Color(0.06f, 0.08f, 0.07f, 0.86f)}}));
    SceneObject& name = AddRect(*top, "ToolName", {{0, 1}, {1, 1}, {0.5f, 1}, {0, -22}, {-80, 80}});
    text(name, "", 64, "MiddleCenter", Color(1, 0.85f, 0.32f, 1));
    SceneObject& title = AddRect(*top, "ToolTitle", {{0, 0}, {1, 0}, {0.5f, 0}, {0, 24}, {-80, 56}});
    text(title, "", 40, "MiddleCenter", Color(1, 1, 1, 0.9f));

    auto bottom = NewRect("BottomBar", {{0, 0}, {1, 0}, {0.5f, 0}, {0, 0}, {0, 300}});
    bottom->AddComponent("Image", Fields({{"color", Color(0.06f, 0.08f, 0.07f, 0.86f)}}));
    SceneObject& description = AddRect(*bottom, "ToolDescription", {{0, 0}, {0, 1}, {0, 0.5f}, {80, 0}, {980, -60}});
    text(description, "", 36, "MiddleLeft", Color(1, 1, 1, 0.92f));
    SceneObject& price = AddRect(*bottom, "ToolCoin", {{1, 1}, {1, 1}, {1, 1}, {-80, -28}, {700, 70}});
    text(price, "$0", 56, "MiddleRight", Color(1, 0.85f, 0.32f, 1));

    const auto button = [&](const char* objectName, const char* label, float x, JsonValue color) -> SceneObject& {
        SceneObject& b = AddRect(*bottom, objectName, {{1, 0}, {1, 0}, {1, 0}, {x, 40}, {260, 110}});
        b.AddComponent("Image", Fields({{"sprite", "ui/circle"}, {"color", std::move(color)}}));
        b.AddComponent("Button");
        SceneObject& caption = AddRect(b, "Label", {{0, 0}, {1, 1}, middle, {0, 0}, {0, 0}});
        text(caption, label, 40, "MiddleCenter", Color(1, 1, 1, 1));
        return b;
    };
    SceneObject& cancel = button("CancelButton", "取消", -80, Color(0.45f, 0.45f, 0.45f, 0.95f));
    SceneObject& reward = button("RewardButton", "看视频领取", -370, Color(0.22f, 0.45f, 0.78f, 0.95f));
    SceneObject& buy = button("BuyButton", "购买", -660, Color(0.2f, 0.55f, 0.25f, 0.95f));

    panel->AddComponent("RectTransform");
    panel->AddComponent("Canvas", Fields({{"sortOrder", 30}}));
    panel->AddComponent("CanvasScaler", Fields({{"uiScaleMode", "ScaleWithScreenSize"},
                                                {"referenceResolution", JsonValue::Array{1920, 1080}},
                                                {"matchWidthOrHeight", 0.5}}));
    panel->AddComponent("SceneToolUI", Fields({{"UIObject", backdrop->Ref()},
                                               {"topBar", top->Ref()},
                                               {"bottomBar", bottom->Ref()},
                                               {"toolCoin", price.Ref()},
                                               {"toolName", name.Ref()},
                                               {"toolTitle", title.Ref()},
                                               {"toolDescription", description.Ref()},
                                               {"cancelButton", cancel.Ref()},
                                               {"buyButton", buy.Ref()},
                                               {"rewardButton", reward.Ref()}}));
    panel->AddChild(std::move(backdrop));
    panel->AddChild(std::move(top));
    panel->AddChild(std::move(bottom));
    roots.push_back(std::move(panel));
}

}  // namespace yardbuilder
