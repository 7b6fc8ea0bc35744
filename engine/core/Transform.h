#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace engine {

enum class WorldPositionStays { No, Yes };
enum class Space { Self, World };

// Position, rotation and scale of a game object in the object hierarchy. Every game object
// has exactly one, made with it. World values are derived from the local ones lazily and
// cached behind a dirty flag that setters pass down to the children.
class Transform final : public Component {
    ENGINE_COMPONENT(Transform)

    // ---- hierarchy
    Transform* GetParent() const { return _parent; }
    // Re-parents (none makes it a root of its scene). With WorldPositionStays::Yes the world
    // pose is kept; otherwise the local values are. Refused (false) when `parent` is this
    // transform or one of its children, belongs to another world state (template vs live), or
    // when this object is on its way out (destroyed).
    bool SetParent(Transform* parent, WorldPositionStays stays = WorldPositionStays::Yes);
    std::size_t ChildCount() const { return _children.size(); }
    Transform* GetChild(std::size_t index) const { return index < _children.size() ? _children[index] : nullptr; }
    const std::vector<Transform*>& Children() const { return _children; }
    Transform& Root();
    bool IsChildOf(const Transform& ancestor) const;  // true for itself too
    // Child found by a name path ("Body/CollectPoint"); none when missing.
    Transform* Find(std::string_view path) const;
    // Place among the siblings (children of the same parent, or roots of the same scene).
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();

    // ---- local pose
    const Vector3& LocalPosition() const { return _localPosition; }
    const Quaternion& LocalRotation() const { return _localRotation; }
    const Vector3& LocalScale() const { return _localScale; }
    Vector3 LocalEulerAngles() const { return math::EulerAngles(_localRotation); }
    void SetLocalPosition(const Vector3& p);
    void SetLocalRotation(const Quaternion& q);
    void SetLocalScale(const Vector3& s);
    void SetLocalEulerAngles(const Vector3& degrees) { SetLocalRotation(math::Euler(degrees)); }
    void SetLocalPositionAndRotation(const Vector3& p, const Quaternion& q);

    // ---- world pose
    Vector3 Position() const;
    Quaternion Rotation() const;
    Vector3 EulerAngles() const { return math::EulerAngles(Rotation()); }
    // World scale, ignoring any skew from rotated non-uniformly scaled parents.
    Vector3 LossyScale() const;
    void SetPosition(const Vector3& p);
    void SetRotation(const Quaternion& q);
    void SetEulerAngles(const Vector3& degrees) { SetRotation(math::Euler(degrees)); }
    void SetPositionAndRotation(const Vector3& p, const Quaternion& q);

    const Matrix4& LocalToWorldMatrix() const;
    Matrix4 WorldToLocalMatrix() const;

    Vector3 Forward() const { return Rotation() * math::Forward; }
    Vector3 Right() const { return Rotation() * math::Right; }
    Vector3 Up() const { return Rotation() * math::Up; }

    // ---- point mapping
    Vector3 TransformPoint(const Vector3& local) const;
    Vector3 InverseTransformPoint(const Vector3& world) const;
    // Directions: rotation only, length kept.
    Vector3 TransformDirection(const Vector3& local) const { return Rotation() * local; }
    Vector3 InverseTransformDirection(const Vector3& world) const { return glm::inverse(Rotation()) * world; }
    // Vectors: rotation and scale, no translation.
    Vector3 TransformVector(const Vector3& local) const;
    Vector3 InverseTransformVector(const Vector3& world) const;

    // ---- motion helpers
    void Translate(const Vector3& delta, Space relativeTo = Space::Self);
    void Rotate(const Vector3& eulerDegrees, Space relativeTo = Space::Self);
    void LookAt(const Vector3& worldPoint, const Vector3& worldUp = math::Up);

    // Grows whenever the world pose of this transform may have changed (its own or a parent's
    // edit). Systems that mirror transforms (physics, drawing) compare it with what they saw.
    std::uint64_t ChangeVersion() const { return _changeVersion; }
    // The highest ChangeVersion handed out so far, over all transforms: while it stands still,
    // no transform anywhere has moved, so mirrors can skip their walk over what they track.
    static std::uint64_t LatestChangeVersion();

private:
    friend class GameObject;
    friend class World;

    void MarkWorldDirty();
    void DetachFromParentList();
    std::vector<Transform*>& SiblingList() const;

    Transform* _parent = nullptr;
    std::vector<Transform*> _children;
    Vector3 _localPosition{0, 0, 0};
    Quaternion _localRotation{1, 0, 0, 0};
    Vector3 _localScale{1, 1, 1};
    mutable Matrix4 _localToWorld{1.0f};
    mutable bool _worldDirty = true;
    std::uint64_t _changeVersion = 1;
};

}  // namespace engine
