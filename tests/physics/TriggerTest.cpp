/*
 * Checks how often and when trigger enter and exit notifications arrive as bodies, a character
 * controller and plain colliders meet a trigger box. Tests build a small scene, hang Recorder
 * components on the objects of interest, run frames, then count log entries by kind and by the
 * other object's name. The counts add up over a test, so a second crossing expects 2, not 1. An
 * enter shows up after a frame has run, an exit caused by switching a side off arrives inside that
 * call, and one caused by destruction comes at the end of the frame. Two components that destroy
 * things during a notification keep their counts in statics, which outlive them.
 */
#include "tests/physics/PhysicsTestSupport.h"

#include "engine/physics/CharacterController.h"

using namespace engine;
using physicstest::Recorder;

namespace {

class TriggerTest : public physicstest::PhysicsFixture {
protected:
    // A static trigger box 4 m wide and 1 m high around the origin, with a recorder.
    Recorder& Zone(const Vector3& position = {0, 0, 0}, int layer = 0) {
        // Around the default position the box spans y from -0.5 to 0.5 and x and z from -2 to 2;
        // the distances in the tests are worked out from these faces.
        BoxCollider& zone = Box("Zone", position, {4, 1, 4}, layer);
        zone.SetIsTrigger(true);
        return *zone.GetGameObject().AddComponent<Recorder>();
    }
};

TEST_F(TriggerTest, ABodyFallingThroughATriggerEntersAndLeavesOnce) {
    Recorder& zone = Zone();
    Rigidbody& ball = *Sphere("Ball", {0, 3, 0}, 0.25f).GetGameObject().AddComponent<Rigidbody>();
    Recorder& ballLog = *ball.GetGameObject().AddComponent<Recorder>();
    RunFrames(60);
    // Two seconds of falling cover about 19.8 m, so the ball should be near y = -16.8, well inside
    // both bounds.
    ASSERT_GT(ball.GetTransform().Position().y, -30.0f);
    EXPECT_LT(ball.GetTransform().Position().y, -1.0f);  // well through the zone
    ASSERT_EQ(zone.Count("enter", "Ball"), 1);
    ASSERT_EQ(zone.Count("exit", "Ball"), 1);
    // The two asserts above stop the test if either entry is absent, so indexing 0 and 1 is valid
    // here.
    EXPECT_LT(zone.entries[0].frame, zone.entries[1].frame);
    EXPECT_EQ(zone.entries[0].what, "enter");
    EXPECT_EQ(ballLog.Count("enter", "Zone"), 1);
    EXPECT_EQ(ballLog.Count("exit", "Zone"), 1);
    // Falling from 3: the ball's bottom (at y - 0.25) reaches the zone's top at 0.5 after
    // sqrt(2 * 2.25 / 9.81) = 0.68 s, about frame 21.
    EXPECT_NEAR(zone.entries[0].frame, 21, 2);
    EXPECT_EQ(zone.Count("collision"), 0);  // a trigger never collides
}

TEST_F(TriggerTest, AKinematicMoverEntersAndLeavesOnce) {
    Recorder& zone = Zone();
    Rigidbody& mover = DynamicBox("Mover", {-5, 0, 0}, {0.5f, 0.5f, 0.5f});
    mover.SetIsKinematic(true);
    for (int i = 0; i < 50; ++i) {
        // Writing the transform teleports the mover 0.2 m a frame. Contact needs its centre within
        // 2 + 0.25 of the zone's: i = 14 (x = -2.2) is the first frame inside, i = 37 (x = 2.4)
        // the first one out.
        mover.GetTransform().SetPosition({-5.0f + 0.2f * static_cast<float>(i), 0, 0});
        RunFrames(1);
    }
    // Moved to x = 4.8: in from x = -2.25, out past 2.25.
    EXPECT_EQ(zone.Count("enter", "Mover"), 1);
    EXPECT_EQ(zone.Count("exit", "Mover"), 1);

    // Swept moves report the same.
    for (int i = 0; i < 50; ++i) {
        // Runs the same path backwards, from 5.0 to -4.8, so each total rises from 1 to 2.
        mover.MovePosition({5.0f - 0.2f * static_cast<float>(i), 0, 0});
        RunFrames(1);
    }
    EXPECT_EQ(zone.Count("enter", "Mover"), 2);
    EXPECT_EQ(zone.Count("exit", "Mover"), 2);
}

TEST_F(TriggerTest, TwoStaticCollidersNeverReportEachOther) {
    Recorder& zone = Zone();
    BoxCollider& wall = Box("Wall", {-5, 0, 0}, {0.5f, 0.5f, 0.5f});
    Recorder& wallLog = *wall.GetGameObject().AddComponent<Recorder>();
    for (int i = 0; i <= 25; ++i) {
        // The last position is x = 0, the middle of the zone, so the empty logs come from a real
        // overlap. Neither object has a Rigidbody.
        wall.GetTransform().SetPosition({-5.0f + 0.2f * static_cast<float>(i), 0, 0});
        RunFrames(1);
    }
    EXPECT_TRUE(zone.entries.empty());
    EXPECT_TRUE(wallLog.entries.empty());
}

TEST_F(TriggerTest, ACharacterControllerWalkingInIsReported) {
    Recorder& zone = Zone({0, 1, 0});
    Ground();
    GameObject& player = Make("Player", {-5, 1.1f, 0});
    auto* controller = player.AddComponent<CharacterController>();
    RunFrames(1);
    for (int i = 0; i < 40; ++i) {
        // Forty moves of 0.25 carry the player from x = -5 to 5, right across the zone; the small
        // downward part keeps it pressed to the ground.
        controller->Move({0.25f, -0.1f, 0});
        RunFrames(1);
    }
    EXPECT_EQ(zone.Count("enter", "Player"), 1);
    EXPECT_EQ(zone.Count("exit", "Player"), 1);
}

TEST_F(TriggerTest, SwitchingASideOffEndsTheContactAtOnce) {
    Recorder& zone = Zone();
    Rigidbody& ball = *Sphere("Ball", {0, 0, 0}, 0.25f).GetGameObject().AddComponent<Rigidbody>();
    // Without gravity the ball hovers inside the zone, so each exit below is caused by a switch
    // and not by movement.
    ball.SetUseGravity(false);
    RunFrames(2);
    ASSERT_EQ(zone.Count("enter", "Ball"), 1);

    ball.GetGameObject().SetActive(false);
    EXPECT_EQ(zone.Count("exit", "Ball"), 1);  // told during SetActive, not a frame later
    RunFrames(3);
    EXPECT_EQ(zone.Count("exit", "Ball"), 1);

    ball.GetGameObject().SetActive(true);
    // Unlike the exit, the new enter needs a frame to be found.
    RunFrames(1);
    EXPECT_EQ(zone.Count("enter", "Ball"), 2);

    // The collider alone switched off, then the trigger itself.
    ball.GetGameObject().GetComponent<Collider>()->SetEnabled(false);
    EXPECT_EQ(zone.Count("exit", "Ball"), 2);
    ball.GetGameObject().GetComponent<Collider>()->SetEnabled(true);
    RunFrames(1);
    EXPECT_EQ(zone.Count("enter", "Ball"), 3);
    // Only the collider goes off; the Recorder on the same object stays enabled and still hears
    // the exit.
    zone.GetGameObject().GetComponent<Collider>()->SetEnabled(false);
    EXPECT_EQ(zone.Count("exit", "Ball"), 3);
    zone.GetGameObject().GetComponent<Collider>()->SetEnabled(true);
    RunFrames(1);
    EXPECT_EQ(zone.Count("enter", "Ball"), 4);

    // Destroyed: the exit comes when it really goes, at the end of the frame.
    world->Destroy(ball.GetGameObject());
    EXPECT_EQ(zone.Count("exit", "Ball"), 3);
    RunFrames(1);
    EXPECT_EQ(zone.Count("exit", "Ball"), 4);
    EXPECT_EQ(PhysicsWorld::Of(*world).OpenTriggerContacts(), 0u);
}

TEST_F(TriggerTest, ABodysObjectHearsWhatItsChildCollidersTouch) {
    Recorder& zone = Zone();
    GameObject& root = Make("Cart", {-5, 0, 0});
    auto* body = root.AddComponent<Rigidbody>();
    body->SetIsKinematic(true);
    Recorder& rootLog = *root.AddComponent<Recorder>();
    GameObject& wheel = *world->CreateGameObject("Wheel", &root.GetTransform());
    wheel.AddComponent<SphereCollider>()->SetRadius(0.2f);
    Recorder& wheelLog = *wheel.AddComponent<Recorder>();
    // The cart also carries a trigger of its own, which finds a static post on its way.
    GameObject& sensor = *world->CreateGameObject("Sensor", &root.GetTransform());
    // Three metres up, the sensor's lower face is at 2.5, clear of the zone's top at 0.5, so the
    // sensor meets the post and the wheel meets the zone.
    sensor.GetTransform().SetLocalPosition({0, 3, 0});
    BoxCollider& sensorBox = *sensor.AddComponent<BoxCollider>();
    sensorBox.SetIsTrigger(true);
    Recorder& sensorLog = *sensor.AddComponent<Recorder>();
    Box("Post", {0, 3, 0}, {0.5f, 0.5f, 0.5f});
    RunFrames(1);
    EXPECT_EQ(sensorBox.AttachedRigidbody(), body);

    for (int i = 0; i < 50; ++i) {
        // The single kinematic body carries both children along. The wheel, radius 0.2, is in the
        // zone between x = -2.2 and 2.2.
        body->MovePosition({-5.0f + 0.2f * static_cast<float>(i + 1), 0, 0});
        RunFrames(1);
    }
    EXPECT_EQ(zone.Count("enter", "Wheel"), 1);
    EXPECT_EQ(wheelLog.Count("enter", "Zone"), 1);
    // The root has no collider of its own; it hears this through the wheel, and the post through
    // the sensor.
    EXPECT_EQ(rootLog.Count("enter", "Zone"), 1);
    EXPECT_EQ(rootLog.Count("exit", "Zone"), 1);
    EXPECT_EQ(sensorLog.Count("enter", "Post"), 1);
    EXPECT_EQ(sensorLog.Count("exit", "Post"), 1);
    EXPECT_EQ(rootLog.Count("enter", "Post"), 1);
    EXPECT_EQ(wheelLog.Count("enter", "Post"), 0);  // the sensor's business, not the wheel's
}

TEST_F(TriggerTest, DisabledComponentsHearNothing) {
    Recorder& on = Zone();
    Recorder& off = *on.GetGameObject().AddComponent<Recorder>();
    off.SetEnabled(false);
    Sphere("Ball", {0, 3, 0}, 0.25f).GetGameObject().AddComponent<Rigidbody>();
    RunFrames(60);
    EXPECT_EQ(on.Count("enter"), 1);
    EXPECT_TRUE(off.entries.empty());
}

// Destroys what touched it, another component of its own object and then itself.
class Destroyer : public Component {
    ENGINE_COMPONENT(Destroyer)
    void OnTriggerEnter(Collider& other) override {
        ++calls;
        World::Current().Destroy(other.GetGameObject());
        if (victim) World::Current().Destroy(*victim);
        // With itself destroyed too, the second ball's arrival in the same step no longer reaches
        // it, which keeps calls at 1.
        World::Current().Destroy(*this);
    }
    // Optional and not owned; it has to be set before the first notification.
    Component* victim = nullptr;
    static inline int calls = 0;
};

// Counts what it hears where the count outlives it.
class Tally : public Component {
    ENGINE_COMPONENT(Tally)
    void OnTriggerEnter(Collider&) override { ++heard; }
    void OnTriggerExit(Collider&) override { ++heard; }
    static inline int heard = 0;
};

TEST_F(TriggerTest, DestroyingThingsFromANotificationIsSafe) {
    // Statics keep their values between runs in one process, so they are cleared before anything
    // can be notified.
    Destroyer::calls = 0;
    Tally::heard = 0;
    Recorder& first = Zone();
    auto* destroyer = first.GetGameObject().AddComponent<Destroyer>();
    // The order of adding matters: recorder, destroyer, then tally, so the tally is gone before it
    // would be told.
    destroyer->victim = first.GetGameObject().AddComponent<Tally>();
    // Two balls arrive in the same step.
    for (float x : {-1.0f, 1.0f}) {
        // Equal heights and x = -1 and 1, both within the zone's half width of 2, make the two
        // balls arrive together.
        Sphere(x < 0 ? "Left" : "Right", {x, 2, 0}, 0.25f).GetGameObject().AddComponent<Rigidbody>();
    }
    RunFrames(60);
    EXPECT_EQ(Destroyer::calls, 1);
    EXPECT_EQ(first.Count("enter"), 2);  // it was before the destroyer: it heard both
    // Whichever ball was reported first is gone.
    EXPECT_EQ((world->Find("Left") == nullptr) + (world->Find("Right") == nullptr), 1);
    // The other fell on through and left again; the destroyed ball's exit came as it went.
    EXPECT_EQ(first.Count("exit"), 2);
    EXPECT_EQ(Tally::heard, 0);  // destroyed before its turn came
    EXPECT_EQ(PhysicsWorld::Of(*world).OpenTriggerContacts(), 0u);
}

TEST_F(TriggerTest, DestroyingTheTriggerItselfFromItsOwnNotificationIsSafe) {
    class SelfDestruct : public Component {
        ENGINE_COMPONENT(SelfDestruct)
        void OnTriggerEnter(Collider&) override { World::Current().Destroy(GetGameObject()); }
    };
    Recorder& zone = Zone();
    zone.GetGameObject().AddComponent<SelfDestruct>();
    // The log sits on the ball because the zone's own recorder goes away with the zone.
    Recorder& ballLog = *Sphere("Ball", {0, 2, 0}, 0.25f).GetGameObject().AddComponent<Recorder>();
    ballLog.GetGameObject().AddComponent<Rigidbody>();
    RunFrames(40);
    EXPECT_EQ(world->Find("Zone"), nullptr);
    EXPECT_EQ(ballLog.Count("enter", "Zone"), 1);
    EXPECT_EQ(ballLog.Count("exit", "Zone"), 1);
}

TEST_F(TriggerTest, IgnoredLayersDoNotTriggerAndALayerChangeEndsTheContact) {
    constexpr int Quiet = 12;
    Physics::IgnoreLayerCollision(Quiet, 0);
    Recorder& zone = Zone();
    Rigidbody& ghost = *Sphere("Ghost", {-1, 3, 0}, 0.25f, Quiet).GetGameObject().AddComponent<Rigidbody>();
    Rigidbody& ball = *Sphere("Ball", {1, 0, 0}, 0.25f).GetGameObject().AddComponent<Rigidbody>();
    ball.SetUseGravity(false);
    RunFrames(60);
    // Shows that the ghost really fell through the zone's height, so its zero count means
    // something.
    EXPECT_LT(ghost.GetTransform().Position().y, -1.0f);
    EXPECT_EQ(zone.Count("enter", "Ghost"), 0);
    ASSERT_EQ(zone.Count("enter", "Ball"), 1);

    ball.GetGameObject().SetLayer(Quiet);
    RunFrames(1);
    EXPECT_EQ(zone.Count("exit", "Ball"), 1);
}

TEST_F(TriggerTest, ASleepingBodyInsideATriggerStaysInside) {
    Recorder& zone = Zone({0, 0.5f, 0});
    Ground();
    Rigidbody& box = DynamicBox("Box", {0, 0.5f, 0}, {0.5f, 0.5f, 0.5f});
    // The box drops 0.25 m and rests at y = 0.25, within the zone's 0 to 1, then has time to fall
    // asleep.
    RunFrames(150);
    ASSERT_TRUE(box.IsSleeping());
    RunFrames(30);
    EXPECT_EQ(zone.Count("enter", "Box"), 1);
    EXPECT_EQ(zone.Count("exit", "Box"), 0);
}

}  // namespace
