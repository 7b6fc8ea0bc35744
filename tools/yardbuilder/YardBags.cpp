// Leaf bags and the inlet: the bag's model, materials and template (what tying makes), the
// player's bag manager with its hold point in front of the camera, the three bag buttons (tie,
// pick up or drop, throw) with their keys, and a drain set in the driveway in front of the
// garage that swallows the leaves raked or carried onto it.
//
// The bag's origin is its middle, so the template's centre of mass (0.3 below it) sits near
// the bottom and a thrown bag lands upright. The drain's trigger is a flat box over its grate
// with a kinematic body, so physics leaves (static triggers themselves) are reported when they
// come in; its collect point is just under the grate.

#include "tools/yardbuilder/YardBuilder.h"

#include "tools/yardbuilder/FieldValues.h"

#include "engine/json/Json.h"
#include "tools/yardbuilder/YardLayout.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <utility>

namespace yardbuilder {

namespace {

using engine::JsonValue;
using engine::Vector2;
using engine::Vector3;

constexpr const char* BagPlastic = "materials/yard/leaf_bag";
constexpr const char* BagTie = "materials/yard/bag_tie";
constexpr const char* DrainMetal = "materials/yard/drain_metal";
constexpr const char* DrainPit = "materials/yard/drain_pit";

// The bag: a fat sack 0.56 wide and 0.7 high round its middle, gathered at the neck.
constexpr float BagRadius = 0.28f;
constexpr float BagHalfHeight = 0.35f;

// The drain, in the driveway just short of the garage apron: its grate and its trigger.
constexpr float DrainX = 8.5f, DrainZ = -6.5f;
constexpr float DrainWidth = 1.6f, DrainDepth = 1.0f;

// Where a picked bag rides, in the camera's frame: low and ahead, to the left of the aim.
const Vector3 HoldPoint{-0.35f, -0.55f, 1.25f};

bool WriteText(const std::filesystem::path& file, const std::string& text, std::string* error) {
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out) {
        if (error) *error = "cannot write " + file.string();
        return false;
    }
    return true;
}

void BuildBag(MeshBuilder& m) {
    m.UseMaterial(BagPlastic);
    // The sack: a wide body, a shoulder and the gathered neck.
    m.AddCylinder({0, -BagHalfHeight, 0}, BagRadius, 0.46f, 14, {1, 1});
    m.AddCylinder({0, 0.11f, 0}, BagRadius * 0.78f, 0.1f, 14, {1, 1});
    m.AddCylinder({0, 0.21f, 0}, BagRadius * 0.4f, 0.06f, 10, {1, 1});
    m.AddCylinder({0, 0.27f, 0}, 0.045f, 0.05f, 8, {1, 1});
    // The ears above the tie.
    m.AddBox({-0.05f, 0.33f, 0}, {0.07f, 0.06f, 0.03f}, engine::math::Euler(0, 0, 25), {1, 1});
    m.AddBox({0.05f, 0.33f, 0}, {0.07f, 0.06f, 0.03f}, engine::math::Euler(0, 0, -25), {1, 1});
    m.UseMaterial(BagTie);
    m.AddTorus({0, 0.295f, 0}, 0.05f, 0.014f, 12, 6);
}

void BuildDrain(MeshBuilder& m) {
    // The pit under the grate, then the frame and its slats just above the paving.
    m.UseMaterial(DrainPit);
    m.AddBlock({-DrainWidth * 0.5f + 0.06f, -0.02f, -DrainDepth * 0.5f + 0.06f},
               {DrainWidth * 0.5f - 0.06f, 0.005f, DrainDepth * 0.5f - 0.06f}, {1, 1}, MeshBuilder::Top);
    m.UseMaterial(DrainMetal);
    const float w = DrainWidth * 0.5f, d = DrainDepth * 0.5f, y = 0.03f, rim = 0.07f;
    m.AddBlock({-w, -0.02f, -d}, {w, y, -d + rim}, {1, 1});
    m.AddBlock({-w, -0.02f, d - rim}, {w, y, d}, {1, 1});
    m.AddBlock({-w, -0.02f, -d + rim}, {-w + rim, y, d - rim}, {1, 1});
    m.AddBlock({w - rim, -0.02f, -d + rim}, {w, y, d - rim}, {1, 1});
    const int slats = 9;
    for (int i = 1; i < slats; ++i) {
        const float x = -w + DrainWidth * static_cast<float>(i) / static_cast<float>(slats);
        m.AddBlock({x - 0.025f, -0.01f, -d + rim}, {x + 0.025f, y - 0.005f, d - rim}, {1, 1});
    }
}

}  // namespace

bool YardBuilder::WriteLeafBagAssets(std::string* error) const {
    namespace fs = std::filesystem;
    const fs::path root = _options.assetRoot;
    const struct {
        const char* path;
        JsonValue color;
    } materials[] = {
        {BagPlastic, Color(0.12f, 0.2f, 0.14f, 1)},
        {BagTie, Color(0.95f, 0.75f, 0.15f, 1)},
        {DrainMetal, Color(0.2f, 0.21f, 0.22f, 1)},
        {DrainPit, Color(0.04f, 0.04f, 0.045f, 1)},
    };
    for (const auto& material : materials) {
        const JsonValue document = Fields({{"type", "Material"}, {"fields", Fields({{"color", material.color}})}});
        if (!WriteText(root / (std::string(material.path) + ".json"), engine::Json::Write(document) + "\n", error)) {
            return false;
        }
    }

    MeshBuilder bag;
    BuildBag(bag);
    if (!WriteMesh("leaf_bag", bag, error)) return false;
    MeshBuilder drain;
    BuildDrain(drain);
    if (!WriteMesh("drain", drain, error)) return false;

    // The bag template, with ids of its own (it is not part of the scene).
    SceneObject object("LeafBag", 1);
    object.SetLayer("Interactable");
    object.AddComponent("Rigidbody", Fields({{"mass", 3}, {"drag", 0.2}, {"angularDrag", 2}}));
    object.AddComponent("BoxCollider", Fields({{"size", JsonValue::Array{0.5, 0.7, 0.5}}}));
    object.AddComponent("OutlineHighlight", Fields({{"color", Color(1, 0.85f, 0.25f, 1)}, {"width", 4}, {"mode", "Visible"}}));
    object.AddComponent("LeafBag", Fields({{"highlightEffect", object.Ref()}, {"rb", object.Ref()}, {"bagCollider", object.Ref()}}));
    auto model = std::make_unique<SceneObject>("Model", 2);
    JsonValue bagMaterials = JsonValue::MakeArray();
    for (const std::string& material : bag.Materials()) bagMaterials.Push(material);
    model->AddComponent("MeshRenderer", Fields({{"mesh", "meshes/yard/leaf_bag"}, {"materials", std::move(bagMaterials)}}));
    object.AddChild(std::move(model));
    const JsonValue document = Fields({{"type", "ObjectTemplate"}, {"object", object.ToJson()}});
    return WriteText(root / "templates" / "LeafBag.json", engine::Json::WritePretty(document), error);
}

bool YardBuilder::AddLeafBagsAndInlet(std::vector<std::unique_ptr<SceneObject>>& roots, std::string* error) {
    if (!WriteLeafBagAssets(error)) return false;
    SceneObject* player = nullptr;
    for (const auto& root : roots) {
        if (root->Id() == _ids.player) player = root.get();
    }
    SceneObject* camera = player ? player->FindChild("Main Camera") : nullptr;
    if (!camera) {
        *error = "the player rig has no camera to hold leaf bags in front of";
        return false;
    }
    SceneObject& hold = AddObject(*camera, "LeafBagHold");
    hold.SetPosition(HoldPoint);
    player->AddComponent("PlayerLeafBagManager", Fields({{"leafBagPrefab", Fields({{"template", "templates/LeafBag"}})},
                                                         {"selectionManager", RefTo(_ids.player)},
                                                         {"holdRoot", hold.Ref()}}));
    AddLeafBagControls(roots);
    AddInlet(roots);
    return true;
}

void YardBuilder::AddLeafBagControls(std::vector<std::unique_ptr<SceneObject>>& roots) {
    auto canvas = NewObject("LeafBagControls");
    const Vector2 right{1, 0.5f}, middle{0.5f, 0.5f};
    const auto label = [this, middle](SceneObject& button, const char* text) -> SceneObject& {
        SceneObject& o = AddRect(button, "Label", {{0, 0}, {1, 1}, middle, {0, 0}, {0, 0}});
        o.AddComponent("Text", Fields({{"text", text},
                                       {"fontSize", 40},
                                       {"alignment", "MiddleCenter"},
                                       {"horizontalOverflow", "Overflow"},
                                       {"color", Color(1, 1, 1, 1)},
                                       {"raycastTarget", false}}));
        return o;
    };

    // Holding ties the full load; the dial fills over the second it takes. F on the desktop.
    auto tie = NewRect("TieLeafBagButton", {right, right, middle, {-420, 220}, {170, 170}});
    {
        tie->AddComponent("Image", Fields({{"sprite", "ui/circle"}, {"color", Color(0.14f, 0.36f, 0.2f, 0.85f)}}));
        SceneObject& dial = AddRect(*tie, "Progress", {{0, 0}, {1, 1}, middle, {0, 0}, {0, 0}});
        dial.AddComponent("Image", Fields({{"sprite", "ui/ring"},
                                           {"color", Color(1, 0.85f, 0.3f, 0.9f)},
                                           {"type", "Filled"},
                                           {"fillMethod", "Radial360"},
                                           {"fillOrigin", 2},
                                           {"fillAmount", 0},
                                           {"raycastTarget", false}}));
        label(*tie, "装袋");
        SceneObject& key = AddKeyLabel(*tie);
        tie->AddComponent("HoldTieLeafBagButton", Fields({{"leafBagManager", RefTo(_ids.player)}, {"progressImage", dial.Ref()}}));
        tie->AddComponent("KeyHoldsButton", Fields({{"key", "F"}, {"target", tie->Ref()}, {"keyLabel", key.Ref()}}));
    }
    // Picks up the bag aimed at, or drops the one held. E on the desktop.
    auto pick = NewRect("PickUpLeafBagButton", {right, right, middle, {-640, 100}, {170, 170}});
    std::int64_t pickLabel = 0;
    {
        pick->AddComponent("Image", Fields({{"sprite", "ui/circle"}, {"color", Color(0.2f, 0.3f, 0.45f, 0.85f)}}));
        pickLabel = label(*pick, "拾取").Id();
        SceneObject& key = AddKeyLabel(*pick);
        pick->AddComponent("Button");
        pick->AddComponent("KeyHoldsButton", Fields({{"key", "E"}, {"target", pick->Ref()}, {"keyLabel", key.Ref()}}));
    }
    // Throws the held bag. G on the desktop.
    auto drop = NewRect("ThrowLeafBagButton", {right, right, middle, {-640, -120}, {170, 170}});
    {
        drop->AddComponent("Image", Fields({{"sprite", "ui/circle"}, {"color", Color(0.5f, 0.28f, 0.12f, 0.85f)}}));
        label(*drop, "扔出");
        SceneObject& key = AddKeyLabel(*drop);
        drop->AddComponent("Button");
        drop->AddComponent("KeyHoldsButton", Fields({{"key", "G"}, {"target", drop->Ref()}, {"keyLabel", key.Ref()}}));
    }
    // The buttons start hidden; the bag UI shows them when they can do something.
    tie->SetActive(false);
    pick->SetActive(false);
    drop->SetActive(false);

    canvas->AddComponent("RectTransform");
    canvas->AddComponent("Canvas", Fields({{"sortOrder", 11}}));
    canvas->AddComponent("CanvasScaler", Fields({{"uiScaleMode", "ScaleWithScreenSize"},
                                                 {"referenceResolution", JsonValue::Array{1920, 1080}},
                                                 {"matchWidthOrHeight", 0.5}}));
    canvas->AddComponent("LeafBagInteractUI", Fields({{"selectionManager", RefTo(_ids.player)},
                                                      {"leafBagManager", RefTo(_ids.player)},
                                                      {"tyingUpButton", tie->Ref()},
                                                      {"pickUpButton", pick->Ref()},
                                                      {"dropDownButton", drop->Ref()},
                                                      {"interactButtonText", RefTo(pickLabel)}}));
    canvas->AddChild(std::move(tie));
    canvas->AddChild(std::move(pick));
    canvas->AddChild(std::move(drop));
    roots.push_back(std::move(canvas));
}

void YardBuilder::AddInlet(std::vector<std::unique_ptr<SceneObject>>& roots) {
    MeshBuilder drain;
    BuildDrain(drain);
    auto inlet = NewObject("Inlet");
    inlet->SetPosition({DrainX, Ground(DrainX, DrainZ), DrainZ});
    AddMeshObject(*inlet, "Grate", "drain", drain);
    SceneObject& target = AddObject(*inlet, "CollectPoint");
    target.SetPosition({0, -0.15f, 0});
    inlet->AddComponent("Rigidbody", Fields({{"isKinematic", true}, {"useGravity", false}}));
    inlet->AddComponent("BoxCollider", Fields({{"isTrigger", true},
                                               {"center", JsonValue::Array{0, 0.15, 0}},
                                               {"size", JsonValue::Array{DrainWidth, 0.4, DrainDepth}}}));
    inlet->AddComponent("Inlet", Fields({{"collectTarget", target.Ref()}}));
    roots.push_back(std::move(inlet));
}

}  // namespace yardbuilder
