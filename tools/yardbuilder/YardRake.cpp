// The rake in the yard scene: its model (a mesh of handle, head and tines) in the player's rig
// with its right-hand idle pose, the rake line and the rake's influence
// polygon carried by the player, the leaf world's raking references, and on the touch canvas
// the hold-to-rake button (R on the desktop), the collect/rake mode switch (Tab) and the aim
// marker the model follows.
//
// The model's origin is where the tines touch the ground, its +z points away from the player
// and the handle rises back towards the hands, so putting the model at the aimed ground point
// lays the tines there. The stroke runs from the aimed point to the line's end just in front of
// the feet: leaves are pulled towards the player and pile up there.
//
// The collect button goes into a slot of its own: the input-mode switch shows and hides the
// button itself (touch only) and the mode switch shows and hides the slot, so neither undoes
// what the other decided.

#include "tools/yardbuilder/YardBuilder.h"

#include "tools/yardbuilder/FieldValues.h"

#include "tools/yardbuilder/YardMaterials.h"

#include <cstdint>
#include <initializer_list>
#include <utility>

namespace yardbuilder {

namespace {

using engine::JsonValue;
using engine::Vector2;
using engine::Vector3;

// The rake's region in the player's frame (x right, z ahead): from just in front of the feet
// to past where the aim meets the ground when looking down at the leaves, widening ahead.
const Vector2 RakeRegion[] = {{-1.6f, 0.3f}, {1.6f, 0.3f}, {3.4f, 7.5f}, {-3.4f, 7.5f}};
// Where the rake line ends, in the player's frame: strokes pull the leaves to here.
constexpr Vector2 RakeLineEnd{0, 0.9f};
// The right-hand idle pose, in the player's frame: carried level at the right, the tines just
// off the ground ahead. It hangs from the body, not the camera, so the model comes back from it
// to the ground level whatever the view did meanwhile (on the ground the model keeps its turn).
constexpr Vector3 IdlePosition{0.45f, 0.25f, 1.1f};
constexpr Vector3 IdleRotation{0, 0, 0};

constexpr int RakeLeavesPerFrame = 512;
constexpr int RakeGroundSamplesPerFrame = 256;

void BuildRakeMesh(MeshBuilder& m) {
    const engine::Quaternion none(1, 0, 0, 0);
    m.UseMaterial(YardMaterials::BedWood);
    // The handle, from the head back up to the hands.
    m.AddBeam({0, 0.08f, -0.03f}, {0.3f, 0.85f, -1.9f}, 0.04f, 0.04f, {0.5f, 0.5f});
    m.UseMaterial(YardMaterials::PoleMetal);
    // The head across the handle's foot, two braces up the handle, and the tines.
    m.AddBox({0, 0.075f, 0}, {0.58f, 0.03f, 0.04f}, none, {0.5f, 0.5f});
    m.AddBeam({-0.27f, 0.08f, 0}, {0.035f, 0.24f, -0.23f}, 0.012f, 0.012f, {0.5f, 0.5f});
    m.AddBeam({0.27f, 0.08f, 0}, {0.035f, 0.24f, -0.23f}, 0.012f, 0.012f, {0.5f, 0.5f});
    constexpr int Tines = 13;
    for (int i = 0; i < Tines; ++i) {
        const float x = -0.27f + 0.54f * static_cast<float>(i) / static_cast<float>(Tines - 1);
        m.AddBeam({x, 0.075f, 0}, {x, 0.0f, 0.035f}, 0.012f, 0.012f, {0.5f, 0.5f});
    }
}

}  // namespace

bool YardBuilder::AddRake(std::vector<std::unique_ptr<SceneObject>>& roots, std::string* error) {
    MeshBuilder mesh;
    BuildRakeMesh(mesh);
    if (!WriteMesh("rake", mesh, error)) return false;

    const auto root = [&roots](const std::string& name) -> SceneObject* {
        for (const auto& r : roots) {
            if (r->Name() == name) return r.get();
        }
        return nullptr;
    };
    SceneObject* player = root("Player");
    SceneObject* canvas = root("TouchControls");
    SceneObject* camera = player ? player->FindChild("Main Camera") : nullptr;
    if (!player || !canvas || !camera) {
        *error = "the rake needs the player, its camera and the touch controls";
        return false;
    }

    // ---- the player's rig
    SceneObject& idle = AddObject(*player, "RakeIdle");
    idle.SetPosition(IdlePosition).SetRotation(IdleRotation);

    SceneObject& rake = AddObject(*player, "Rake");
    SceneObject& model = AddMeshObject(rake, "Model", "rake", mesh);
    (void)model;
    rake.AddComponent("AudioSource", Fields({{"clip", "sounds/rake_scrape"}}));

    SceneObject& line = AddObject(*player, "RakeLine");
    line.AddComponent("LeafMoveLine", Fields({{"localStart", SceneObject::Vector(Vector2{0, 5})},
                                              {"localEnd", SceneObject::Vector(RakeLineEnd)}}));
    SceneObject& region = AddObject(*player, "RakeArea");
    {
        JsonValue points = JsonValue::MakeArray();
        for (const Vector2& p : RakeRegion) points.Push(SceneObject::Vector(p));
        // It belongs to no yard area: it holds no leaves and reports no visits.
        region.AddComponent("LeafSpawnArea",
                            Fields({{"localPoints", std::move(points)}, {"leafCount", 0}, {"notifyWhenPlayerEnter", false}}));
    }

    // ---- the screen: the aim marker, the rake button, the mode switch
    const Vector2 bottomRight{1, 0}, middle{0.5f, 0.5f};
    SceneObject& aim = AddRect(*canvas, "RakeAim", {middle, middle, middle, {0, 0}, {8, 8}});

    auto rakeButton = NewRect("HoldRakeButton", {bottomRight, bottomRight, middle, {-200, 380}, {190, 190}});
    {
        SceneObject& key = AddKeyLabel(*rakeButton);
        rakeButton->AddComponent("Image", Fields({{"sprite", "ui/circle"}, {"color", Color(0.5f, 0.36f, 0.18f, 0.8f)}}));
        SceneObject& dial = AddRect(*rakeButton, "Cooldown", {{0, 0}, {1, 1}, middle, {0, 0}, {0, 0}});
        dial.AddComponent("Image", Fields({{"sprite", "ui/circle"},
                                           {"color", Color(1, 1, 1, 0.35f)},
                                           {"type", "Filled"},
                                           {"fillMethod", "Radial360"},
                                           {"fillOrigin", 2},
                                           {"fillAmount", 0},
                                           {"raycastTarget", false}}));
        SceneObject& label = AddRect(*rakeButton, "Label", {{0, 0}, {1, 1}, middle, {0, 0}, {0, 0}});
        label.AddComponent("Text", Fields({{"text", "耙"},
                                           {"fontSize", 84},
                                           {"alignment", "MiddleCenter"},
                                           {"color", Color(1, 1, 1, 0.95f)},
                                           {"raycastTarget", false}}));
        rakeButton->AddComponent("HoldRakeButton", Fields({{"cooldownImage", dial.Ref()}}));
        rakeButton->AddComponent("KeyHoldsButton", Fields({{"key", "R"}, {"target", rakeButton->Ref()}, {"keyLabel", key.Ref()}}));
    }

    // One spot, two buttons: the one leading to the other mode shows. Tab presses whichever.
    auto modes = NewRect("ModeSwitch", {bottomRight, bottomRight, middle, {-200, 600}, {130, 130}});
    {
        const auto modeButton = [this, &modes, middle](const char* name, const char* text, float r, float g, float b) -> SceneObject& {
            SceneObject& button = AddRect(*modes, name, {{0, 0}, {1, 1}, middle, {0, 0}, {0, 0}});
            button.AddComponent("Image", Fields({{"sprite", "ui/circle"}, {"color", Color(r, g, b, 0.8f)}}));
            button.AddComponent("Button");
            SceneObject& label = AddRect(button, "Label", {{0, 0}, {1, 1}, middle, {0, 0}, {0, 0}});
            label.AddComponent("Text", Fields({{"text", text},
                                               {"fontSize", 56},
                                               {"alignment", "MiddleCenter"},
                                               {"color", Color(1, 1, 1, 0.95f)},
                                               {"raycastTarget", false}}));
            return button;
        };
        SceneObject& toRake = modeButton("ToRakeMode", "耙", 0.5f, 0.36f, 0.18f);
        SceneObject& toCollect = modeButton("ToCollectMode", "捡", 0.16f, 0.42f, 0.2f);
        toCollect.SetActive(false);
        SceneObject& key = AddKeyLabel(*modes);
        std::unique_ptr<SceneObject> collect = canvas->TakeChild("HoldCollectButton");
        if (!collect) {
            *error = "the mode switch needs the collect button";
            return false;
        }
        auto slot = NewRect("CollectSlot", {{0, 0}, {1, 1}, middle, {0, 0}, {0, 0}});
        slot->AddChild(std::move(collect));
        modes->AddComponent("ModeChangeUI", Fields({{"rakeObject", rake.Ref()},
                                                    {"modeCollectButton", toCollect.Ref()},
                                                    {"modeRakeButton", toRake.Ref()},
                                                    {"collectLeafButton", slot->Ref()},
                                                    {"rakeLeafButton", rakeButton->Ref()}}));
        modes->AddComponent("KeyHoldsButton", Fields({{"key", "Tab"}, {"target", modes->Ref()}, {"keyLabel", key.Ref()}}));
        canvas->AddChild(std::move(slot));
    }

    // The model follows the ground the leaf world's rays hit.
    SceneObject* manager = root("LeafManager");
    JsonValue* fields = manager ? manager->ComponentFields("LeafManager") : nullptr;
    const JsonValue* layer = fields ? fields->Find("groundLayer") : nullptr;
    const JsonValue groundLayer = layer ? *layer : JsonValue(1);
    rake.AddComponent("Rake", Fields({{"rakingSource", rake.Ref()},
                                      {"rakeTransform", rake.Ref()},
                                      {"centerTransform", aim.Ref()},
                                      {"worldCamera", camera->Ref()},
                                      {"groundLayer", groundLayer},
                                      {"raycastDistance", 30},
                                      {"rightHandIdleTransform", idle.Ref()},
                                      {"rightHandIdleInitialTransform", idle.Ref()}}));
    canvas->AddChild(std::move(rakeButton));
    canvas->AddChild(std::move(modes));

    // ---- the leaf world rakes with them
    if (fields) {
        fields->Add("directionalMoveArea", region.Ref());
        fields->Add("directionalMoveLine", line.Ref());
        fields->Add("directionalMoveRaycastSource", player->Ref());
        // A stroke's band holds one to two thousand candidates in a thick area: examined 64 a
        // frame a stroke would take a second to start moving; these keep it to a few frames
        // at a fraction of a millisecond each.
        fields->Add("directionalMoveMaxLeavesPerFrame", RakeLeavesPerFrame);
        fields->Add("directionalMoveMaxGroundSamplesPerFrame", RakeGroundSamplesPerFrame);
    }
    return true;
}

}  // namespace yardbuilder
