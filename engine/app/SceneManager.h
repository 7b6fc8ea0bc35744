#pragma once

#include "engine/core/World.h"

#include <memory>
#include <string>
#include <string_view>

namespace engine {

class SceneBuilder;
class JsonValue;

// A background scene load. Its progress climbs to 0.9 while the scene is built and stays
// there until activation is allowed; then the scene replaces the current one and the load is
// done (progress 1).
class AsyncOperation {
public:
    float Progress() const { return _progress; }
    bool IsDone() const { return _done; }
    bool AllowSceneActivation() const { return _allowActivation; }
    void SetAllowSceneActivation(bool allow) { _allowActivation = allow; }
    // True when the load failed (the current scene stays).
    bool Failed() const { return _failed; }

    // Engine side: the loader reports its progress and its end here.
    // Progress never goes back: the builder's phases weigh their work differently, and a
    // loading bar must not shrink.
    void ReportProgress(float progress) { _progress = progress > _progress ? progress : _progress; }
    void ReportDone(bool failed) {
        _failed = failed;
        _done = true;
        if (!failed) _progress = 1.0f;
    }

private:
    float _progress = 0;
    bool _done = false;
    bool _allowActivation = true;
    bool _failed = false;
};

// Scenes by name: assets/scenes/<Name>.json. Loading a scene replaces every loaded scene but
// the objects marked to survive scene loads.
class SceneManager {
public:
    // Replaces the current scene at the end of this frame. An unknown or broken scene is
    // reported in the log and the current scene stays.
    static void LoadScene(std::string_view name);
    // Starts a background load, a little per frame.
    static std::shared_ptr<AsyncOperation> LoadSceneAsync(std::string_view name);
    static std::string ActiveSceneName();
    static bool SceneExists(std::string_view name);
    static std::string SceneFilePath(std::string_view name);

    // Engine side: builds and activates a scene at once, replacing the current one. Throws
    // SceneLoadError naming the file when it is missing or malformed.
    static void LoadNow(World& world, std::string_view name);
    // Engine side: runs pending loads once per frame (installed by the app).
    static void Install(World& world);
    static void Uninstall();
};

}  // namespace engine
