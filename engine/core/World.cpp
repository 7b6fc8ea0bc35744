#include "engine/core/World.h"

#include "engine/core/ComponentTypes.h"
#include "engine/core/FieldCopy.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

#include <algorithm>
#include <unordered_map>

// Lifecycle bookkeeping. Every component carries its state (created, active in hierarchy,
// started) and one function, UpdateActiveState, moves it towards what its flags and its
// object's flags say it should be, calling OnEnable/OnDisable on the way. Because each call
// re-reads the flags instead of assuming them, hooks may switch objects on and off, add
// components or destroy things in the middle of a cascade and the states still end up right.
//
// Destruction is deferred to the end of the frame so that pointers taken within a frame stay
// valid; references (Ref<T>) read as none from the moment Destroy is called.

namespace engine {

namespace {
World* g_current = nullptr;

template <class Hook>
void Guarded(Component& c, const char* what, Hook&& hook) {
    try {
        hook();
    } catch (const std::exception& e) {
        Log::Error(std::string(what) + " of " + std::string(c.TypeName()) + " on '" + c.GetGameObject().GetName() +
                   "' failed: " + e.what());
    } catch (...) {
        Log::Error(std::string(what) + " of " + std::string(c.TypeName()) + " on '" + c.GetGameObject().GetName() +
                   "' failed");
    }
}
}  // namespace

World::World() {
    if (g_current) Log::Warning("A second world was made; the newest one becomes current");
    g_current = this;
    Time::Reset();
    _scenes.push_back(SceneInfo{TemplateScene, "Templates", SceneState::Inert, {}});
    _scenes.push_back(SceneInfo{PersistentScene, "DontDestroyOnLoad", SceneState::Live, {}});
    _activeScene = CreateScene("Untitled", SceneState::Live);
}

World::~World() {
    _shuttingDown = true;
    // Live scenes first, so that components unsubscribe from static channels in OnDisable.
    for (std::size_t i = _scenes.size(); i-- > 0;) {
        if (_scenes[i].state == SceneState::Live) UnloadScene(_scenes[i].id);
    }
    FlushDestroyed();
    _routines.Clear();
    while (!_objects.empty()) {
        GameObject& g = *_objects.back();
        for (auto& c : g._components) {
            c->_activeInHierarchy = false;
        }
        _objects.pop_back();
    }
    // A callback may add another; each is moved out before it runs.
    for (std::size_t i = 0; i < _destroyedCallbacks.size(); ++i) {
        const std::function<void()> callback = std::move(_destroyedCallbacks[i]);
        if (callback) callback();
    }
    if (g_current == this) g_current = nullptr;
}

World& World::Current() { return *g_current; }
World* World::TryCurrent() { return g_current; }

// ---- scenes -------------------------------------------------------------------------------

SceneId World::CreateScene(std::string name, SceneState state) {
    const SceneId id = _nextScene++;
    _scenes.push_back(SceneInfo{id, std::move(name), state, {}});
    return id;
}

SceneInfo* World::Scene(SceneId scene) {
    for (auto& s : _scenes) {
        if (s.id == scene) return &s;
    }
    return nullptr;
}

const SceneInfo* World::GetScene(SceneId scene) const { return const_cast<World*>(this)->Scene(scene); }

const SceneInfo* World::FindScene(std::string_view name) const {
    for (const auto& s : _scenes) {
        if (s.name == name && s.id != TemplateScene && s.id != PersistentScene) return &s;
    }
    return nullptr;
}

void World::SetActiveScene(SceneId scene) {
    if (Scene(scene)) _activeScene = scene;
}

const std::vector<GameObject*>& World::RootObjects(SceneId scene) const {
    static const std::vector<GameObject*> none;
    const SceneInfo* s = GetScene(scene);
    return s ? s->roots : none;
}

void World::ActivateScene(SceneId scene) {
    SceneInfo* s = Scene(scene);
    if (!s || s->state == SceneState::Live || scene == TemplateScene) return;
    s->state = SceneState::Live;
    std::vector<GameObject*> objects;
    const std::vector<GameObject*> roots = s->roots;
    for (GameObject* root : roots) CollectSubtree(*root, objects);
    RunCreateAndEnable(objects);
}

void World::UnloadScene(SceneId scene) {
    SceneInfo* s = Scene(scene);
    if (!s || scene == TemplateScene || (scene == PersistentScene && !_shuttingDown)) return;
    // An OnDestroy may leave a new object in the scene (dust where a leaf was); it goes in a
    // further round. Past the limit, objects that keep spawning more are left with a warning.
    constexpr int unloadRoundLimit = 8;
    for (int round = 0; round < unloadRoundLimit; ++round) {
        // The whole list is taken out at once, so no root has to be found and erased from it
        // one by one; objects made while it goes land in the emptied list for the next round.
        std::vector<GameObject*> roots;
        roots.swap(Scene(scene)->roots);
        if (roots.empty()) break;
        for (GameObject* root : roots) {
            if (!root->IsDestroyRequested()) Destroy(*root);
        }
        FlushDestroyed();
    }
    if (!Scene(scene)->roots.empty()) Log::Warning("Objects keep appearing in a scene being unloaded; some are left");
    if (scene == PersistentScene) return;
    std::erase_if(_scenes, [&](const SceneInfo& info) { return info.id == scene; });
    if (_activeScene == scene) {
        _activeScene = 0;
        for (const auto& info : _scenes) {
            if (info.state == SceneState::Live && info.id != PersistentScene) _activeScene = info.id;
        }
        // While the world shuts down, objects made by the last OnDestroy calls land in the
        // persistent scene (gone last) instead of in no scene at all.
        if (_activeScene == 0) _activeScene = _shuttingDown ? PersistentScene : CreateScene("Untitled", SceneState::Live);
    }
}

void World::DontDestroyOnLoad(GameObject& object) {
    GameObject& root = object.GetTransform().Root().GetGameObject();
    if (root._scene == PersistentScene || root.IsTemplate()) return;
    if (SceneInfo* from = Scene(root._scene)) std::erase(from->roots, &root);
    Scene(PersistentScene)->roots.push_back(&root);
    std::vector<GameObject*> objects;
    CollectSubtree(root, objects);
    for (GameObject* g : objects) g->_scene = PersistentScene;
}

bool World::IsLive(const GameObject& object) const {
    if (object._constructing) return false;
    const SceneInfo* s = GetScene(object._scene);
    return s && s->state == SceneState::Live;
}

// ---- objects ------------------------------------------------------------------------------

GameObject* World::NewObject(std::string name, SceneId scene) {
    auto object = std::unique_ptr<GameObject>(new GameObject());
    GameObject* g = object.get();
    g->_name = std::move(name);
    g->_scene = scene;
    g->_worldIndex = _objects.size();
    auto transform = std::make_unique<Transform>();
    transform->_gameObject = g;
    transform->_created = true;
    g->_transform = transform.get();
    g->_components.push_back(std::move(transform));
    _objects.push_back(std::move(object));
    return g;
}

GameObject* World::CreateGameObject(std::string name, Transform* parent) {
    if (parent) {
        GameObject* g = NewObject(std::move(name), parent->GetGameObject()._scene);
        g->_transform->_parent = parent;
        parent->_children.push_back(g->_transform);
        RefreshHierarchyFlags(*g);
        return g;
    }
    return CreateGameObjectInScene(std::move(name), _activeScene);
}

GameObject* World::CreateGameObjectInScene(std::string name, SceneId scene) {
    SceneInfo* s = Scene(scene);
    if (!s) s = Scene(_activeScene);
    GameObject* g = NewObject(std::move(name), s->id);
    s->roots.push_back(g);
    RefreshHierarchyFlags(*g);
    return g;
}

void World::CollectSubtree(GameObject& root, std::vector<GameObject*>& out) const {
    // Depth first, children in sibling order.
    out.push_back(&root);
    for (Transform* child : root._transform->_children) CollectSubtree(child->GetGameObject(), out);
}

World::ScratchObjects::ScratchObjects(World& world) : _world(world) {
    if (_world._scratchDepth == _world._scratch.size()) _world._scratch.emplace_back();
    _list = &_world._scratch[_world._scratchDepth++];
    _list->clear();
}

World::ScratchObjects::~ScratchObjects() {
    _list->clear();
    --_world._scratchDepth;
}

GameObject* World::Instantiate(const GameObject& original, Transform* parent, WorldPositionStays stays) {
    if (original.IsDestroyRequested()) return nullptr;
    const SceneId scene = parent ? parent->GetGameObject()._scene : _activeScene;
    if (scene == TemplateScene && !parent) return nullptr;

    std::vector<GameObject*> sources;
    CollectSubtree(const_cast<GameObject&>(original), sources);
    std::unordered_map<const Object*, const Object*> remap;
    std::vector<GameObject*> copies;
    copies.reserve(sources.size());
    std::vector<std::pair<Component*, Component*>> componentPairs;

    for (GameObject* source : sources) {
        GameObject* copy = NewObject(source == &original ? source->_name + "(Clone)" : source->_name, scene);
        copy->_constructing = true;
        copy->_tag = source->_tag;
        copy->_layer = source->_layer;
        copy->_activeSelf = source->_activeSelf;
        Transform& t = *copy->_transform;
        const Transform& st = *source->_transform;
        t._localPosition = st._localPosition;
        t._localRotation = st._localRotation;
        t._localScale = st._localScale;
        remap[source] = copy;
        remap[source->_transform] = copy->_transform;
        if (source == &original) {
            if (parent) {
                t._parent = parent;
                parent->_children.push_back(&t);
            } else {
                Scene(scene)->roots.push_back(copy);
            }
            if (stays == WorldPositionStays::Yes) {
                // Keep the original's world pose under the new parent.
                const Vector3 p = st.Position();
                const Quaternion q = st.Rotation();
                t._worldDirty = true;
                t.SetPositionAndRotation(p, q);
            }
        } else {
            GameObject* copyParent = const_cast<GameObject*>(static_cast<const GameObject*>(remap.at(source->Parent())));
            t._parent = copyParent->_transform;
            copyParent->_transform->_children.push_back(&t);
        }
        for (std::size_t i = 1; i < source->_components.size(); ++i) {
            Component& sc = *source->_components[i];
            if (sc.IsDestroyRequested()) continue;
            const auto* type = ComponentTypes::Find(sc.TypeName());
            if (!type) {
                Log::Error("Cannot copy component " + std::string(sc.TypeName()) + " on '" + source->_name +
                           "': its type is not registered");
                continue;
            }
            auto component = type->create();
            Component& cc = *component;
            cc._gameObject = copy;
            cc._steps = type->steps;
            cc._enabled = sc._enabled;
            copy->_components.push_back(std::move(component));
            remap[&sc] = &cc;
            componentPairs.emplace_back(&sc, &cc);
        }
        copies.push_back(copy);
    }

    const RefRemap mapRef = [&](const Object* target) -> const Object* {
        auto it = remap.find(target);
        return it == remap.end() ? target : it->second;
    };
    for (auto& [fromBinding, toBinding] : componentPairs) {
        // Named copies: clang 14 cannot capture structured bindings in a lambda.
        auto* from = fromBinding;
        auto* to = toBinding;
        try {
            CopyDescribedFields([&](FieldVisitor& v) { from->VisitFields(v); }, [&](FieldVisitor& v) { to->VisitFields(v); },
                                mapRef);
        } catch (const std::exception& e) {
            Log::Error("Copying " + std::string(from->TypeName()) + " failed: " + e.what());
        }
    }

    GameObject* root = copies.front();
    root->_transform->_worldDirty = false;
    root->_transform->MarkWorldDirty();
    for (GameObject* g : copies) g->_constructing = false;
    RefreshHierarchyFlags(*root);
    if (IsLive(*root)) RunCreateAndEnable(copies);
    return root;
}

Component* World::Counterpart(const Component& original, GameObject& copyRoot) {
    const GameObject& source = original.GetGameObject();
    std::size_t sameTypeBefore = 0;
    for (const auto& c : source._components) {
        if (c.get() == &original) break;
        if (c->TypeName() == original.TypeName()) ++sameTypeBefore;
    }
    for (const auto& c : copyRoot._components) {
        if (c->TypeName() == original.TypeName()) {
            if (sameTypeBefore == 0) return c.get();
            --sameTypeBefore;
        }
    }
    return nullptr;
}

void World::RunCreateAndEnable(const std::vector<GameObject*>& objects) {
    // Every component is created before any is enabled, so singletons set up in OnCreate are
    // there for everybody's OnEnable.
    for (GameObject* g : objects) {
        for (std::size_t i = 0; i < g->_components.size(); ++i) {
            Component& c = *g->_components[i];
            if (c._created || c.IsDestroyRequested()) continue;
            c._created = true;
            Guarded(c, "OnCreate", [&] { c.OnCreate(); });
        }
    }
    for (GameObject* g : objects) {
        for (std::size_t i = 0; i < g->_components.size(); ++i) UpdateActiveState(*g->_components[i]);
    }
}

void World::OnComponentAttached(Component& c) {
    if (!IsLive(c.GetGameObject())) return;
    c._created = true;
    Guarded(c, "OnCreate", [&] { c.OnCreate(); });
    UpdateActiveState(c);
}

void World::RefreshHierarchyFlags(GameObject& root) {
    const GameObject* parent = root.Parent();
    root._activeInHierarchy = root._activeSelf && (!parent || parent->_activeInHierarchy);
    for (Transform* child : root._transform->_children) RefreshHierarchyFlags(child->GetGameObject());
}

void World::OnActiveChanged(GameObject& root) {
    RefreshHierarchyFlags(root);
    if (!IsLive(root)) return;
    ScratchObjects scratch(*this);  // reused lists: switching pooled objects allocates nothing
    std::vector<GameObject*>& objects = scratch.List();
    CollectSubtree(root, objects);
    for (GameObject* g : objects) {
        for (std::size_t i = 0; i < g->_components.size(); ++i) UpdateActiveState(*g->_components[i]);
    }
}

void World::OnComponentEnabledChanged(Component& c) { UpdateActiveState(c); }

void World::RemoveFromStepLists(Component& c) {
    if (c._updateIndex >= 0) {
        _updateList[static_cast<std::size_t>(c._updateIndex)] = nullptr;
        c._updateIndex = -1;
        _updateListDirty = true;
    }
    if (c._lateUpdateIndex >= 0) {
        _lateUpdateList[static_cast<std::size_t>(c._lateUpdateIndex)] = nullptr;
        c._lateUpdateIndex = -1;
        _updateListDirty = true;
    }
}

void World::UpdateActiveState(Component& c) {
    if (&c == c._gameObject->_transform) return;
    GameObject& g = *c._gameObject;
    const bool desired = c._created && c._enabled && g._activeInHierarchy && IsLive(g) && !c.IsDestroyRequested() &&
                         !g.IsDestroyRequested();
    if (desired == c._activeInHierarchy) {
        // A component switched off on its own keeps its routines only while its object is
        // active; without this they would outlive the object's deactivation.
        if (!desired && !g._activeInHierarchy) _routines.StopAllOf(c);
        return;
    }
    c._activeInHierarchy = desired;
    if (desired) {
        if (HasStep(c._steps, FrameSteps::Update)) {
            c._updateIndex = static_cast<std::int32_t>(_updateList.size());
            _updateList.push_back(&c);
        }
        if (HasStep(c._steps, FrameSteps::LateUpdate)) {
            c._lateUpdateIndex = static_cast<std::int32_t>(_lateUpdateList.size());
            _lateUpdateList.push_back(&c);
        }
        if (!c._started && !c._pendingStart) {
            c._pendingStart = true;
            _pendingStarts.push_back(&c);
        }
        Guarded(c, "OnEnable", [&] { c.OnEnable(); });
    } else {
        RemoveFromStepLists(c);
        Guarded(c, "OnDisable", [&] { c.OnDisable(); });
        // Routines stop with their object, not with the component's own switch.
        if (!g._activeInHierarchy || c.IsDestroyRequested() || g.IsDestroyRequested()) _routines.StopAllOf(c);
    }
}

// ---- destruction --------------------------------------------------------------------------

void World::Destroy(GameObject& object) {
    if (object.IsDestroyRequested()) return;
    ScratchObjects scratch(*this);
    std::vector<GameObject*>& objects = scratch.List();
    CollectSubtree(object, objects);
    for (GameObject* g : objects) {
        for (auto& c : g->_components) c->MarkDestroyRequested();
        g->MarkDestroyRequested();
    }
    _destroyQueue.push_back(&object);
}

void World::Destroy(Component& component) {
    if (&component == component._gameObject->_transform) {
        Log::Error("A transform cannot be destroyed on its own; destroy its object instead");
        return;
    }
    if (component.IsDestroyRequested()) return;
    component.MarkDestroyRequested();
    _componentDestroyQueue.push_back(&component);
}

void World::DestroyImmediate(GameObject& object) {
    if (!object.IsDestroyRequested()) Destroy(object);
    // Earlier Destroy calls for parts of this subtree (a child, one component) are still
    // queued; they must leave the queues before the memory goes.
    std::vector<GameObject*> subtree;
    CollectSubtree(object, subtree);
    const auto inSubtree = [&](const GameObject* g) {
        return std::find(subtree.begin(), subtree.end(), g) != subtree.end();
    };
    std::erase_if(_destroyQueue, inSubtree);
    std::erase_if(_componentDestroyQueue, [&](const Component* c) { return inSubtree(c->_gameObject); });
    DestroyNow(object);
}

void World::FlushDestroyed() {
    while (!_destroyQueue.empty() || !_componentDestroyQueue.empty()) {
        std::vector<Component*> components;
        components.swap(_componentDestroyQueue);
        for (Component* c : components) {
            // Skip components whose whole object goes too; the object takes them along.
            if (!c->_gameObject->IsDestroyRequested()) DestroyComponentNow(*c);
        }
        std::vector<GameObject*> roots;
        roots.swap(_destroyQueue);
        for (GameObject* root : roots) {
            // An object whose parent is on its way out too is freed with that parent (Destroy
            // marks whole subtrees, so such a parent is queued in this round or the next).
            const GameObject* parent = root->Parent();
            if (!parent || !parent->IsDestroyRequested()) DestroyNow(*root);
        }
    }
}

void World::DestroyComponentNow(Component& c) {
    UpdateActiveState(c);
    if (c._created) Guarded(c, "OnDestroy", [&] { c.OnDestroy(); });
    _routines.StopAllOf(c);
    RemoveFromStepLists(c);
    if (c._pendingStart) {
        std::erase(_pendingStarts, &c);
        std::replace(_startBatch.begin(), _startBatch.end(), &c, static_cast<Component*>(nullptr));
    }
    auto& list = c._gameObject->_components;
    std::erase_if(list, [&](const std::unique_ptr<Component>& p) { return p.get() == &c; });
}

void World::DestroyNow(GameObject& root) {
    std::vector<GameObject*> objects;
    CollectSubtree(root, objects);
    // Objects moved or made below the root after its Destroy call go with it, through the
    // same OnDisable and OnDestroy as the rest.
    for (GameObject* g : objects) {
        for (auto& c : g->_components) c->MarkDestroyRequested();
        g->MarkDestroyRequested();
    }
    for (GameObject* g : objects) {
        for (std::size_t i = 0; i < g->_components.size(); ++i) UpdateActiveState(*g->_components[i]);
    }
    for (GameObject* g : objects) {
        for (std::size_t i = 0; i < g->_components.size(); ++i) {
            Component& c = *g->_components[i];
            if (c._created && &c != g->_transform) Guarded(c, "OnDestroy", [&] { c.OnDestroy(); });
            _routines.StopAllOf(c);
        }
    }
    root._transform->DetachFromParentList();
    root._transform->_parent = nullptr;
    for (auto it = objects.rbegin(); it != objects.rend(); ++it) FreeObject(**it);
}

void World::FreeObject(GameObject& g) {
    for (auto& c : g._components) {
        RemoveFromStepLists(*c);
        // Also out of the batch being started: an OnStart may unload the scene of the rest.
        if (c->_pendingStart) {
            std::erase(_pendingStarts, c.get());
            std::replace(_startBatch.begin(), _startBatch.end(), c.get(), static_cast<Component*>(nullptr));
        }
    }
    const std::size_t index = g._worldIndex;
    if (index != _objects.size() - 1) {
        std::swap(_objects[index], _objects.back());
        _objects[index]->_worldIndex = index;
    }
    _objects.pop_back();
}

GameObject* World::Find(std::string_view name) const {
    GameObject* found = nullptr;
    ForEachLiveObject([&](GameObject& g) {
        if (g.IsActiveInHierarchy() && g.GetName() == name) found = &g;
        return found == nullptr;
    });
    return found;
}

GameObject* World::FindWithTag(std::string_view tag) const {
    GameObject* found = nullptr;
    ForEachLiveObject([&](GameObject& g) {
        if (g.IsActiveInHierarchy() && g.CompareTag(tag)) found = &g;
        return found == nullptr;
    });
    return found;
}

// ---- frame --------------------------------------------------------------------------------

FrameHookId World::AddFrameHook(FramePhase phase, std::function<void()> hook) {
    const FrameHookId id = _nextHook++;
    _hooks.push_back(Hook{id, phase, std::move(hook)});
    return id;
}

void World::RemoveFrameHook(FrameHookId id) {
    for (auto& h : _hooks) {
        if (h.id == id) h.removed = true;  // it may be the hook running right now
    }
    _hooksRemoved = true;
    if (_runningHooks == 0) {
        std::erase_if(_hooks, [](const Hook& h) { return h.removed; });
        _hooksRemoved = false;
    }
}

void World::RunHooks(FramePhase phase) {
    // _hooks is a deque, so a hook that adds another does not move the one running, and a
    // removed hook is only marked until no hook runs.
    ++_runningHooks;
    const std::size_t count = _hooks.size();
    for (std::size_t i = 0; i < count; ++i) {
        Hook& hook = _hooks[i];
        if (hook.phase == phase && !hook.removed) hook.fn();
    }
    --_runningHooks;
    if (_hooksRemoved && _runningHooks == 0) {
        std::erase_if(_hooks, [](const Hook& h) { return h.removed; });
        _hooksRemoved = false;
    }
}

void World::RunStarts() {
    std::vector<Component*>& batch = _startBatch;
    while (!_pendingStarts.empty()) {
        batch.clear();
        batch.swap(_pendingStarts);
        for (Component* c : batch) {
            if (!c) continue;  // freed by an earlier OnStart of this batch
            c->_pendingStart = false;
            if (c->_started || !c->_activeInHierarchy || c->IsDestroyRequested()) continue;
            c->_started = true;
            Guarded(*c, "OnStart", [&] { c->OnStart(); });
        }
    }
}

void World::RunUpdates() {
    const std::size_t count = _updateList.size();
    for (std::size_t i = 0; i < count; ++i) {
        Component* c = _updateList[i];
        if (!c || !c->_started || c->IsDestroyRequested()) continue;
        Guarded(*c, "OnUpdate", [&] { c->OnUpdate(); });
    }
}

void World::RunLateUpdates() {
    const std::size_t count = _lateUpdateList.size();
    for (std::size_t i = 0; i < count; ++i) {
        Component* c = _lateUpdateList[i];
        if (!c || !c->_started || c->IsDestroyRequested()) continue;
        Guarded(*c, "OnLateUpdate", [&] { c->OnLateUpdate(); });
    }
    if (_updateListDirty) {
        auto compact = [](std::vector<Component*>& list, std::int32_t Component::*index) {
            std::erase(list, nullptr);
            for (std::size_t i = 0; i < list.size(); ++i) list[i]->*index = static_cast<std::int32_t>(i);
        };
        compact(_updateList, &Component::_updateIndex);
        compact(_lateUpdateList, &Component::_lateUpdateIndex);
        _updateListDirty = false;
    }
}

void World::RunFrame(float realDelta) {
    Time::BeginFrame(realDelta);
    RunHooks(FramePhase::Input);
    RunHooks(FramePhase::Physics);
    RunStarts();
    RunUpdates();
    _routines.Step();
    RunHooks(FramePhase::Routines);
    RunHooks(FramePhase::Tweens);
    RunLateUpdates();
    RunHooks(FramePhase::Render);
    RunHooks(FramePhase::Ui);
    FlushDestroyed();
    RunHooks(FramePhase::EndOfFrame);
}

void World::BroadcastApplicationPause(bool paused) {
    std::vector<Component*> targets;
    ForEachLiveObject([&](GameObject& g) {
        for (auto& c : g._components) {
            if (c->_activeInHierarchy) targets.push_back(c.get());
        }
        return true;
    });
    for (Component* c : targets) {
        if (!c->IsDestroyRequested()) Guarded(*c, "OnApplicationPause", [&] { c->OnApplicationPause(paused); });
    }
}

void World::BroadcastApplicationQuit() {
    std::vector<Component*> targets;
    ForEachLiveObject([&](GameObject& g) {
        for (auto& c : g._components) {
            if (c->_activeInHierarchy) targets.push_back(c.get());
        }
        return true;
    });
    for (Component* c : targets) {
        if (!c->IsDestroyRequested()) Guarded(*c, "OnApplicationQuit", [&] { c->OnApplicationQuit(); });
    }
}

}  // namespace engine
