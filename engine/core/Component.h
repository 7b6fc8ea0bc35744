#pragma once

#include "engine/core/FieldVisitor.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"

#include <cstdint>
#include <string_view>

namespace engine {

class GameObject;
class Transform;
class Collider;
struct Collision;

// Which per-frame steps a component takes part in. Worked out from the hooks a class
// overrides, so a component without a per-frame step is never visited each frame.
enum class FrameSteps : std::uint8_t { None = 0, Update = 1, LateUpdate = 2 };
constexpr FrameSteps operator|(FrameSteps a, FrameSteps b) {
    return static_cast<FrameSteps>(static_cast<std::uint8_t>(a) | static_cast<std::uint8_t>(b));
}
constexpr bool HasStep(FrameSteps set, FrameSteps step) {
    return (static_cast<std::uint8_t>(set) & static_cast<std::uint8_t>(step)) != 0;
}

// Behaviour attached to a game object. The engine calls the hooks in this order:
//   OnCreate   once, when the object is made (scene load, instancing, AddComponent), before
//              any OnEnable of the same batch of objects; also for objects made inactive;
//   OnEnable   each time the component becomes active in the hierarchy (its own enabled
//              flag on, its object and every parent active);
//   OnStart    once, before its first per-frame step (at the start of the next frame's
//              update phase after it was first enabled);
//   OnUpdate / OnLateUpdate   every frame while active, only for classes that override them;
//   OnDisable  each time it stops being active in the hierarchy, and before OnDestroy;
//   OnDestroy  once, when it or its object is destroyed (only after OnCreate ran).
// Routines started by a component stop when its object becomes inactive or it is destroyed.
class Component : public Object {
public:
    Component() = default;
    ~Component() override;

    GameObject& GetGameObject() const { return *_gameObject; }
    Transform& GetTransform() const;

    // The component's own switch. A disabled component keeps its object's routines running
    // but gets no per-frame steps.
    bool IsEnabled() const { return _enabled; }
    void SetEnabled(bool enabled);
    // Enabled and its object active in the hierarchy (what OnEnable/OnDisable follow).
    bool IsActiveAndEnabled() const { return _activeInHierarchy; }

    static constexpr std::string_view StaticTypeName() { return "Component"; }
    virtual std::string_view TypeName() const = 0;
    // Describes the component's settings (see FieldVisitor.h).
    virtual void VisitFields(FieldVisitor&) {}

    // Starts a routine owned by this component. It runs at once up to its first wait. Refused
    // with a warning (and the routine dropped) when the object is inactive.
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(RoutineHandle handle);
    void StopAllRoutines();

    // Lifecycle hooks; see the class comment.
    virtual void OnCreate() {}
    virtual void OnEnable() {}
    virtual void OnStart() {}
    virtual void OnUpdate() {}
    virtual void OnLateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    // Physics notifications, delivered on the main thread after the physics step.
    virtual void OnTriggerEnter(Collider&) {}
    virtual void OnTriggerExit(Collider&) {}
    virtual void OnCollisionEnter(const Collision&) {}
    // The application lost (true) or regained (false) focus; the application is closing.
    virtual void OnApplicationPause(bool) {}
    virtual void OnApplicationQuit() {}

    FrameSteps Steps() const { return _steps; }

private:
    friend class GameObject;
    friend class World;
    friend class RoutineScheduler;

    GameObject* _gameObject = nullptr;
    FrameSteps _steps = FrameSteps::None;
    bool _enabled = true;
    bool _created = false;             // OnCreate ran
    bool _activeInHierarchy = false;   // OnEnable ran and OnDisable has not since
    bool _started = false;             // OnStart ran
    bool _pendingStart = false;        // queued for OnStart
    std::int32_t _updateIndex = -1;    // slot in the world's update list
    std::int32_t _lateUpdateIndex = -1;
    std::int32_t _routineCount = 0;    // routines this component owns
};

// Declares a component class's type name inside its class:
//     class PlayerManager : public engine::Component { ENGINE_COMPONENT(PlayerManager) ... };
// Hooks a component overrides must be public: the engine reads which ones it overrides.
#define ENGINE_COMPONENT(Type)                                                \
public:                                                                       \
    static constexpr std::string_view StaticTypeName() { return #Type; }      \
    std::string_view TypeName() const override { return #Type; }              \
                                                                              \
public:

// The per-frame steps a class takes part in: the ones it (or a base below Component) overrides.
template <class T>
constexpr FrameSteps StepsOf() {
    FrameSteps steps = FrameSteps::None;
    if constexpr (!std::is_same_v<decltype(&T::OnUpdate), void (Component::*)()>) steps = steps | FrameSteps::Update;
    if constexpr (!std::is_same_v<decltype(&T::OnLateUpdate), void (Component::*)()>) {
        steps = steps | FrameSteps::LateUpdate;
    }
    return steps;
}

}  // namespace engine
