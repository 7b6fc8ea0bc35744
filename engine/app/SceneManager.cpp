/*
 * Loads scenes by name from JSON files and swaps them in for the live ones. LoadScene and
 * LoadSceneAsync only record a request in one shared ManagerState; RunPending, which Install hooks
 * to the end of the frame, does the work. LoadNow builds a whole scene in one call, while
 * StepBackgroundLoad advances each queued load by one step per run. Both get an inert scene from
 * BuildInert and finish in Replace, so the old scene stays until the new one is fully built.
 */
#include "engine/app/SceneManager.h"

#include "engine/app/SceneFile.h"
#include "engine/core/Log.h"

#include <filesystem>
#include <vector>

// Loads happen at the end of a frame, after every component step, so no component sees its
// scene vanish in the middle of its own frame. A background load builds the new scene inert
// (objects and fields, no lifecycle) a slice per frame, then swaps it in at once.

namespace engine {

namespace {

constexpr std::size_t ObjectsPerFrame = 64;     // background load slice
constexpr std::size_t ComponentsPerFrame = 64;

struct BackgroundLoad {
    std::string name;
    std::shared_ptr<AsyncOperation> operation;
    // The builder keeps pointers into this document, so it must live until the build ends. Members
    // are destroyed in reverse order, so the builder goes first.
    JsonValue document;
    std::unique_ptr<SceneBuilder> builder;
    SceneId scene = 0;
    bool started = false;
    bool created = false;
    bool built = false;
};

struct ManagerState {
    World* world = nullptr;
    FrameHookId hook = 0;
    std::string pendingLoad;
    bool hasPendingLoad = false;
    std::vector<BackgroundLoad> loads;
};

ManagerState& State() {
    static ManagerState state;
    return state;
}

// Only Live scenes with ids from 3 up to, but not including, the new one are unloaded, so a scene
// that another background load is still building stays. The new scene is activated last, after the
// old ones were told to unload.
void Replace(World& world, SceneId scene) {
    std::vector<SceneId> old;
    for (SceneId id = 3; id < scene; ++id) {
        if (const SceneInfo* info = world.GetScene(id); info && info->state == SceneState::Live) old.push_back(id);
    }
    world.SetActiveScene(scene);
    for (SceneId id : old) world.UnloadScene(id);
    world.ActivateScene(scene);
}

SceneId BuildInert(World& world, std::string_view name, const JsonValue& document, SceneBuilder*& builderOut,
                   std::unique_ptr<SceneBuilder>& owner) {
    const std::string file = SceneManager::SceneFilePath(name);
    const JsonValue* objects = document.Find("objects");
    if (!objects) throw SceneLoadError(file + ": missing \"objects\"");
    const SceneId scene = world.CreateScene(std::string(name), SceneState::Inert);
    owner = std::make_unique<SceneBuilder>(world, scene, file);
    builderOut = owner.get();
    try {
        owner->Begin(*objects);
    } catch (...) {
        // The caller never receives the id when Begin throws, so the scene has to be removed here.
        world.UnloadScene(scene);
        throw;
    }
    return scene;
}

// The flags move one way: started, created, built. The first step reads and parses the file, later
// ones create objects, then fill components, and the swap waits for a step after the last fill.
// With 64 objects per step, 130 objects need three creation steps.
void StepBackgroundLoad(World& world, BackgroundLoad& load) {
    try {
        if (!load.started) {
            load.started = true;
            if (!SceneManager::SceneExists(load.name)) {
                throw SceneLoadError("unknown scene '" + load.name + "' (no " + SceneManager::SceneFilePath(load.name) + ")");
            }
            load.document = ReadJsonAsset(SceneManager::SceneFilePath(load.name));
            SceneBuilder* builder = nullptr;
            load.scene = BuildInert(world, load.name, load.document, builder, load.builder);
            return;
        }
        if (!load.built) {
            if (!load.created) load.created = load.builder->CreateSome(ObjectsPerFrame);
            else load.built = load.builder->FillSome(ComponentsPerFrame);
            // The build fills the first 0.9 of the bar: a builder at 0.5 reports 0.45.
            load.operation->ReportProgress(load.built ? 0.9f : 0.9f * load.builder->Progress());
            return;
        }
        if (load.operation->AllowSceneActivation()) {
            Replace(world, load.scene);
            load.operation->ReportDone(false);
        }
    } catch (const std::exception& e) {
        Log::Error(std::string("Scene load failed: ") + e.what());
        if (load.builder) load.builder->Abandon();
        // If BuildInert threw, load.scene is still 0, because that function has already unloaded
        // its scene.
        if (load.scene) world.UnloadScene(load.scene);
        load.operation->ReportDone(true);
    }
}

void RunPending() {
    auto& s = State();
    if (!s.world) return;
    if (s.hasPendingLoad) {
        // Cleared before loading, so a LoadScene call made while this load runs is kept for the
        // next frame, and a failing scene is not retried.
        s.hasPendingLoad = false;
        try {
            SceneManager::LoadNow(*s.world, s.pendingLoad);
        } catch (const std::exception& e) {
            Log::Error(std::string("Scene load failed: ") + e.what());
        }
    }
    for (auto& load : s.loads) StepBackgroundLoad(*s.world, load);
    // Finished loads, failed ones included, are dropped only after the loop, so erasing does not
    // disturb the iteration.
    std::erase_if(s.loads, [](const BackgroundLoad& l) { return l.operation->IsDone(); });
}

}  // namespace

std::string SceneManager::SceneFilePath(std::string_view name) {
    return Assets::FilePath(std::string("scenes/") + std::string(name), ".json");
}

bool SceneManager::SceneExists(std::string_view name) {
    // Scene names are flat: "a/b" is refused even if such a file exists.
    if (name.empty() || name.find('/') != std::string_view::npos || name.find("..") != std::string_view::npos) {
        return false;
    }
    std::error_code ec;
    return std::filesystem::is_regular_file(SceneFilePath(name), ec);
}

// One slot holds the request, so with two calls in a frame the last name wins. The name is checked
// only when the load runs.
void SceneManager::LoadScene(std::string_view name) {
    auto& s = State();
    s.pendingLoad = std::string(name);
    s.hasPendingLoad = true;
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(std::string_view name) {
    BackgroundLoad load;
    load.name = std::string(name);
    load.operation = std::make_shared<AsyncOperation>();
    auto operation = load.operation;
    State().loads.push_back(std::move(load));
    return operation;
}

std::string SceneManager::ActiveSceneName() {
    World* world = World::TryCurrent();
    if (!world) return {};
    const SceneInfo* info = world->GetScene(world->ActiveScene());
    return info ? info->name : std::string();
}

void SceneManager::LoadNow(World& world, std::string_view name) {
    if (!SceneExists(name)) {
        throw SceneLoadError("unknown scene '" + std::string(name) + "' (no " + SceneFilePath(name) + ")");
    }
    const JsonValue document = ReadJsonAsset(SceneFilePath(name));
    SceneBuilder* builder = nullptr;
    std::unique_ptr<SceneBuilder> owner;
    const SceneId scene = BuildInert(world, name, document, builder, owner);
    try {
        builder->BuildAll();
    } catch (...) {
        builder->Abandon();
        world.UnloadScene(scene);
        throw;
    }
    Replace(world, scene);
}

void SceneManager::Install(World& world) {
    auto& s = State();
    // Uninstalling first removes an earlier hook and also drops requests made before this call.
    Uninstall();
    s.world = &world;
    s.hook = world.AddFrameHook(FramePhase::EndOfFrame, RunPending);
}

void SceneManager::Uninstall() {
    auto& s = State();
    // The stored world may be gone by now, so its pointer is only compared with the current world
    // and used when they match.
    if (s.world && s.hook && World::TryCurrent() == s.world) s.world->RemoveFrameHook(s.hook);
    s.world = nullptr;
    s.hook = 0;
    s.hasPendingLoad = false;
    s.loads.clear();
}

}  // namespace engine
