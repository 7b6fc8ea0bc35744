/*
 * Holds each transform's position, rotation and scale relative to its parent and derives world
 * values from them on demand. Local setters store the value and mark the subtree dirty; world
 * setters convert through the parent and then use the local ones. SetParent moves a subtree
 * between child lists, scene root lists and scenes. A root has no parent list, so its sibling
 * order lives in the scene's roots, reached through the current World.
 */
#include "engine/core/Transform.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"

#include <algorithm>
#include <limits>

// World values are cached. A transform whose cache is clean has clean ancestors (reading a
// world value computes the parents first), so a dirty transform always has dirty descendants
// and marking can stop at the first child that is already dirty.

namespace engine {

namespace {
// Shared by all transforms and raised whenever a clean one is marked dirty, so an unchanged value
// tells a reader that no transform has been marked since it last looked.
std::uint64_t g_latestChangeVersion = 1;
std::uint64_t NextChangeVersion() { return ++g_latestChangeVersion; }
}  // namespace

std::uint64_t Transform::LatestChangeVersion() { return g_latestChangeVersion; }

void Transform::MarkWorldDirty() {
    if (_worldDirty) return;
    _worldDirty = true;
    _changeVersion = NextChangeVersion();
    // A child that is already dirty returns at once and keeps its older change version, as does
    // everything below it.
    for (Transform* child : _children) child->MarkWorldDirty();
}

const Matrix4& Transform::LocalToWorldMatrix() const {
    if (_worldDirty) {
        const Matrix4 local = math::TRS(_localPosition, _localRotation, _localScale);
        // The recursive call cleans the ancestors before this flag is cleared, which upholds the
        // rule that a clean transform has clean ancestors.
        _localToWorld = _parent ? _parent->LocalToWorldMatrix() * local : local;
        _worldDirty = false;
    }
    return _localToWorld;
}

Matrix4 Transform::WorldToLocalMatrix() const { return glm::inverse(LocalToWorldMatrix()); }

void Transform::SetLocalPosition(const Vector3& p) {
    if (p == _localPosition) return;
    _localPosition = p;
    // Without this, a second move before any world read would return early and leave
    // _changeVersion as it was.
    _worldDirty = false;  // let MarkWorldDirty pass through this node
    MarkWorldDirty();
}

void Transform::SetLocalRotation(const Quaternion& q) {
    // Normalised before the comparison so that length alone does not count as a change. The
    // comparison is by component, so q and -q count as different although they are the same turn.
    const Quaternion n = glm::normalize(q);
    if (n == _localRotation) return;
    _localRotation = n;
    _worldDirty = false;
    MarkWorldDirty();
}

void Transform::SetLocalScale(const Vector3& s) {
    if (s == _localScale) return;
    _localScale = s;
    _worldDirty = false;
    MarkWorldDirty();
}

void Transform::SetLocalPositionAndRotation(const Vector3& p, const Quaternion& q) {
    const Quaternion n = glm::normalize(q);
    if (p == _localPosition && n == _localRotation) return;
    _localPosition = p;
    _localRotation = n;
    _worldDirty = false;
    MarkWorldDirty();
}

Vector3 Transform::Position() const { return Vector3(LocalToWorldMatrix()[3]); }

Quaternion Transform::Rotation() const {
    // Multiplied up the parent chain from the quaternions, because the cached matrix has scale
    // mixed into it. The result is not cached, so each call walks to the root.
    return _parent ? glm::normalize(_parent->Rotation() * _localRotation) : _localRotation;
}

Vector3 Transform::LossyScale() const {
    if (!_parent) return _localScale;
    const Matrix4& m = LocalToWorldMatrix();
    // Remove the world rotation, then read the diagonal.
    const glm::mat3 unrotated = glm::mat3_cast(glm::inverse(Rotation())) * glm::mat3(m);
    // Skew is lost here. A child turned 90 degrees about z under an unrotated parent scaled (2, 1,
    // 1) reads (1, 2, 1), since its own y axis now lies along the stretched one.
    return {unrotated[0][0], unrotated[1][1], unrotated[2][2]};
}

void Transform::SetPosition(const Vector3& p) {
    SetLocalPosition(_parent ? math::MultiplyPoint(_parent->WorldToLocalMatrix(), p) : p);
}

void Transform::SetRotation(const Quaternion& q) {
    // World rotation is parent * local, so the parent's inverse has to be multiplied on the left.
    SetLocalRotation(_parent ? glm::inverse(_parent->Rotation()) * q : q);
}

void Transform::SetPositionAndRotation(const Vector3& p, const Quaternion& q) {
    if (!_parent) {
        SetLocalPositionAndRotation(p, q);
        return;
    }
    SetLocalPositionAndRotation(math::MultiplyPoint(_parent->WorldToLocalMatrix(), p),
                                glm::inverse(_parent->Rotation()) * q);
}

Vector3 Transform::TransformPoint(const Vector3& local) const {
    return math::MultiplyPoint(LocalToWorldMatrix(), local);
}

Vector3 Transform::InverseTransformPoint(const Vector3& world) const {
    return math::MultiplyPoint(WorldToLocalMatrix(), world);
}

Vector3 Transform::TransformVector(const Vector3& local) const {
    return math::MultiplyVector(LocalToWorldMatrix(), local);
}

Vector3 Transform::InverseTransformVector(const Vector3& world) const {
    return math::MultiplyVector(WorldToLocalMatrix(), world);
}

void Transform::Translate(const Vector3& delta, Space relativeTo) {
    SetPosition(Position() + (relativeTo == Space::Self ? TransformDirection(delta) : delta));
}

void Transform::Rotate(const Vector3& eulerDegrees, Space relativeTo) {
    const Quaternion r = math::Euler(eulerDegrees);
    // Multiplying on the right turns about the transform's own axes, on the left about the world
    // axes.
    if (relativeTo == Space::Self) SetLocalRotation(_localRotation * r);
    else SetRotation(r * Rotation());
}

void Transform::LookAt(const Vector3& worldPoint, const Vector3& worldUp) {
    const Vector3 forward = worldPoint - Position();
    // A target at the transform's own position gives no direction, so the rotation stays as it is.
    if (math::SqrMagnitude(forward) < math::Epsilon) return;
    SetRotation(math::LookRotation(forward, worldUp));
}

Transform& Transform::Root() {
    Transform* t = this;
    while (t->_parent) t = t->_parent;
    return *t;
}

bool Transform::IsChildOf(const Transform& ancestor) const {
    // The walk starts at the transform itself, so it counts as its own child; SetParent relies on
    // this.
    for (const Transform* t = this; t; t = t->_parent) {
        if (t == &ancestor) return true;
    }
    return false;
}

// Each path part is matched against direct children only, and the first match in sibling order is
// taken without backtracking. An empty path returns this transform, and "Arm/" finds the same
// child as "Arm".
Transform* Transform::Find(std::string_view path) const {
    const Transform* current = this;
    while (!path.empty()) {
        const auto slash = path.find('/');
        const std::string_view name = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        const Transform* next = nullptr;
        for (Transform* child : current->_children) {
            // Children awaiting destruction are still listed, so they are passed over in favour of
            // a live one with the same name.
            if (child->GetGameObject().GetName() == name && !child->GetGameObject().IsDestroyRequested()) {
                next = child;
                break;
            }
        }
        if (!next) return nullptr;
        current = next;
    }
    return const_cast<Transform*>(current);
}

std::vector<Transform*>& Transform::SiblingList() const {
    // Roots are kept by their scene; their transforms are listed there through the objects.
    return _parent->_children;
}

int Transform::GetSiblingIndex() const {
    if (_parent) {
        auto& list = _parent->_children;
        return static_cast<int>(std::find(list.begin(), list.end(), this) - list.begin());
    }
    const SceneInfo* scene = World::Current().GetScene(GetGameObject().GetScene());
    if (!scene) return 0;
    auto it = std::find(scene->roots.begin(), scene->roots.end(), &GetGameObject());
    return static_cast<int>(it - scene->roots.begin());
}

namespace {
template <class T>
void MoveWithin(std::vector<T*>& list, T* item, int index) {
    auto it = std::find(list.begin(), list.end(), item);
    if (it == list.end()) return;
    list.erase(it);
    // The index counts positions after the item was taken out: moving A to 1 in A, B, C gives B,
    // A, C. Negative values land at the front and too large ones at the end, which
    // SetAsLastSibling uses.
    const auto clamped = static_cast<std::size_t>(std::clamp(index, 0, static_cast<int>(list.size())));
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(clamped), item);
}
}  // namespace

void Transform::SetSiblingIndex(int index) {
    if (_parent) {
        MoveWithin(_parent->_children, this, index);
        return;
    }
    SceneInfo* scene = World::Current().Scene(GetGameObject().GetScene());
    if (scene) MoveWithin(scene->roots, &GetGameObject(), index);
}

void Transform::SetAsLastSibling() { SetSiblingIndex(std::numeric_limits<int>::max()); }

bool Transform::SetParent(Transform* parent, WorldPositionStays stays) {
    if (parent == _parent) return true;
    // Refuses the transform itself and its descendants, since the loop they would form would never
    // let Root or the matrix recursion end.
    if (parent && parent->IsChildOf(*this)) return false;
    GameObject& self = GetGameObject();
    // On its way out it goes with its hierarchy; a move would leave it out of the end-of-frame
    // destruction (or, from inside OnDestroy, leave a freed object listed as a root).
    if (self.IsDestroyRequested()) return false;
    if (parent && parent->GetGameObject().IsTemplate() != self.IsTemplate()) return false;

    // Read before _parent changes, because afterwards these calls would answer for the new parent.
    const Vector3 worldPosition = Position();
    const Quaternion worldRotation = Rotation();
    const Vector3 worldScale = LossyScale();

    World& world = World::Current();
    // Has to run while _parent still names the old parent, as that decides which list the
    // transform is removed from.
    DetachFromParentList();
    _parent = parent;
    if (parent) {
        parent->_children.push_back(this);
        self._scene = parent->GetGameObject().GetScene();
    } else {
        // Becomes a root of the scene it is already in.
        SceneInfo* scene = world.Scene(self._scene);
        if (scene) scene->roots.push_back(&self);
    }
    // Children follow into the new scene.
    std::vector<Transform*> stack(_children.begin(), _children.end());
    while (!stack.empty()) {
        Transform* t = stack.back();
        stack.pop_back();
        t->GetGameObject()._scene = self._scene;
        stack.insert(stack.end(), t->_children.begin(), t->_children.end());
    }

    if (stays == WorldPositionStays::Yes) {
        if (parent) {
            const Quaternion parentRotation = parent->Rotation();
            _localPosition = math::MultiplyPoint(parent->WorldToLocalMatrix(), worldPosition);
            _localRotation = glm::normalize(glm::inverse(parentRotation) * worldRotation);
            const Vector3 parentScale = parent->LossyScale();
            // A world scale of 6 under a parent scale of 2 becomes 3. An axis the parent flattens
            // to 0 cannot be restored, so it gets 0 instead of a division by zero.
            _localScale = {parentScale.x != 0 ? worldScale.x / parentScale.x : 0,
                           parentScale.y != 0 ? worldScale.y / parentScale.y : 0,
                           parentScale.z != 0 ? worldScale.z / parentScale.z : 0};
        } else {
            _localPosition = worldPosition;
            _localRotation = worldRotation;
            _localScale = worldScale;
        }
    }
    // Needed even when the local values were kept, because the cached matrices of the whole
    // subtree were built on the old parent.
    _worldDirty = false;
    MarkWorldDirty();
    // Comes last, once the parent, scene and local values are all in place.
    world.OnActiveChanged(self);
    return true;
}

namespace {
// Removes one entry, searching from the back: objects are mostly removed newest first (pools,
// scene unloads), which makes each removal cheap even in long lists.
template <class T>
void EraseFromBack(std::vector<T*>& list, T* item) {
    const auto it = std::find(list.rbegin(), list.rend(), item);
    // The base of a reverse iterator points one past its element, so the iterator is advanced
    // first: for B in A, B, C the base alone would erase C.
    if (it != list.rend()) list.erase(std::next(it).base());
}
}  // namespace

void Transform::DetachFromParentList() {
    if (_parent) {
        EraseFromBack(_parent->_children, this);
        return;
    }
    World* world = World::TryCurrent();
    // Without a world there is no root list to leave.
    if (!world) return;
    SceneInfo* scene = world->Scene(GetGameObject().GetScene());
    if (scene) EraseFromBack(scene->roots, &GetGameObject());
}

}  // namespace engine
