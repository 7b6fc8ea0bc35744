// The parts of the yard scene the player plays with: the player rig (body, camera, collect
// point, activation polygon, aim), the sound service, the on-screen controls with the hold
// buttons and the carried counter, the leaf discard and the HUD.
//
// The player's own tuning (its PlayerManager fields) is authored in the scene and kept from
// one build to the next; everything else here is written from code, so a change of the rig is
// a change of this file and the scene follows on the next bake. The UI is laid out on the
// 1920 × 1080 reference canvas; the touch controls sit where thumbs rest on a phone held
// sideways, the hold buttons above them.

#include "tools/yardbuilder/YardBuilder.h"

#include "tools/yardbuilder/FieldValues.h"

#include "tools/yardbuilder/YardLayout.h"

#include <cstdint>
#include <initializer_list>
#include <utility>

namespace yardbuilder {

namespace {

using engine::JsonValue;
using engine::Vector2;
using engine::Vector3;
using L = YardLayout;

// A JSON object from name–value pairs, in the order given.
// The player's activation polygon, in the player's frame (x right, z ahead): a wedge from just
// behind the feet to a little beyond where the aim meets the ground when looking down at the
// leaves, wide enough for the selection sphere at its far end. About 15 m², so a few hundred
// leaves of a thick area wake at once; the pool starts with that many.
const Vector2 ActivationWedge[] = {{-0.9f, -0.4f}, {0.9f, -0.4f}, {2.4f, 5.2f}, {-2.4f, 5.2f}};
constexpr int PhysicalLeafPool = 320;

// Where thrown leaves start, in the camera's frame: low and to the right, in front of the eyes.
const Vector3 DiscardStart{0.25f, -0.35f, 0.6f};

}  // namespace

std::unique_ptr<SceneObject> YardBuilder::NewRect(const std::string& name, const UiRect& rect) {
    auto o = NewObject(name);
    JsonValue fields = JsonValue::MakeObject();
    fields.Add("anchorMin", SceneObject::Vector(rect.anchorMin));
    fields.Add("anchorMax", SceneObject::Vector(rect.anchorMax));
    if (rect.pivot.x != 0.5f || rect.pivot.y != 0.5f) fields.Add("pivot", SceneObject::Vector(rect.pivot));
    fields.Add("anchoredPosition", SceneObject::Vector(rect.position));
    fields.Add("sizeDelta", SceneObject::Vector(rect.size));
    o->AddComponent("RectTransform", std::move(fields));
    return o;
}

SceneObject& YardBuilder::AddRect(SceneObject& parent, const std::string& name, const UiRect& rect) {
    return parent.AddChild(NewRect(name, rect));
}

std::unique_ptr<SceneObject> YardBuilder::BuildPlayer() {
    const Vector3 feet{L::StartX, Ground(L::StartX, L::StartZ), L::StartZ};
    CameraPose pose{feet + Vector3{0, L::EyeHeight, 0}, 10.0f, 0.0f};
    if (_options.camera) pose = *_options.camera;

    auto player = NewObject("Player");
    _ids.player = player->Id();
    player->SetTag("Player").SetLayer("Player").SetPosition(pose.position - Vector3{0, L::EyeHeight, 0});
    player->SetRotation({0, pose.yaw, 0});

    SceneObject& camera = AddObject(*player, "Main Camera");
    camera.SetTag("MainCamera").SetPosition({0, L::EyeHeight, 0}).SetRotation({pose.pitch, 0, 0});
    camera.AddComponent("Camera", Fields({{"fieldOfView", 60}, {"nearClipPlane", 0.1}, {"farClipPlane", 300}}));
    SceneObject& discardStart = AddObject(camera, "DiscardStart");
    _ids.discardStart = discardStart.Id();
    discardStart.SetPosition(DiscardStart);

    SceneObject& collectPoint = AddObject(*player, "CollectPoint");
    collectPoint.SetPosition({0, 1.1f, 0.5f});

    SceneObject& activate = AddObject(*player, "ActivateArea");
    _ids.activateArea = activate.Id();
    {
        JsonValue points = JsonValue::MakeArray();
        for (const Vector2& p : ActivationWedge) points.Push(SceneObject::Vector(p));
        // It belongs to no yard area: it holds no leaves and reports no visits.
        activate.AddComponent("LeafSpawnArea", Fields({{"localPoints", std::move(points)},
                                                       {"leafCount", 0},
                                                       {"notifyWhenPlayerEnter", false}}));
    }

    JsonValue settings = _playerSettings.IsObject() ? _playerSettings : JsonValue::MakeObject();
    if (JsonValue* root = settings.Find("collectLeafRoot")) {
        *root = collectPoint.Ref();
    } else {
        settings.Add("collectLeafRoot", collectPoint.Ref());
    }
    player->AddComponent("PlayerManager", std::move(settings));
    player->AddComponent("CharacterController", Fields({{"center", JsonValue::Array{0, 1.08, 0}}}));
    player->AddComponent("AudioSource");
    player->AddComponent("PlayerMoveManager", Fields({{"controller", player->Ref()},
                                                      {"cameraTransform", camera.Ref()},
                                                      {"walkAudioSource", player->Ref()},
                                                      {"walkAudioClip", "sounds/footstep_1"},
                                                      {"walkAudioClip2", "sounds/footstep_2"}}));
    // In a thick carpet of leaves the sweep's sphere touches dozens at once, most of them at
    // its near edge, closer to the feet than the crosshair: enough hits to reach past that
    // edge, and a choice led by the distance from the crosshair (a squared viewport distance,
    // so a leaf a tenth of the screen off costs 4), so the leaves picked are the ones aimed at.
    player->AddComponent("PlayerLeafSelectionManager", Fields({{"selectionCamera", camera.Ref()},
                                                               {"maxHits", 160},
                                                               {"screenCenterWeight", 400},
                                                               {"playerDistanceWeight", 0.2}}));
    return player;
}

void YardBuilder::AddAudio(std::vector<std::unique_ptr<SceneObject>>& roots) {
    auto audio = NewObject("AudioManager");
    SceneObject& pool = AddObject(*audio, "Pool");
    audio->AddComponent("AudioManager", Fields({{"poolTransform", pool.Ref()},
                                                {"audioEffectPrefab", Template("templates/AudioEffect")},
                                                {"poolSize", 4},
                                                {"_audioInfoSo", "config/AudioInfo"}}));
    roots.push_back(std::move(audio));
}

SceneObject& YardBuilder::AddKeyLabel(SceneObject& button) {
    SceneObject& key = AddRect(button, "Key", {{0, 0}, {1, 0}, {0.5f, 1}, {0, -6}, {0, 40}});
    key.AddComponent("Text", Fields({{"fontSize", 30},
                                     {"alignment", "UpperCenter"},
                                     {"color", Color(1, 1, 1, 0.9f)},
                                     {"raycastTarget", false}}));
    return key;
}

void YardBuilder::AddIcon(SceneObject& button, const char* sprite, float size) {
    SceneObject& icon = AddRect(button, "Icon", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {size, size}});
    icon.AddComponent("Image", Fields({{"sprite", sprite}, {"preserveAspect", true}, {"raycastTarget", false}}));
}

void YardBuilder::AddPlayControls(std::vector<std::unique_ptr<SceneObject>>& roots) {
    auto canvas = NewObject("TouchControls");
    const Vector2 bottomLeft{0, 0}, bottomRight{1, 0}, middle{0.5f, 0.5f};

    auto look = NewRect("LookArea", {{0.5f, 0}, {1, 1}, middle, {0, 0}, {0, 0}});
    look->AddComponent("Image", Fields({{"color", Color(1, 1, 1, 0)}}));
    look->AddComponent("MobileLookArea");

    auto stick = NewRect("Joystick", {bottomLeft, bottomLeft, middle, {260, 260}, {320, 320}});
    SceneObject& knob = AddRect(*stick, "Knob", {middle, middle, middle, {0, 0}, {140, 140}});
    knob.AddComponent("Image", Fields({{"sprite", "ui/circle"}, {"color", Color(1, 1, 1, 0.6f)}, {"raycastTarget", false}}));
    stick->AddComponent("Image", Fields({{"sprite", "ui/circle"}, {"color", Color(1, 1, 1, 0.25f)}}));
    stick->AddComponent("MobileJoystick", Fields({{"handle", knob.Ref()}, {"radius", 100}}));

    auto jump = NewRect("JumpButton", {bottomRight, bottomRight, middle, {-160, 160}, {150, 150}});
    jump->AddComponent("Image", Fields({{"sprite", "ui/circle"}, {"color", Color(1, 1, 1, 0.5f)}}));
    jump->AddComponent("MobileJumpButton");

    // Shift holds it on the desktop; it shows only once the dash is earned.
    auto dash = NewRect("DashButton", {bottomRight, bottomRight, middle, {-340, 160}, {150, 150}});
    {
        SceneObject& key = AddKeyLabel(*dash);
        dash->AddComponent("Image", Fields({{"sprite", "ui/circle"}, {"color", Color(1, 0.8f, 0.3f, 0.8f)}}));
        dash->AddComponent("CanvasGroup");
        dash->AddComponent("MobileDashButton", Fields({{"canvasGroup", dash->Ref()}}));
        dash->AddComponent("KeyHoldsButton", Fields({{"key", "LeftShift"}, {"target", dash->Ref()}, {"keyLabel", key.Ref()}}));
    }

    // Hold to collect, for fingers; on the desktop the left mouse button collects.
    auto collect = NewRect("HoldCollectButton", {bottomRight, bottomRight, middle, {-200, 380}, {190, 190}});
    {
        collect->AddComponent("Image", Fields({{"sprite", "ui/circle"}, {"color", Color(0.16f, 0.42f, 0.2f, 0.75f)}}));
        SceneObject& dial = AddRect(*collect, "Cooldown", {{0, 0}, {1, 1}, middle, {0, 0}, {0, 0}});
        dial.AddComponent("Image", Fields({{"sprite", "ui/circle"},
                                           {"color", Color(1, 1, 1, 0.35f)},
                                           {"type", "Filled"},
                                           {"fillMethod", "Radial360"},
                                           {"fillOrigin", 2},
                                           {"fillAmount", 0},
                                           {"raycastTarget", false}}));
        AddIcon(*collect, "ui/icon_collect", 110);
        collect->AddComponent("HoldCollectButton", Fields({{"leafSelectionManager", RefTo(_ids.player)},
                                                           {"collectOnPointerDown", true},
                                                           {"cooldownImage", dial.Ref()}}));
    }

    // Shows while the bin is aimed at; Q holds it on the desktop.
    auto discard = NewRect("HoldDiscardButton", {{1, 0.5f}, {1, 0.5f}, middle, {-420, -40}, {190, 190}});
    {
        SceneObject& key = AddKeyLabel(*discard);
        AddIcon(*discard, "ui/icon_discard", 110);
        discard->AddComponent("Image", Fields({{"sprite", "ui/circle"}, {"color", Color(0.55f, 0.3f, 0.12f, 0.8f)}}));
        discard->AddComponent("CanvasGroup");
        discard->AddComponent("HoldDiscardButton", Fields({{"discardManager", RefTo(_ids.discard)},
                                                           {"selectionManager", RefTo(_ids.player)},
                                                           {"canvasGroup", discard->Ref()}}));
        discard->AddComponent("KeyHoldsButton", Fields({{"key", "Q"}, {"target", discard->Ref()}, {"keyLabel", key.Ref()}}));
    }

    // The carried leaves against the capacity, above the left thumb.
    auto carried = NewRect("CarriedLeaves", {{0, 0}, {0, 0}, {0, 0}, {36, 470}, {300, 84}});
    {
        carried->AddComponent("Image", Fields({{"color", Color(0.05f, 0.07f, 0.06f, 0.62f)}, {"raycastTarget", false}}));
        SceneObject& bar = AddRect(*carried, "Fill", {{0, 0}, {0, 0}, {0, 0}, {12, 10}, {276, 10}});
        _ids.carriedFill = bar.Id();
        bar.AddComponent("Image", Fields({{"color", Color(0.95f, 0.62f, 0.18f, 1)},
                                          {"type", "Filled"},
                                          {"fillMethod", "Horizontal"},
                                          {"fillAmount", 0},
                                          {"raycastTarget", false}}));
        SceneObject& icon = AddRect(*carried, "Icon", {{0, 0.5f}, {0, 0.5f}, {0, 0.5f}, {12, 6}, {56, 56}});
        icon.AddComponent("Image", Fields({{"sprite", "ui/icon_collect"}, {"preserveAspect", true}, {"raycastTarget", false}}));
        SceneObject& count = AddRect(*carried, "Count", {{0, 0}, {1, 1}, middle, {40, 6}, {-96, 0}});
        _ids.carriedText = count.Id();
        count.AddComponent("Text", Fields({{"text", "0/100"},
                                           {"fontSize", 44},
                                           {"alignment", "MiddleLeft"},
                                           {"horizontalOverflow", "Overflow"},
                                           {"color", Color(1, 1, 1, 1)},
                                           {"raycastTarget", false}}));
    }

    JsonValue touchOnly = JsonValue::Array{look->Ref(), stick->Ref(), jump->Ref(), collect->Ref()};
    canvas->AddComponent("RectTransform");
    canvas->AddComponent("Canvas", Fields({{"sortOrder", 10}}));
    canvas->AddComponent("CanvasScaler", Fields({{"uiScaleMode", "ScaleWithScreenSize"},
                                                 {"referenceResolution", JsonValue::Array{1920, 1080}},
                                                 {"matchWidthOrHeight", 0.5}}));
    canvas->AddComponent("InputModeSwitcher", Fields({{"touchOnlyObjects", std::move(touchOnly)}}));
    // The input hub lives here, so its references stay among the controls; movement and the
    // aim find it as the one instance.
    canvas->AddComponent("PlayerInputManager", Fields({{"mouseLookNeedsLockedCursor", true},
                                                       {"mobileJoystick", stick->Ref()},
                                                       {"mobileLookArea", look->Ref()},
                                                       {"mobileJumpButton", jump->Ref()},
                                                       {"mobileDashButton", dash->Ref()},
                                                       {"leafSelectionManager", RefTo(_ids.player)}}));
    canvas->AddChild(std::move(look));
    canvas->AddChild(std::move(stick));
    canvas->AddChild(std::move(jump));
    canvas->AddChild(std::move(dash));
    canvas->AddChild(std::move(collect));
    canvas->AddChild(std::move(discard));
    canvas->AddChild(std::move(carried));
    roots.push_back(std::move(canvas));
}

void YardBuilder::AddDiscard(std::vector<std::unique_ptr<SceneObject>>& roots) {
    auto discard = NewObject("LeafDiscard");
    _ids.discard = discard->Id();
    discard->AddComponent("AudioSource");
    // The counter's ids are known once the controls are written; the fields are filled then.
    _discardObject = discard.get();
    roots.push_back(std::move(discard));
}

void YardBuilder::FinishDiscard() {
    _discardObject->AddComponent(
        "LeafDiscardManager", Fields({{"collectedLeafCountText", RefTo(_ids.carriedText)},
                                      {"collectedLeafCountImage", RefTo(_ids.carriedFill)},
                                      {"raycastSelectionManager", RefTo(_ids.player)},
                                      {"discardLeafPrefab", Template("templates/DiscardLeaf")},
                                      {"discardStartRoot", RefTo(_ids.discardStart)},
                                      // A low lob: the bin stands a step or two away, and a
                                      // high arc would carry the leaves out of sight.
                                      {"discardMaxHeight", 1.5},
                                      {"discardMinHeight", 0.3},
                                      {"coinAudioSource", _discardObject->Ref()},
                                      {"coinAudioClip", "sounds/coin"}}));
}

void YardBuilder::AddHud(std::vector<std::unique_ptr<SceneObject>>& roots) {
    // The play screen's HUD, made from its template when the scene loads.
    auto hud = NewObject("HUD");
    hud->AddComponent("HudSpawner", Fields({{"hudTemplate", Template("templates/Hud")}}));
    roots.push_back(std::move(hud));
}

JsonValue YardBuilder::ActivationFields() const {
    return Fields({{"physicalLeafPrefab", "templates/PhysicalLeaf"},
                   {"maxPhysicalCount", PhysicalLeafPool},
                   {"playerActivateArea", RefTo(_ids.activateArea)}});
}

}  // namespace yardbuilder
