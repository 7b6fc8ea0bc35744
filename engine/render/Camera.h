#pragma once

#include "engine/core/Bounds.h"
#include "engine/core/Component.h"
#include "engine/core/FieldVisitor.h"
#include "engine/core/Math.h"
#include "engine/core/Plane.h"
#include "engine/core/Ray.h"

#include <array>
#include <vector>

namespace engine {

// What a camera does to its picture before drawing: Sky clears colour and depth to
// RenderSettings::skyColor, SolidColor to the camera's backgroundColor, Depth clears only the
// depth (drawing over the cameras before it), Nothing clears nothing.
ENGINE_ENUM(CameraClearFlags, Sky, SolidColor, Depth, Nothing)

// A view of the scene from its object's transform: looking along the transform's forward
// (+Z) with its up (+Y) up and +X to the right of the picture. Every enabled camera draws the
// whole picture each frame, lowest depth first.
//
// Coordinates: viewport points run from (0, 0) at the bottom-left to (1, 1) at the top-right
// of the picture, with z the distance in front of the camera in world units (negative
// behind); screen points are the same in pixels of the picture (Screen::Width/Height).
class Camera final : public Component {
    ENGINE_COMPONENT(Camera)

    // Vertical, in degrees (perspective cameras).
    float fieldOfView = 60.0f;
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.0f;
    bool orthographic = false;
    // Half the picture's height in world units (orthographic cameras).
    float orthographicSize = 5.0f;
    // Drawing order among cameras: lower first.
    float depth = 0.0f;
    CameraClearFlags clearFlags = CameraClearFlags::Sky;
    Color backgroundColor{0.19f, 0.30f, 0.47f, 1.0f};

    void VisitFields(FieldVisitor& v) override;
    void OnEnable() override;
    void OnDisable() override;

    // Width over height: the picture's unless set.
    float Aspect() const;
    void SetAspect(float aspect) { _aspect = aspect; }
    // Back to following the picture's size.
    void ResetAspect() { _aspect = 0; }
    // The picture's size in pixels.
    int PixelWidth() const;
    int PixelHeight() const;

    // World to eye space: the inverse of the camera's pose (position and rotation, scale
    // ignored) followed by a flip of Z, since OpenGL eye space looks down -Z.
    Matrix4 ViewMatrix() const;
    // Eye to clip space (OpenGL conventions: depth from -1 at the near plane to 1 at the far).
    Matrix4 ProjectionMatrix() const;
    Matrix4 ViewProjectionMatrix() const { return ProjectionMatrix() * ViewMatrix(); }

    // The six planes bounding what the camera sees, normals pointing inwards, in the order
    // left, right, bottom, top, near, far.
    void CalculateFrustumPlanes(std::array<Plane, 6>& planes) const;
    // True when the box is inside the planes or crosses them (a box near a frustum corner may
    // pass although it lies just outside: the test is conservative, never the other way).
    static bool TestPlanesAABB(const std::array<Plane, 6>& planes, const Bounds& bounds);

    Vector3 WorldToViewportPoint(const Vector3& world) const;
    Vector3 WorldToScreenPoint(const Vector3& world) const;
    // The world point seen at a viewport point (x, y) at distance z in front of the camera.
    Vector3 ViewportToWorldPoint(const Vector3& viewport) const;
    // The same for a screen point in pixels.
    Vector3 ScreenToWorldPoint(const Vector3& screen) const;
    // The ray from the near plane through a viewport point (perspective: away from the
    // camera's position; orthographic: along the camera's forward).
    Ray ViewportPointToRay(const Vector2& viewport) const;
    Ray ScreenPointToRay(const Vector2& screen) const;

    // The first enabled camera whose object is tagged "MainCamera", or none.
    static Camera* Main();
    // Cameras active in the hierarchy, in the order they became so.
    static const std::vector<Camera*>& AllCameras();

private:
    float _aspect = 0;  // 0: follow the picture
};

}  // namespace engine
