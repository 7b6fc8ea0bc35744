/*
 * Checks a camera's geometry against values worked out by hand: aspect, view and projection
 * matrices, conversions between world, viewport and screen points, picking rays, frustum planes
 * and the choice of main camera. The tests share a fixture whose single camera starts at the
 * default pose, and each sets the fields it depends on before asking for results. Screen size is
 * global state that feeds the aspect, so the fixture sets it first and puts it back afterwards.
 */
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "tests/render/RenderTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

namespace {

using engine::Bounds;
using engine::Camera;
using engine::Plane;
using engine::Vector2;
using engine::Vector3;
namespace math = engine::math;

::testing::AssertionResult Near(const Vector3& actual, const Vector3& expected, float tolerance = 1e-3f) {
    // Compares component by component, so the tolerance bounds each axis and not the distance. A
    // NaN component fails, because every comparison with NaN is false.
    const Vector3 d = glm::abs(actual - expected);
    if (d.x <= tolerance && d.y <= tolerance && d.z <= tolerance) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << ::testing::PrintToString(actual) << " is not within " << tolerance << " of "
                                         << ::testing::PrintToString(expected);
}

// A world with one camera; the picture is 200 × 100 pixels.
class CameraTest : public ::testing::Test {
protected:
    CameraTest() {
        engine::Log::SetEcho(false);
        engine::Screen::SetSize(200, 100);
        engine::GameObject* g = world.CreateGameObject("Camera");
        camera = g->AddComponent<Camera>();
    }
    // The screen size outlives the fixture, so the defaults are restored for tests that run later
    // in the same process.
    ~CameraTest() override { engine::Screen::SetSize(engine::Screen::DefaultWidth, engine::Screen::DefaultHeight); }

    // Angles are in degrees; a yaw of 90 turns the camera from looking along +Z to looking along
    // +X.
    void Place(const Vector3& position, const Vector3& euler) {
        camera->GetTransform().SetPositionAndRotation(position, math::Euler(euler));
    }

    engine::World world;
    // Points at the component created in the constructor; the fixture never deletes it.
    Camera* camera = nullptr;
};

TEST_F(CameraTest, ViewportPointsPutPlusXRightAndPlusYUp) {
    // Looking along +Z from the origin, 90 degrees high, aspect 2 (200 × 100): at depth 10 the
    // picture spans x -20..20 and y -10..10, so (10, 5, 10) sits at 3/4 across and 3/4 up.
    camera->fieldOfView = 90;
    EXPECT_FLOAT_EQ(camera->Aspect(), 2.0f);
    EXPECT_TRUE(Near(camera->WorldToViewportPoint({10, 5, 10}), {0.75f, 0.75f, 10}));
    // Screen points are in pixels with z left as the depth: 0.75 × 200 = 150 and 0.75 × 100 = 75.
    EXPECT_TRUE(Near(camera->WorldToScreenPoint({10, 5, 10}), {150, 75, 10}));
    EXPECT_TRUE(Near(camera->WorldToViewportPoint({0, 0, 7}), {0.5f, 0.5f, 7}));
    // Behind the camera the depth turns negative.
    EXPECT_LT(camera->WorldToViewportPoint({0, 0, -3}).z, 0.0f);
}

TEST_F(CameraTest, SetAspectOverridesThePictureUntilReset) {
    camera->SetAspect(1.0f);
    EXPECT_FLOAT_EQ(camera->Aspect(), 1.0f);
    // After the reset the aspect comes from the screen size again, 200 / 100.
    camera->ResetAspect();
    EXPECT_FLOAT_EQ(camera->Aspect(), 2.0f);
}

TEST_F(CameraTest, ViewMatrixTakesTheWorldIntoOpenGlEyeSpace) {
    // Eye space looks down -Z with +X right and +Y up.
    Place({3, 2, 1}, {0, 90, 0});  // looking along +X; its right is -Z
    const engine::Matrix4 view = camera->ViewMatrix();
    // Each point is the camera position plus an offset, so the result is that offset in eye axes.
    // Two units straight ahead must come out as z -2.
    EXPECT_TRUE(Near(math::MultiplyPoint(view, Vector3{3, 2, 1} + Vector3{2, 0, 0}), {0, 0, -2}));
    EXPECT_TRUE(Near(math::MultiplyPoint(view, Vector3{3, 2, 1} + Vector3{0, 0, -1}), {1, 0, 0}));
    EXPECT_TRUE(Near(math::MultiplyPoint(view, Vector3{3, 2, 1} + Vector3{0, 1, 0}), {0, 1, 0}));
}

TEST_F(CameraTest, ProjectionMapsTheClipPlanesToTheDepthRange) {
    camera->nearClipPlane = 0.5f;
    camera->farClipPlane = 50;
    for (const bool orthographic : {false, true}) {
        camera->orthographic = orthographic;
        const engine::Matrix4 projection = camera->ProjectionMatrix();
        // The input is in eye space, where points in front have negative z, so the near plane at
        // 0.5 is z -0.5.
        const engine::Vector4 nearPoint = projection * engine::Vector4(0, 0, -0.5f, 1);
        const engine::Vector4 farPoint = projection * engine::Vector4(0, 0, -50, 1);
        // Clip coordinates become depth only after the division by w. A perspective matrix makes w
        // vary with depth; an orthographic one leaves it at 1, so the same check serves both.
        EXPECT_NEAR(nearPoint.z / nearPoint.w, -1.0f, 1e-4f) << "orthographic " << orthographic;
        EXPECT_NEAR(farPoint.z / farPoint.w, 1.0f, 1e-4f) << "orthographic " << orthographic;
    }
}

TEST_F(CameraTest, ViewportAndWorldPointsRoundTripForATurnedCamera) {
    Place({3, 2, 1}, {20, 130, 0});
    camera->fieldOfView = 60;
    for (const bool orthographic : {false, true}) {
        camera->orthographic = orthographic;
        // The z of a viewport point is its depth from the camera. The set covers the centre, two
        // opposite corners and an uneven point, each at a different depth.
        for (const Vector3 viewport : {Vector3{0.5f, 0.5f, 5}, Vector3{0, 0, 1}, Vector3{1, 1, 30}, Vector3{0.25f, 0.8f, 2.5f}}) {
            const Vector3 world = camera->ViewportToWorldPoint(viewport);
            EXPECT_TRUE(Near(camera->WorldToViewportPoint(world), viewport, 1e-4f))
                << "orthographic " << orthographic << " viewport " << ::testing::PrintToString(viewport);
        }
    }
    // The centre at depth d is d along the forward direction.
    camera->orthographic = false;
    const engine::Transform& t = camera->GetTransform();
    EXPECT_TRUE(Near(camera->ViewportToWorldPoint({0.5f, 0.5f, 4}), t.Position() + t.Forward() * 4.0f));
    // Screen points are viewport points times the picture size.
    EXPECT_TRUE(Near(camera->ScreenToWorldPoint({50, 75, 3}), camera->ViewportToWorldPoint({0.25f, 0.75f, 3})));
}

TEST_F(CameraTest, ScreenPointRaysStartOnTheNearPlaneAndPassThroughThePoint) {
    Place({-4, 3, 2}, {35, -60, 0});
    camera->nearClipPlane = 0.3f;
    const engine::Transform& t = camera->GetTransform();
    const Vector3 ahead = t.Position() + t.Forward() * 6.0f;
    // One target lies on the view axis, one is shifted along the camera's own axes and one along
    // the world axes, so a mix-up of the two sets of axes shows.
    for (const Vector3 target : {ahead, ahead + t.Right() * 2.0f - t.Up(), ahead + Vector3{-1, 2, 3}}) {
        const Vector3 screen = camera->WorldToScreenPoint(target);
        // Only x and y are passed on. The depth is dropped, so the ray has to find the target's
        // direction from the pixel alone.
        const engine::Ray ray = camera->ScreenPointToRay({screen.x, screen.y});
        // The near distance is measured along the forward direction. Away from the centre the
        // origin is farther than 0.3 from the camera itself, so a plain length would not do here.
        EXPECT_NEAR(glm::dot(ray.origin - t.Position(), t.Forward()), 0.3f, 1e-4f);
        EXPECT_NEAR(math::Magnitude(ray.direction), 1.0f, 1e-5f);
        // The target lies on the ray: no part of it off the ray's line, and ahead.
        const Vector3 offset = target - ray.origin;
        // With a direction of length 1, the length of the cross product is the target's distance
        // from the ray's line.
        EXPECT_NEAR(math::Magnitude(glm::cross(offset, ray.direction)), 0.0f, 1e-3f);
        // A point behind the origin would also give a zero cross product, so the sign of the dot
        // product is checked separately.
        EXPECT_GT(glm::dot(offset, ray.direction), 0.0f);
    }
    const engine::Ray centre = camera->ViewportPointToRay({0.5f, 0.5f});
    EXPECT_TRUE(Near(centre.direction, t.Forward(), 1e-5f));
}

TEST_F(CameraTest, OrthographicRaysRunParallelFromTheirPixel) {
    // Size 5 and aspect 2: the picture is 20 × 10 world units.
    Place({0, 0, -10}, {0, 0, 0});
    camera->orthographic = true;
    camera->orthographicSize = 5;
    camera->nearClipPlane = 1;
    const engine::Ray corner = camera->ViewportPointToRay({0, 0});
    // The lower left corner is at x -5 × 2 = -10 and y -5. The near plane lies 1 in front of the
    // camera, at z -10 + 1 = -9.
    EXPECT_TRUE(Near(corner.origin, {-10, -5, -9}));
    EXPECT_TRUE(Near(corner.direction, {0, 0, 1}));
    // Depth does not scale an orthographic picture: (5 + 10) / 20 and (2.5 + 5) / 10 are both
    // 0.75, and the depth runs from z -10 to 0.
    EXPECT_TRUE(Near(camera->WorldToViewportPoint({5, 2.5f, 0}), {0.75f, 0.75f, 10}));
}

TEST_F(CameraTest, FrustumPlanesFaceInwardsInTheUsualOrder) {
    // 90 degrees high, aspect 1, near 1, far 100, from the origin along +Z: the side planes
    // are x = ±z and y = ±z.
    camera->fieldOfView = 90;
    camera->SetAspect(1);
    camera->nearClipPlane = 1;
    camera->farClipPlane = 100;
    std::array<Plane, 6> planes;
    camera->CalculateFrustumPlanes(planes);
    // Scales a normal such as (1, 0, 1) to length 1.
    const float s = std::sqrt(0.5f);
    // A point is inside when dot(normal, point) + distance is not negative. The near plane gives z
    // - 1 >= 0 and the far plane 100 - z >= 0, while the side planes pass through the camera at
    // the origin, so their distance is 0.
    const std::array<Plane, 6> expected = {Plane({s, 0, s}, 0),  Plane({-s, 0, s}, 0),  Plane({0, s, s}, 0),
                                           Plane({0, -s, s}, 0), Plane({0, 0, 1}, -1), Plane({0, 0, -1}, 100)};
    const char* names[6] = {"left", "right", "bottom", "top", "near", "far"};
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_TRUE(Near(planes[i].normal, expected[i].normal, 1e-4f)) << names[i];
        EXPECT_NEAR(planes[i].distance, expected[i].distance, 1e-3f) << names[i];
    }
}

TEST_F(CameraTest, BoxesAgainstTheFrustum) {
    camera->fieldOfView = 90;
    camera->SetAspect(1);
    camera->nearClipPlane = 1;
    camera->farClipPlane = 100;
    std::array<Plane, 6> planes;
    camera->CalculateFrustumPlanes(planes);
    struct Case {
        const char* name;
        Vector3 center;
        float size;
        bool seen;
    };
    // At depth z the view spans -z..z on x and y.
    const Case cases[] = {
        {"inside", {0, 0, 10}, 2, true},
        {"left of the left plane", {-15, 0, 10}, 2, false},
        {"right of the right plane", {15, 0, 10}, 2, false},
        {"below the bottom plane", {0, -15, 10}, 2, false},
        {"above the top plane", {0, 15, 10}, 2, false},
        {"before the near plane", {0, 0, 0.5f}, 0.4f, false},
        {"behind the camera", {0, 0, -10}, 2, false},
        {"beyond the far plane", {0, 0, 150}, 2, false},
        {"across the left plane", {-10, 0, 10}, 2, true},
        {"across the near plane", {0, 0, 1}, 1, true},
        {"across the far plane", {0, 0, 100}, 4, true},
        {"around the whole frustum", {0, 0, 0}, 500, true},
    };
    for (const Case& c : cases) {
        // A box counts as seen when it is at least partly inside. The box of size 500 has all its
        // corners outside the frustum, so testing corners alone would miss it.
        EXPECT_EQ(Camera::TestPlanesAABB(planes, Bounds(c.center, Vector3(c.size))), c.seen) << c.name;
    }
    // The planes are in world space: turned to look along +X, the camera sees +X, not +Z.
    Place({0, 0, 0}, {0, 90, 0});
    // The array holds the planes as they were when calculated, so it has to be filled again after
    // the camera moves.
    camera->CalculateFrustumPlanes(planes);
    EXPECT_TRUE(Camera::TestPlanesAABB(planes, Bounds({10, 0, 0}, Vector3(2))));
    EXPECT_FALSE(Camera::TestPlanesAABB(planes, Bounds({0, 0, 10}, Vector3(2))));
}

TEST_F(CameraTest, OrthographicFrustumIsABox) {
    camera->orthographic = true;
    camera->orthographicSize = 5;  // aspect 2: x -10..10, y -5..5
    std::array<Plane, 6> planes;
    camera->CalculateFrustumPlanes(planes);
    EXPECT_TRUE(Camera::TestPlanesAABB(planes, Bounds({9.5f, 0, 10}, Vector3(0.5f))));
    // The box spans x 10.5 to 11.5, just past the right side at 10.
    EXPECT_FALSE(Camera::TestPlanesAABB(planes, Bounds({11, 0, 10}, Vector3(1))));
    EXPECT_FALSE(Camera::TestPlanesAABB(planes, Bounds({0, -6, 10}, Vector3(1))));
    // No clip planes are set in this test, so the box at depth 900 relies on the camera's default
    // far plane lying beyond it.
    EXPECT_TRUE(Camera::TestPlanesAABB(planes, Bounds({0, 0, 900}, Vector3(1))));
}

TEST_F(CameraTest, MainIsTheFirstEnabledCameraTaggedMainCamera) {
    EXPECT_EQ(Camera::Main(), nullptr);  // the fixture's camera is untagged
    engine::GameObject* g = world.CreateGameObject("Player Camera");
    g->SetTag("MainCamera");
    auto* tagged = g->AddComponent<Camera>();
    EXPECT_EQ(Camera::Main(), tagged);
    // The list holds both cameras, tagged or not; only the main camera depends on the tag.
    EXPECT_EQ(Camera::AllCameras().size(), 2u);
    // Disabling takes the camera out of the list as well, and the untagged one does not step in as
    // main.
    tagged->SetEnabled(false);
    EXPECT_EQ(Camera::Main(), nullptr);
    EXPECT_EQ(Camera::AllCameras().size(), 1u);
}

}  // namespace
