#include "engine/app/App.h"

#include "engine/app/Application.h"
#include "engine/app/ObjectTemplate.h"
#include "engine/app/SceneFile.h"
#include "engine/app/SceneManager.h"
#include "engine/audio/AudioAssets.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/render/RenderAssets.h"
#include "engine/store/DataDirectory.h"
#include "engine/store/KeyValueStore.h"
#include "engine/store/Prefs.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>

#ifndef LEAFYARD_ASSET_DIR
#define LEAFYARD_ASSET_DIR "assets"
#endif

namespace engine {

namespace {
volatile std::sig_atomic_t g_interrupted = 0;
void OnSignal(int) { g_interrupted = 1; }

bool HasDisplay() {
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (wayland && *wayland);
}
}  // namespace

std::string ResolveAssetFolder(const std::string& fromFlag) {
    if (!fromFlag.empty()) return fromFlag;
    if (const char* env = std::getenv("LEAFYARD_ASSETS"); env && *env) return env;
    return LEAFYARD_ASSET_DIR;
}

int App::Run(int argc, char** argv) {
    CommandLine options;
    if (auto error = CommandLine::Parse(argc, argv, options)) {
        std::fprintf(stderr, "leafyard: %s\n", error->c_str());
        return 2;
    }
    if (options.help) {
        std::fputs(CommandLine::Help("leafyard").c_str(), stdout);
        return 0;
    }

    bool headless = options.headless;
    if (!headless) {
        // The window back end arrives with the renderer; until then every run is headless.
        std::fputs(HasDisplay() ? "leafyard: windowed mode is not available in this build; running headless\n"
                                : "leafyard: no display found; running headless\n",
                   stderr);
        headless = true;
    }
    Application::SetHeadless(headless);
    Application::ResetQuit();
    if (options.seed) Random::InitState(*options.seed);

    Assets::SetRoot(ResolveAssetFolder(options.assetsDir));
    const std::string dataDir = options.dataDir.empty() ? DefaultDataDirectory() : options.dataDir;
    Application::SetPersistentDataPath(dataDir);
    std::unique_ptr<KeyValueStore> store = KeyValueStore::Open(PrefsFilePath(dataDir));
    Prefs::SetStore(store.get());

    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);

    int code = 0;
    {
        World world;
        SceneManager::Install(world);
        ObjectTemplate::RegisterLoader();
        RegisterRenderAssetLoaders();
        RegisterAudioAssetLoaders();
        if (registerTypes) registerTypes();
        if (beforeFirstScene) beforeFirstScene();

        std::string first = options.scene;
        if (first.empty()) {
            for (const auto& candidate : defaultScenes) {
                if (SceneManager::SceneExists(candidate)) {
                    first = candidate;
                    break;
                }
            }
            if (first.empty()) first = defaultScenes.empty() ? "MainScene" : defaultScenes.back();
        }
        try {
            SceneManager::LoadNow(world, first);
        } catch (const std::exception& e) {
            Log::Error(e.what());
            code = 2;
        }
        if (code == 0) {
            try {
                code = RunLoop(world, options);
            } catch (const std::exception& e) {
                Log::Error(std::string("leafyard stopped: ") + e.what());
                code = 1;
            }
            world.BroadcastApplicationQuit();
            if (options.dumpState) {
                const std::string text = dumpState ? dumpState() : std::string("{}");
                std::fputs(text.c_str(), stdout);
                std::fputc('\n', stdout);
                std::fflush(stdout);
            }
        }
        SceneManager::Uninstall();
    }
    Prefs::Flush();
    Prefs::SetStore(nullptr);
    Assets::ClearCache();
    return code;
}

int App::RunLoop(World& world, const CommandLine& options) {
    const std::int64_t frames = options.frames.value_or(DefaultHeadlessFrames);
    for (std::int64_t frame = 0; frame < frames; ++frame) {
        if (g_interrupted) Application::Quit();
        if (Application::IsQuitRequested()) break;
        world.RunFrame(HeadlessFrameTime);
    }
    return 0;
}

}  // namespace engine
