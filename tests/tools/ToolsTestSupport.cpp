/*
 * Builds the world the tool tests run in, piece by piece, and resets the global state they share.
 * SetUp puts an in-memory store behind Prefs and clears the panel stack and the host bridge;
 * TearDown undoes this. In between, a test calls the Add methods it needs, AddRig first, because
 * later pieces are wired to the pointers it leaves in the fixture. MessageLog stands apart and
 * records the message events raised while it lives.
 */
#include "tests/tools/ToolsTestSupport.h"

#include "engine/app/Application.h"
#include "engine/app/ConfigAssets.h"
#include "engine/host/DesktopHost.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/render/OutlineHighlight.h"
#include "engine/render/RenderAssets.h"
#include "engine/ui/Image.h"
#include "game/foundation/EventSystemManager.h"
#include "game/foundation/GameLayers.h"
#include "game/platform/AdManager.h"
#include "game/platform/PlatformModule.h"
#include "game/tools/LeafBagTool.h"
#include "game/tools/ToolsModule.h"
#include "game/ui/PanelStack.h"

namespace toolstest {

// Both handlers capture this, so the log has to stay at one address until its destructor removes
// them. The prompt holds just the message showing now, while events keeps the order: showing "a"
// and then hiding leaves an empty prompt and the entries "show:a", "hide".
MessageLog::MessageLog()
    : _show(game::EventSystemManager::ShowMessageEvent.Add([this](const std::string& m) {
          prompt = m;
          events.push_back("show:" + m);
      })),
      _hide(game::EventSystemManager::HideMessageEvent.Add([this] {
          prompt.clear();
          events.emplace_back("hide");
      })) {}

MessageLog::~MessageLog() {
    game::EventSystemManager::ShowMessageEvent.Remove(_show);
    game::EventSystemManager::HideMessageEvent.Remove(_hide);
}

void ToolsTest::SetUp() {
    ControlTest::SetUp();
    engine::RegisterRenderComponentTypes();
    engine::RegisterPhysicsComponentTypes();
    game::RegisterToolTypes();
    game::RegisterPlatformTypes();
    game::PanelStack::Clear();
    engine::HostBridge::Reset();
    engine::Application::SetHeadless(true);
    // A fresh store for each test, so a record saved by one test is not found by the next.
    store = engine::KeyValueStore::InMemory();
    engine::Prefs::SetStore(store.get());
}

// The base tear-down runs first, while the panel stack, the host and the store are still in place.
// Prefs is given a raw pointer, so it is detached before the store it points to is destroyed.
void ToolsTest::TearDown() {
    ControlTest::TearDown();
    game::PanelStack::Clear();
    engine::HostBridge::Reset();
    engine::Prefs::SetStore(nullptr);
    store.reset();
}

void ToolsTest::AddRig(const std::string& savedRecord) {
    // Written before the player state is created, so the record is there when loadOnAwake makes it
    // load. With an empty string nothing is written and loading is off.
    if (!savedRecord.empty()) engine::Prefs::SetString(game::PlayerManager::PlayerInfoPrefsKey, savedRecord);
    player = AddPlayerState();
    player->loadOnAwake = !savedRecord.empty();
    engine::GameObject* ground = Root("Ground");
    ground->SetLayer(game::GameLayers::Ground);
    // The box is 1 high and centred at -0.5, so its top lies at y = 0.
    ground->GetTransform().SetPosition({0, -0.5f, 0});
    ground->AddComponent<engine::BoxCollider>()->SetSize({100, 1, 100});
    body = Root("Player");
    body->GetTransform().SetPosition(Feet);
    body->AddComponent<engine::CharacterController>();
    mover = body->AddComponent<game::PlayerMoveManager>();
    mover->lockCursor = false;
    engine::GameObject* eye = Child("Main Camera", *body);
    eye->SetTag("MainCamera");
    eye->GetTransform().SetLocalPosition(Eye);
    camera = eye->AddComponent<engine::Camera>();
    camera->SetAspect(16.0f / 9.0f);
    mover->cameraTransform = &eye->GetTransform();
    selection = eye->AddComponent<game::PlayerLeafSelectionManager>();
    selection->selectionCamera = camera;
}

game::SceneTool* ToolsTest::AddTool(const std::string& asset, const Vector3& position, bool info, bool look, bool bag) {
    engine::GameObject* object = Root("Tool_" + asset);
    object->SetLayer(game::GameLayers::Interactable);
    object->GetTransform().SetPosition(position);
    object->AddComponent<engine::BoxCollider>();
    engine::GameObject* model = Child("Model", *object);
    model->AddComponent<engine::OutlineHighlight>();
    game::SceneTool* tool = bag ? object->AddComponent<game::LeafBagTool>() : object->AddComponent<game::SceneTool>();
    tool->interactable = true;
    tool->highlightEffect = model->GetComponent<engine::OutlineHighlight>();
    if (info) tool->toolInfo = engine::Assets::Load<game::SceneToolInfoSO>("config/tools/" + asset);
    if (look) {
        engine::GameObject* point = Root("LookAt_" + asset);
        // The look point sits 2 m before the tool and 0.6 m above it. The angle down to the tool
        // is atan(0.6 / 2), about 16.7 degrees, hence the pitch of 17.
        point->GetTransform().SetPosition(position + Vector3{0, 0.6f, -2});
        point->GetTransform().SetEulerAngles({17, 0, 0});
        tool->lookTransform = &point->GetTransform();
    }
    return tool;
}

game::SceneToolCameraController* ToolsTest::AddInspection() {
    inspection = Root("ToolInspection")->AddComponent<game::SceneToolCameraController>();
    inspection->playerMoveManager = mover;
    inspection->selectionManager = selection;
    return inspection;
}

game::SceneToolUI* ToolsTest::AddPanel() {
    // A test may build several worlds in turn, so pointers from the previous one are dropped
    // first.
    hidden.clear();
    engine::GameObject* canvas = AddCanvas("ToolPurchasePanel");
    backdrop = AddBox("Backdrop", *canvas, {0, 0}, {1920, 1080});
    backdrop->SetActive(false);
    // The bars touch the canvas edges: 445 + 190 / 2 = 540 and -390 - 300 / 2 = -540, half of 1080
    // each way.
    engine::GameObject* top = AddBox("TopBar", *canvas, {0, 445}, {640, 190});
    engine::GameObject* bottom = AddBox("BottomBar", *canvas, {0, -390}, {1920, 300});
    const auto text = [&](const char* objectName, engine::GameObject& parent) {
        engine::GameObject* g = Child(objectName, parent);
        g->AddComponent<engine::RectTransform>();
        return g->AddComponent<engine::Text>();
    };
    const auto button = [&](const char* objectName, float x) {
        // The buttons are children of the bottom bar, so they slide with it.
        return AddBox(objectName, *bottom, {x, 0}, {260, 110})->AddComponent<engine::Button>();
    };
    panel = canvas->AddComponent<game::SceneToolUI>();
    panel->UIObject = backdrop;
    panel->topBar = &top->GetTransform();
    panel->bottomBar = &bottom->GetTransform();
    name = text("ToolName", *top);
    panel->toolName = name;
    panel->toolTitle = text("ToolTitle", *top);
    panel->toolDescription = text("ToolDescription", *bottom);
    price = text("ToolCoin", *bottom);
    panel->toolCoin = price;
    buy = button("BuyButton", 100);
    reward = button("RewardButton", 400);
    cancel = button("CancelButton", 700);
    panel->buyButton = buy;
    panel->rewardButton = reward;
    panel->cancelButton = cancel;
    for (const char* hiddenName : {"TouchButtons", "Crosshair"}) {
        engine::GameObject* g = Root(hiddenName);
        // Lets a test check that closing the panel shows the object again exactly once.
        g->AddComponent<ActivationCounter>();
        hidden.push_back(g);
        panel->needHideObjs.emplace_back(g);
    }
    return panel;
}

void ToolsTest::AddAdBridge() {
    engine::HostBridge::Install(std::make_unique<engine::DesktopHost>(engine::DesktopHostSettings{}));
    Root("AdManager")->AddComponent<game::AdManager>();
}

}  // namespace toolstest
