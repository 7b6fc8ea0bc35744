/*
 * Converts between world space and the picture for one camera, and keeps a shared list of the
 * enabled cameras. The matrices are computed from the transform and the public fields on each
 * call, so nothing needs refreshing after a change. Projecting and culling use the combined
 * matrix, while the way back to a world point or ray is worked out from the same aspect and field
 * of view, so the two directions must change together.
 */
#include "engine/render/Camera.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Screen.h"

#include <glm/gtc/matrix_access.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
std::vector<Camera*>& Registry() {
    static std::vector<Camera*> cameras;
    return cameras;
}

// Clip distances the projection can work with: a near plane above zero, a far plane past it.
void UsableClip(float nearPlane, float farPlane, float& outNear, float& outFar) {
    // With both distances 0 this gives 0.0001 and 0.0011, which leaves a depth range to divide by.
    outNear = std::max(nearPlane, 1e-4f);
    outFar = std::max(farPlane, outNear + 1e-3f);
}
}  // namespace

void Camera::VisitFields(FieldVisitor& v) {
    Visit(v, "fieldOfView", fieldOfView);
    Visit(v, "nearClipPlane", nearClipPlane);
    Visit(v, "farClipPlane", farClipPlane);
    Visit(v, "orthographic", orthographic);
    Visit(v, "orthographicSize", orthographicSize);
    Visit(v, "depth", depth);
    Visit(v, "clearFlags", clearFlags);
    Visit(v, "backgroundColor", backgroundColor);
}

void Camera::OnEnable() { Registry().push_back(this); }

void Camera::OnDisable() { std::erase(Registry(), this); }

// Hands out the live list, so enabling or disabling a camera while walking it invalidates the
// walk.
const std::vector<Camera*>& Camera::AllCameras() { return Registry(); }

Camera* Camera::Main() {
    for (Camera* camera : Registry()) {
        if (camera->GetGameObject().CompareTag("MainCamera")) return camera;
    }
    return nullptr;
}

int Camera::PixelWidth() const { return Screen::Width(); }

int Camera::PixelHeight() const { return Screen::Height(); }

float Camera::Aspect() const {
    if (_aspect > 0) return _aspect;
    return static_cast<float>(PixelWidth()) / static_cast<float>(PixelHeight());
}

Matrix4 Camera::ViewMatrix() const {
    const Transform& t = GetTransform();
    // Unit scale keeps a scaled object from stretching the view. A point 5 in front has z = 5 in
    // the pose's space and -5 after the flip.
    const Matrix4 pose = math::TRS(t.Position(), t.Rotation(), Vector3{1, 1, 1});
    const Matrix4 flipZ = glm::scale(Matrix4{1.0f}, Vector3{1, 1, -1});
    return flipZ * glm::inverse(pose);
}

Matrix4 Camera::ProjectionMatrix() const {
    float nearPlane = 0, farPlane = 0;
    UsableClip(nearClipPlane, farClipPlane, nearPlane, farPlane);
    const float aspect = Aspect();
    if (orthographic) {
        const float halfHeight = orthographicSize;
        const float halfWidth = halfHeight * aspect;
        return glm::ortho(-halfWidth, halfWidth, -halfHeight, halfHeight, nearPlane, farPlane);
    }
    // The tangent of the half angle grows without bound towards 180 degrees, hence the upper
    // limit. ViewportToWorldPoint must clamp the same way to stay the inverse of this.
    const float fov = math::Clamp(fieldOfView, 1e-3f, 179.0f);
    return glm::perspective(fov * math::Deg2Rad, aspect, nearPlane, farPlane);
}

void Camera::CalculateFrustumPlanes(std::array<Plane, 6>& planes) const {
    // Each plane is a sum or difference of clip-space rows (w ± x, w ± y, w ± z >= 0 inside).
    const Matrix4 m = ViewProjectionMatrix();
    const Vector4 rowX = glm::row(m, 0), rowY = glm::row(m, 1), rowZ = glm::row(m, 2), rowW = glm::row(m, 3);
    const Vector4 raw[6] = {rowW + rowX, rowW - rowX, rowW + rowY, rowW - rowY, rowW + rowZ, rowW - rowZ};
    for (int i = 0; i < 6; ++i) {
        const Vector3 n(raw[i]);
        const float length = math::Magnitude(n);
        // Dividing by the normal's length makes plane distances come out in world units; a zero
        // normal gives a zero plane instead of a division by zero.
        const float scale = length > 0 ? 1.0f / length : 0.0f;
        planes[static_cast<std::size_t>(i)] = Plane(n * scale, raw[i].w * scale);
    }
}

bool Camera::TestPlanesAABB(const std::array<Plane, 6>& planes, const Bounds& bounds) {
    for (const Plane& plane : planes) {
        // The box corner furthest along the normal is outside only when the whole box is.
        const float reach = glm::dot(glm::abs(plane.normal), bounds.extents);
        // A centre 2 outside with a reach of 3 gives 1 and passes; a reach of 1 gives -1, and one
        // such plane is enough to reject the box.
        if (plane.GetDistanceToPoint(bounds.center) + reach < 0) return false;
    }
    return true;
}

Vector3 Camera::WorldToViewportPoint(const Vector3& world) const {
    const Transform& t = GetTransform();
    const float eyeDepth = glm::dot(world - t.Position(), t.Forward());
    const Vector4 clip = ViewProjectionMatrix() * Vector4(world, 1.0f);
    // In perspective w is the depth, so a point level with the camera would divide by zero; it
    // gets the picture's centre instead. Behind the camera w is negative and x and y come out
    // mirrored, so look at the sign of z before using them.
    if (std::abs(clip.w) < 1e-12f) return {0.5f, 0.5f, eyeDepth};
    const float x = clip.x / clip.w, y = clip.y / clip.w;
    return {(x + 1.0f) * 0.5f, (y + 1.0f) * 0.5f, eyeDepth};
}

Vector3 Camera::WorldToScreenPoint(const Vector3& world) const {
    const Vector3 v = WorldToViewportPoint(world);
    return {v.x * static_cast<float>(PixelWidth()), v.y * static_cast<float>(PixelHeight()), v.z};
}

Vector3 Camera::ViewportToWorldPoint(const Vector3& viewport) const {
    const Transform& t = GetTransform();
    // At a field of view of 60 and z = 10 the half height is 10 * tan(30 degrees), about 5.77; the
    // orthographic one does not depend on z.
    const float halfHeight = orthographic
                                 ? orthographicSize
                                 : viewport.z * std::tan(math::Clamp(fieldOfView, 1e-3f, 179.0f) * 0.5f * math::Deg2Rad);
    const float halfWidth = halfHeight * Aspect();
    const float x = (viewport.x * 2.0f - 1.0f) * halfWidth;
    const float y = (viewport.y * 2.0f - 1.0f) * halfHeight;
    return t.Position() + t.Right() * x + t.Up() * y + t.Forward() * viewport.z;
}

Vector3 Camera::ScreenToWorldPoint(const Vector3& screen) const {
    return ViewportToWorldPoint(
        {screen.x / static_cast<float>(PixelWidth()), screen.y / static_cast<float>(PixelHeight()), screen.z});
}

Ray Camera::ViewportPointToRay(const Vector2& viewport) const {
    float nearPlane = 0, farPlane = 0;
    UsableClip(nearClipPlane, farClipPlane, nearPlane, farPlane);
    const Vector3 origin = ViewportToWorldPoint({viewport.x, viewport.y, nearPlane});
    if (orthographic) return Ray(origin, GetTransform().Forward());
    // UsableClip keeps the near distance above zero, so the origin lies off the camera's position
    // and this difference has a direction.
    return Ray(origin, origin - GetTransform().Position());
}

Ray Camera::ScreenPointToRay(const Vector2& screen) const {
    return ViewportPointToRay(
        {screen.x / static_cast<float>(PixelWidth()), screen.y / static_cast<float>(PixelHeight())});
}

}  // namespace engine
