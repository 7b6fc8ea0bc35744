#include "engine/app/App.h"

#include "engine/app/Application.h"
#include "engine/app/ConfigAssets.h"
#include "engine/app/DisplaySettings.h"
#include "engine/app/FrameStats.h"
#include "engine/app/DemoComponents.h"
#include "engine/app/ObjectTemplate.h"
#include "engine/app/SceneFile.h"
#include "engine/app/SceneManager.h"
#include "engine/audio/AudioAssets.h"
#include "engine/audio/AudioDevice.h"
#include "engine/core/LocalClock.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/input/Cursor.h"
#include "engine/input/Input.h"
#include "engine/input/InputScript.h"
#include "engine/input/SdlInput.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFactory.h"
#include "engine/render/RenderAssets.h"
#include "engine/render/Renderer.h"
#include "engine/render/Window.h"
#include "engine/store/DataDirectory.h"
#include "engine/store/KeyValueStore.h"
#include "engine/store/Prefs.h"
#include "engine/ui/UiComponents.h"
#include "engine/ui/UiSystem.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <system_error>
#include <thread>

// The loop, windowed or headless. Headless runs a fixed 1/30 s per frame as fast as it can
// (1/60 s for the demo player, or what --headless-fps asks),
// with no window unless a picture is wanted (--screenshot or an input script, whose lines may
// ask for one): then an off-screen window gives a real OpenGL context and the same pictures.
// A windowed run takes real time per frame, waits for vertical sync or paces itself to the
// target frame rate, and forwards SDL's events to the window and to input.

#ifndef LEAFYARD_ASSET_DIR
#define LEAFYARD_ASSET_DIR "assets"
#endif

namespace engine {

namespace {
volatile std::sig_atomic_t g_interrupted = 0;
CommandLine g_options;  // the run's flags, for the game to read
void OnSignal(int) { g_interrupted = 1; }

bool HasDisplay() {
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (wayland && *wayland);
}

// What the platform side of a run holds: the window (if any), the renderer, the script.
struct Platform {
    std::unique_ptr<Window> window;
    std::unique_ptr<Renderer> renderer;
    std::optional<InputScript> script;
    std::vector<std::string> pendingScreenshots;
    bool screenshotFailed = false;

    void PumpEvents(World& world) {
        if (!window) return;
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            window->HandleSdlEvent(e);
            if (e.type == SDL_QUIT) Application::Quit();
            if (e.type == SDL_WINDOWEVENT) {
                switch (e.window.event) {
                    case SDL_WINDOWEVENT_FOCUS_LOST:
                        Application::SetFocused(false);
                        world.BroadcastApplicationPause(true);
                        break;
                    case SDL_WINDOWEVENT_FOCUS_GAINED:
                        Application::SetFocused(true);
                        world.BroadcastApplicationPause(false);
                        break;
                    case SDL_WINDOWEVENT_SIZE_CHANGED: Input::SetScreenSize(window->Width(), window->Height()); break;
                    case SDL_WINDOWEVENT_CLOSE: Application::Quit(); break;
                    default: break;
                }
            }
            InputEvent event;
            if (TranslateSdlEvent(e, event, window->Width(), window->Height())) Input::Feed(event);
        }
    }

    // The input phase: window events, then due script lines, then the new input frame.
    void InputPhase(World& world) {
        PumpEvents(world);
        if (script) {
            InputScript::Callbacks callbacks;
            callbacks.screenshot = [this](const std::string& file) { pendingScreenshots.push_back(file); };
            callbacks.quit = [] { Application::Quit(); };
            script->Update(Time::GameTime(), callbacks);
        }
        Input::BeginFrame();
    }

    // After a frame is drawn: the screenshots its script lines asked for, then the picture.
    void AfterFrame() {
        for (const std::string& file : pendingScreenshots) WriteScreenshot(file);
        pendingScreenshots.clear();
        // Pictures the game asked for (the demo player's every few seconds).
        for (const std::string& file : Application::TakeScreenshotRequests()) WriteScreenshot(file);
        if (!window) return;
        if (QualitySettings::VSyncCount() != vsync) {
            vsync = QualitySettings::VSyncCount();
            window->SetVSync(vsync);
        }
        if (DisplaySettings::Serial() != displaySerial) {
            displaySerial = DisplaySettings::Serial();
            if (!window->IsHeadless()) {
                const bool fullscreen = DisplaySettings::Mode() == DisplayMode::FullscreenDesktop;
                window->SetFullscreenDesktop(fullscreen);
                if (!fullscreen) window->SetSize(DisplaySettings::Width(), DisplaySettings::Height());
                Input::SetScreenSize(window->Width(), window->Height());
            }
        }
        window->Present();
    }
    int vsync = -2;  // what the window was last told
    std::uint64_t displaySerial = 0;  // the display request last applied

    bool WriteScreenshot(const std::string& file) {
        if (!renderer) {
            Log::Error("Screenshot " + file + " not written: nothing is rendered in this run");
            screenshotFailed = true;
            return false;
        }
        std::string error;
        if (!renderer->WritePng(file, &error)) {
            Log::Error(error);
            screenshotFailed = true;
            return false;
        }
        Log::Info("Screenshot written: " + file);
        return true;
    }
};

}  // namespace

void RegisterEngineTypes() {
    ObjectTemplate::RegisterLoader();
    RegisterRenderAssetLoaders();
    RegisterRenderComponentTypes();
    RegisterBuiltinMeshes();
    RegisterConfigAsset<Material>();
    RegisterAudioAssetLoaders();
    RegisterDemoComponents();
    RegisterUiComponentTypes();
    RegisterPhysicsComponentTypes();
}

std::string InstalledAssetFolder(const std::string& programFolder) {
    if (programFolder.empty()) return {};
    std::error_code error;
    const std::filesystem::path candidate =
        std::filesystem::path(programFolder) / ".." / "share" / "leafyard";
    // An installed layout is recognised by its scenes; a stray empty folder is not one.
    if (!std::filesystem::is_directory(candidate / "scenes", error)) return {};
    return std::filesystem::weakly_canonical(candidate, error).string();
}

std::string ResolveAssetFolder(const std::string& fromFlag) {
    if (!fromFlag.empty()) return fromFlag;
    if (const char* env = std::getenv("LEAFYARD_ASSETS"); env && *env) return env;
    // An installed game runs from anywhere: its assets sit in ../share/leafyard beside bin/.
    // A build tree has no such folder and keeps using the one it was built with.
    std::string programFolder;
    if (char* base = SDL_GetBasePath()) {
        programFolder = base;
        SDL_free(base);
    }
    if (std::string installed = InstalledAssetFolder(programFolder); !installed.empty()) return installed;
    return LEAFYARD_ASSET_DIR;
}

const CommandLine& App::Options() { return g_options; }

int App::Run(int argc, char** argv) {
    CommandLine options;
    if (auto error = CommandLine::Parse(argc, argv, options)) {
        std::fprintf(stderr, "leafyard: %s\n", error->c_str());
        return 2;
    }
    g_options = options;
    if (options.help) {
        std::fputs(CommandLine::Help("leafyard").c_str(), stdout);
        return 0;
    }
    if (readCommandLine) readCommandLine(options);

    Platform platform;
    if (!options.inputScript.empty()) {
        try {
            platform.script = InputScript::Load(options.inputScript);
        } catch (const ScriptError& e) {
            std::fprintf(stderr, "leafyard: %s\n", e.what());
            return 2;
        }
    }

    bool headless = options.headless;
    if (!headless && !HasDisplay()) {
        std::fputs("leafyard: no display found; running headless\n", stderr);
        headless = true;
    }
    Application::SetHeadless(headless);
    Application::SetFocused(true);
    Application::SetForceTouchUi(options.touchUi);
    Application::ResetQuit();
    FrameStats::Reset();
    if (options.seed) Random::InitState(*options.seed);

    Assets::SetRoot(ResolveAssetFolder(options.assetsDir));
    Log::Info("Assets from " + Assets::Root());
    if (prepareAssets) {
        std::string error;
        if (!prepareAssets(options, error)) {
            std::fprintf(stderr, "leafyard: %s\n", error.c_str());
            return 1;
        }
    }
    const std::string dataDir = options.dataDir.empty() ? DefaultDataDirectory() : options.dataDir;
    Application::SetPersistentDataPath(dataDir);
    // A file size limit makes a save fail with an error instead of ending the game.
    std::signal(SIGXFSZ, SIG_IGN);
    std::unique_ptr<KeyValueStore> store = KeyValueStore::Open(PrefsFilePath(dataDir));
    Prefs::SetStore(store.get());

    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);

    // The window comes first: the renderer and the input layer look at it.
    Input::Reset();
    Input::SetScreenSize(options.width, options.height);
    const bool wantsPictures = !headless || !options.screenshot.empty() || platform.script.has_value() || options.autoplayShots > 0;
    if (wantsPictures) {
        SetSdlInputHints();
        WindowOptions windowOptions;
        windowOptions.width = options.width;
        windowOptions.height = options.height;
        windowOptions.headless = headless;
        windowOptions.vsync = QualitySettings::VSyncCount();
        std::string error;
        platform.window = Window::Create(windowOptions, &error);
        if (!platform.window && !headless) {
            std::fprintf(stderr, "leafyard: cannot open a window (%s); running headless\n", error.c_str());
            headless = true;
            Application::SetHeadless(true);
            windowOptions.headless = true;
            platform.window = Window::Create(windowOptions, &error);
        }
        if (!platform.window) Log::Warning("Nothing will be drawn: " + error);
    }
    if (platform.window) {
        Input::SetScreenSize(platform.window->Width(), platform.window->Height());
        Input::SetHasWindow(!headless);
        Input::SetTouchSupported(!headless && SDL_GetNumTouchDevices() > 0);
        if (!InitSdlGamepads()) Log::Warning(std::string("Game controllers are not available: ") + SDL_GetError());
        Window* window = platform.window.get();
        Cursor::SetPlatformHandler([window](CursorLockMode mode, bool visible) {
            window->SetRelativeMouseMode(mode == CursorLockMode::Locked);
            window->SetCursorVisible(visible);
        });
    }
    AudioDevice::Open(headless ? AudioOutput::Silent : AudioOutput::Device);

    int code = 0;
    {
        World world;
        // The local clock starts with the world's real-time clock.
        if (const auto now = LocalDateTime::Parse(options.now)) LocalClock::SetStart(*now);
        else LocalClock::UseSystemClock();
        if (platform.window) {
            std::string error;
            platform.renderer = Renderer::Create(world, *platform.window, &error);
            if (!platform.renderer) Log::Warning("Nothing will be drawn: " + error);
        }
        world.AddFrameHook(FramePhase::Input, [&platform, &world] { platform.InputPhase(world); });
        SceneManager::Install(world);
        // After the input hook: pointers are routed once Input has sampled the frame.
        UiSystem::Install(world, platform.renderer ? platform.window.get() : nullptr);
        RegisterEngineTypes();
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
            if (afterFirstScene) afterFirstScene();
        } catch (const std::exception& e) {
            Log::Error(e.what());
            code = 2;
        }
        if (code == 0) {
            try {
                // A headless script runs to its last line (and a frame past it) unless --frames
                // says otherwise, so a long script is not cut at the default length.
                // The demo player ends its own run.
                std::int64_t frames = options.frames.value_or(options.autoplay ? INT64_MAX : DefaultHeadlessFrames);
                if (headless && !options.frames && platform.script) {
                    const auto scriptFrames = static_cast<std::int64_t>(std::ceil(platform.script->EndTime() / HeadlessFrameTimeOf(options))) + 2;
                    frames = std::max(frames, scriptFrames);
                }
                std::int64_t frame = 0;
                std::int64_t saves = 0;
                const auto afterFrame = [&] {
                    platform.AfterFrame();
                    if (!options.saveEvery || !saveDrill || ++frame % *options.saveEvery != 0) return;
                    // Crash tests kill the program at any moment and check the file against
                    // the last save reported here.
                    if (saveDrill(++saves)) {
                        std::printf("saved %lld\n", static_cast<long long>(saves));
                        std::fflush(stdout);
                    }
                };
                code = RunLoop(world, headless ? std::optional<std::int64_t>(frames) : options.frames, headless,
                               HeadlessFrameTimeOf(options), afterFrame);
            } catch (const std::exception& e) {
                Log::Error(std::string("leafyard stopped: ") + e.what());
                code = 1;
            }
            world.BroadcastApplicationQuit();
            if (!options.screenshot.empty() && !platform.WriteScreenshot(options.screenshot)) code = code ? code : 1;
            if (platform.screenshotFailed && code == 0) code = 1;
            if (options.frameStats) {
                // On standard error, so it never mixes with the state dump.
                std::fprintf(stderr, "leafyard: %s\n", FrameStats::Describe(FrameStats::Summarize()).c_str());
            }
            if (options.dumpState) {
                const std::string text = dumpState ? dumpState() : std::string("{}");
                std::fputs(text.c_str(), stdout);
                std::fputc('\n', stdout);
                std::fflush(stdout);
            }
        }
        if (beforeShutdown) beforeShutdown();
        SceneManager::Uninstall();
        Cursor::SetPlatformHandler(nullptr);
        platform.renderer.reset();
    }
    platform.window.reset();
    AudioDevice::Close();
    // Progress that could not be written is lost: the run did not succeed. (A store that
    // could not be written from the start said so once when it was opened.)
    if (!Prefs::Flush() && store->IsPersistent()) {
        Log::Error("The last save could not be written; progress since the last successful save is lost.");
        if (code == 0) code = 1;
    }
    Prefs::SetStore(nullptr);
    Assets::ClearCache();
    g_options = CommandLine{};
    return code;
}

float App::HeadlessFrameTimeOf(const CommandLine& options) {
    if (options.headlessFps > 0) return 1.0f / static_cast<float>(options.headlessFps);
    return options.autoplay ? AutoplayHeadlessFrameTime : HeadlessFrameTime;
}

int App::RunLoop(World& world, std::optional<std::int64_t> frames, bool headless, float headlessFrameTime,
                 const std::function<void()>& afterFrame) {
    using Clock = std::chrono::steady_clock;
    // A windowed run without --frames runs until the player quits.
    constexpr std::int64_t Unlimited = INT64_MAX;
    const std::int64_t limit = frames.value_or(Unlimited);
    auto last = Clock::now();
    for (std::int64_t frame = 0; frame < limit; ++frame) {
        if (g_interrupted) Application::Quit();
        if (Application::IsQuitRequested()) break;
        float dt = headlessFrameTime;
        if (!headless) {
            const auto now = Clock::now();
            dt = std::chrono::duration<float>(now - last).count();
            last = now;
        }
        const auto workStart = Clock::now();
        world.RunFrame(dt);
        afterFrame();
        FrameStats::Record(std::chrono::duration<double>(Clock::now() - workStart).count());
        if (!headless && QualitySettings::VSyncCount() == 0 && Application::TargetFrameRate() > 0) {
            // Pace to the target frame rate when vertical sync does not.
            const auto frameLength = std::chrono::duration<double>(1.0 / Application::TargetFrameRate());
            const auto due = last + std::chrono::duration_cast<Clock::duration>(frameLength);
            if (Clock::now() < due) std::this_thread::sleep_until(due);
        }
    }
    return 0;
}

}  // namespace engine
