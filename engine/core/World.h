#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Routine.h"
#include "engine/core/Transform.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// The steps of one frame, in order. Engine modules hook into the phases they own; the
// component steps, routines and the end-of-frame destruction are the world's own.
enum class FramePhase {
    Input,       // input sampled
    Physics,     // fixed-rate physics steps and their notifications
    // (OnStart of newly enabled components, then every OnUpdate)
    Routines,    // waiting routines resumed (run by the world before the hooks of this phase)
    Tweens,      // tweens advanced, completion callbacks
    // (every OnLateUpdate)
    Render,      // 3D drawing
    Ui,          // UI layout, pointer events and drawing
    EndOfFrame,  // after destroyed objects are gone
};

enum class SceneState {
    Inert,  // objects exist but get no lifecycle: templates, a scene still loading
    Live,   // objects are created, enabled and stepped
};

struct SceneInfo {
    SceneId id = 0;
    std::string name;
    SceneState state = SceneState::Inert;
    std::vector<GameObject*> roots;  // in sibling order
};

using FrameHookId = std::uint64_t;

// Owns every game object and runs the frame. One world exists at a time (the app makes it;
// tests make their own); World::Current() reaches it.
class World {
public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    static World& Current();
    static World* TryCurrent();

    // ---- scenes
    // Holds the objects of loaded templates.
    static constexpr SceneId TemplateScene = 1;
    // Holds the objects marked to survive scene loads.
    static constexpr SceneId PersistentScene = 2;

    SceneId CreateScene(std::string name, SceneState state);
    SceneId ActiveScene() const { return _activeScene; }
    // New objects without a parent go into the active scene.
    void SetActiveScene(SceneId scene);
    const SceneInfo* GetScene(SceneId scene) const;
    const SceneInfo* FindScene(std::string_view name) const;
    // Turns an inert scene live: OnCreate for every component of every object (depth first,
    // in sibling order), then OnEnable for those active in the hierarchy.
    void ActivateScene(SceneId scene);
    // Destroys the scene and all its objects at once (OnDisable and OnDestroy run).
    void UnloadScene(SceneId scene);
    // Moves a root object (or the root of the given object) into the persistent scene.
    void DontDestroyOnLoad(GameObject& object);
    const std::vector<GameObject*>& RootObjects(SceneId scene) const;

    // ---- objects
    // A new empty active object under `parent`, or a root of the active scene.
    GameObject* CreateGameObject(std::string name, Transform* parent = nullptr);
    // A new root object in a given scene.
    GameObject* CreateGameObjectInScene(std::string name, SceneId scene);
    // Copies an object with its children and components (their described fields copied;
    // references into the copied hierarchy are pointed at the copies) under `parent`, or as a
    // root of the active scene. The copy's lifecycle runs before this returns.
    GameObject* Instantiate(const GameObject& original, Transform* parent = nullptr,
                            WorldPositionStays stays = WorldPositionStays::No);
    // Same, returning the copy's counterpart of a component of the original.
    template <class T>
    T* Instantiate(const T& originalComponent, Transform* parent = nullptr,
                   WorldPositionStays stays = WorldPositionStays::No) {
        GameObject* copy = Instantiate(originalComponent.GetGameObject(), parent, stays);
        return copy ? static_cast<T*>(Counterpart(originalComponent, *copy)) : nullptr;
    }
    // Destroys an object and its children, or one component, at the end of the frame.
    // References to them read as none at once.
    void Destroy(GameObject& object);
    void Destroy(Component& component);
    // Destroys at once. Not to be called from inside a lifecycle hook.
    void DestroyImmediate(GameObject& object);

    // First active object with this name in a live scene; none when missing.
    GameObject* Find(std::string_view name) const;
    GameObject* FindWithTag(std::string_view tag) const;
    template <class T>
    T* FindObjectOfType(IncludeInactive include = IncludeInactive::No) const {
        T* found = nullptr;
        ForEachLiveObject([&](GameObject& g) {
            if (include == IncludeInactive::No && !g.IsActiveInHierarchy()) return true;
            found = g.GetComponent<T>();
            return found == nullptr;
        });
        return found;
    }
    template <class T>
    void FindObjectsOfType(std::vector<T*>& out, IncludeInactive include = IncludeInactive::No) const {
        ForEachLiveObject([&](GameObject& g) {
            if (include == IncludeInactive::No && !g.IsActiveInHierarchy()) return true;
            g.GetComponents(out);
            return true;
        });
    }
    // Calls fn(GameObject&) for every object of the live scenes, depth first in sibling
    // order, until it returns false.
    template <class F>
    void ForEachLiveObject(F&& fn) const {
        for (const SceneInfo& scene : _scenes) {
            if (scene.state != SceneState::Live) continue;
            for (GameObject* root : scene.roots) {
                if (!WalkObjects(*root, fn)) return;
            }
        }
    }
    std::size_t ObjectCount() const { return _objects.size(); }

    // ---- frame
    // Runs one frame that took `realDelta` seconds of real time.
    void RunFrame(float realDelta);
    FrameHookId AddFrameHook(FramePhase phase, std::function<void()> hook);
    void RemoveFrameHook(FrameHookId id);
    RoutineScheduler& Routines() { return _routines; }
    // Runs `callback` once when this world is destroyed, after all its objects are gone.
    // Engine modules that keep state per world (running tweens, for one) drop it there.
    void AddDestroyedCallback(std::function<void()> callback) { _destroyedCallbacks.push_back(std::move(callback)); }
    // Component steps of the frame, for tests that drive phases by hand.
    void RunStarts();
    void RunUpdates();
    void RunLateUpdates();
    void FlushDestroyed();

    // Tells every active component of the live scenes.
    void BroadcastApplicationPause(bool paused);
    void BroadcastApplicationQuit();

    // ---- engine internals used by the object model
    void OnComponentAttached(Component& component);
    void OnActiveChanged(GameObject& root);
    void OnComponentEnabledChanged(Component& component);
    bool IsLive(const GameObject& object) const;

private:
    friend class Transform;
    struct Hook {
        FrameHookId id;
        FramePhase phase;
        std::function<void()> fn;
        bool removed = false;
    };

    GameObject* NewObject(std::string name, SceneId scene);
    SceneInfo* Scene(SceneId scene);
    void UpdateActiveState(Component& c);
    void RefreshHierarchyFlags(GameObject& root);
    void CollectSubtree(GameObject& root, std::vector<GameObject*>& out) const;
    void RunCreateAndEnable(const std::vector<GameObject*>& objects);
    void DestroyNow(GameObject& root);
    void DestroyComponentNow(Component& component);
    void FreeObject(GameObject& object);
    void RunHooks(FramePhase phase);
    static Component* Counterpart(const Component& original, GameObject& copyRoot);
    template <class F>
    static bool WalkObjects(GameObject& g, F& fn) {
        if (g.IsDestroyRequested()) return true;
        if (!fn(g)) return false;
        for (Transform* child : g.GetTransform().Children()) {
            if (!WalkObjects(child->GetGameObject(), fn)) return false;
        }
        return true;
    }
    void RemoveFromStepLists(Component& c);

    std::vector<std::unique_ptr<GameObject>> _objects;
    std::vector<SceneInfo> _scenes;
    SceneId _activeScene = 0;
    SceneId _nextScene = 3;
    // Reusable object lists for cascades; a cascade may start another from inside a hook, so
    // there is one list per nesting depth.
    class ScratchObjects {
    public:
        explicit ScratchObjects(World& world);
        ~ScratchObjects();
        std::vector<GameObject*>& List() { return *_list; }

    private:
        World& _world;
        std::vector<GameObject*>* _list;
    };
    std::deque<std::vector<GameObject*>> _scratch;  // deque: lists stay put as it grows
    std::size_t _scratchDepth = 0;
    std::vector<Component*> _startBatch;

    std::vector<Component*> _updateList;
    std::vector<Component*> _lateUpdateList;
    std::vector<Component*> _pendingStarts;
    std::vector<GameObject*> _destroyQueue;
    std::vector<Component*> _componentDestroyQueue;
    std::deque<Hook> _hooks;
    int _runningHooks = 0;
    bool _hooksRemoved = false;
    std::vector<std::function<void()>> _destroyedCallbacks;
    FrameHookId _nextHook = 1;
    RoutineScheduler _routines;
    bool _shuttingDown = false;
    bool _updateListDirty = false;
};

// Shorthands for the current world, as components use them.
inline GameObject* Instantiate(const GameObject& original, Transform* parent = nullptr,
                               WorldPositionStays stays = WorldPositionStays::No) {
    return World::Current().Instantiate(original, parent, stays);
}
template <class T>
T* Instantiate(const T& originalComponent, Transform* parent = nullptr,
               WorldPositionStays stays = WorldPositionStays::No) {
    return World::Current().Instantiate(originalComponent, parent, stays);
}
inline void Destroy(GameObject& object) { World::Current().Destroy(object); }
inline void Destroy(Component& component) { World::Current().Destroy(component); }

}  // namespace engine
