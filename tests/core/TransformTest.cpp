/*
 * Checks transform arithmetic and hierarchy on small trees, against numbers worked out by hand. A
 * local point becomes a world point by taking the parent's scale, then its rotation, then its
 * position, level by level, and the inverse calls undo these steps in reverse. World values are
 * cached, so some tests read a child first and then move a parent to see that the change reaches
 * it. Parent changes, sibling order, path lookup and the change version are checked on the same
 * kind of trees.
 */
#include "tests/core/CoreTestSupport.h"

#include "engine/core/Math.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace engine;
using coretest::Near;
using coretest::SameRotation;

namespace {

class TransformTest : public coretest::WorldTest {
protected:
    // The reference holds as long as the world keeps the object, and no test here destroys one.
    Transform& Make(const std::string& name, Transform* parent = nullptr) {
        return world.CreateGameObject(name, parent)->GetTransform();
    }
    // Turns pointers into names, so that a failed order check prints readable text. There are two
    // overloads because Children lists transforms while RootObjects lists game objects.
    static std::vector<std::string> Names(const std::vector<Transform*>& list) {
        std::vector<std::string> out;
        for (const Transform* t : list) out.push_back(t->GetGameObject().GetName());
        return out;
    }
    static std::vector<std::string> Names(const std::vector<GameObject*>& list) {
        std::vector<std::string> out;
        for (const GameObject* g : list) out.push_back(g->GetName());
        return out;
    }
};

// One row holds a parent's pose, a child's local position and the world position that must follow.
// Angles are in degrees.
struct ParentCase {
    const char* name;
    Vector3 parentPosition;
    Vector3 parentEuler;
    Vector3 parentScale;
    Vector3 childLocal;
    Vector3 expectedWorld;
};

// Ry(90) maps (x, y, z) to (z, y, -x); Rx(90) maps (0,0,1) to (0,-1,0); Rz(90) maps (1,0,0) to (0,1,0).
const ParentCase parentCases[] = {
    {"translated", {1, 2, 3}, {0, 0, 0}, {1, 1, 1}, {1, 0, 0}, {2, 2, 3}},
    {"yawed right", {0, 0, 0}, {0, 90, 0}, {1, 1, 1}, {0, 0, 1}, {1, 0, 0}},
    {"pitched down", {0, 5, 0}, {90, 0, 0}, {1, 1, 1}, {0, 0, 1}, {0, 4, 0}},
    {"rolled", {0, 0, 0}, {0, 0, 90}, {1, 1, 1}, {1, 0, 0}, {0, 1, 0}},
    {"scaled", {0, 1, 0}, {0, 0, 0}, {2, 2, 2}, {1, 1, 1}, {2, 3, 2}},
    {"scaled unevenly", {0, 0, 0}, {0, 0, 0}, {1, 2, 3}, {1, 1, 1}, {1, 2, 3}},
    // (0,0,1) scaled to (0,0,2), yawed to (2,0,0), moved by (10,0,0).
    {"yawed, scaled, translated", {10, 0, 0}, {0, 90, 0}, {2, 2, 2}, {0, 0, 1}, {12, 0, 0}},
};

TEST_F(TransformTest, WorldAndLocalValuesAgreeUnderMovedRotatedAndScaledParents) {
    // Turned about all three axes, so that multiplying parent and child in the wrong order would
    // give another result under a rotated parent.
    const Quaternion childRotation = math::Euler(10, 20, 30);
    for (const ParentCase& c : parentCases) {
        // Names the row in failure messages, since all rows run through the same checks.
        SCOPED_TRACE(c.name);
        // Each row makes a new pair; the earlier pairs stay in the world as separate roots and
        // take no part.
        Transform& parent = Make("Parent");
        parent.SetLocalPosition(c.parentPosition);
        parent.SetLocalEulerAngles(c.parentEuler);
        parent.SetLocalScale(c.parentScale);
        Transform& child = Make("Child", &parent);
        child.SetLocalPosition(c.childLocal);
        child.SetLocalRotation(childRotation);

        EXPECT_TRUE(Near(child.Position(), c.expectedWorld));
        EXPECT_TRUE(Near(parent.TransformPoint(c.childLocal), c.expectedWorld));
        EXPECT_TRUE(Near(parent.InverseTransformPoint(c.expectedWorld), c.childLocal));
        // World rotation is the parent's times the child's, in that order, and the parent's scale
        // has no share in it.
        EXPECT_TRUE(SameRotation(child.Rotation(), math::Euler(c.parentEuler) * childRotation));

        // Setting world values lands on local values that read back the same.
        const Vector3 target = c.expectedWorld + Vector3(1, -2, 3);
        child.SetPosition(target);
        EXPECT_TRUE(Near(child.Position(), target));
        // The stored local value has to be the target taken back through the parent's pose, which
        // ties the setter to InverseTransformPoint.
        EXPECT_TRUE(Near(child.LocalPosition(), parent.InverseTransformPoint(target)));
        const Quaternion wanted = math::Euler(0, 45, 0);
        child.SetRotation(wanted);
        EXPECT_TRUE(SameRotation(child.Rotation(), wanted));
        child.SetPositionAndRotation(c.expectedWorld, childRotation);
        EXPECT_TRUE(Near(child.Position(), c.expectedWorld));
        EXPECT_TRUE(SameRotation(child.Rotation(), childRotation));
    }
}

TEST_F(TransformTest, GrandchildFollowsEveryLevel) {
    Transform& grand = Make("Grand");
    grand.SetLocalEulerAngles({0, 90, 0});
    grand.SetLocalScale({2, 2, 2});
    Transform& parent = Make("Parent", &grand);
    parent.SetLocalPosition({1, 0, 0});
    Transform& child = Make("Child", &parent);
    child.SetLocalPosition({0, 0, 1});
    // Parent: (1,0,0) scaled (2,0,0), yawed (0,0,-2). Child: (1,0,1) in Grand's space, scaled
    // (2,0,2), yawed (2,0,-2).
    EXPECT_TRUE(Near(parent.Position(), {0, 0, -2}));
    EXPECT_TRUE(Near(child.Position(), {2, 0, -2}));
    EXPECT_TRUE(Near(child.LossyScale(), {2, 2, 2}));

    // Moving the top moves the cached world values below it.
    grand.SetLocalPosition({0, 10, 0});
    EXPECT_TRUE(Near(child.Position(), {2, 10, -2}));
}

TEST_F(TransformTest, LossyScaleMultipliesDownTheHierarchy) {
    Transform& parent = Make("Parent");
    parent.SetLocalScale({2, 2, 2});
    parent.SetLocalEulerAngles({0, 30, 0});
    Transform& child = Make("Child", &parent);
    // Axis by axis this gives 2 * 3 = 6, 2 * 1 = 2 and 2 * 0.5 = 1. The parent's scale is the same
    // on all axes, so its yaw does not disturb the product.
    child.SetLocalScale({3, 1, 0.5f});
    EXPECT_TRUE(Near(child.LossyScale(), {6, 2, 1}));
}

TEST_F(TransformTest, SetParentKeepsTheWorldPoseOrTheLocalOne) {
    Transform& parent = Make("Parent");
    parent.SetLocalPosition({1, 0, 0});
    parent.SetLocalEulerAngles({0, 90, 0});
    parent.SetLocalScale({2, 2, 2});

    Transform& kept = Make("Kept");
    kept.SetLocalPosition({5, 0, 0});
    kept.SetLocalEulerAngles({0, 45, 0});
    // Keeping the world pose means rewriting the local one: under a parent scaled by 2, the local
    // scale has to become 0.5 for the product to stay 1.
    ASSERT_TRUE(kept.SetParent(&parent, WorldPositionStays::Yes));
    // (5,0,0) less (1,0,0) is (4,0,0); yawed back by -90 (0,0,4); halved (0,0,2).
    EXPECT_TRUE(Near(kept.Position(), {5, 0, 0}));
    EXPECT_TRUE(Near(kept.LocalPosition(), {0, 0, 2}));
    EXPECT_TRUE(Near(kept.LocalScale(), {0.5f, 0.5f, 0.5f}));
    EXPECT_TRUE(Near(kept.LossyScale(), {1, 1, 1}));
    EXPECT_TRUE(SameRotation(kept.Rotation(), math::Euler(0, 45, 0)));
    // The difference of -45 reads back as 315. The wider tolerance allows for the trip through a
    // quaternion.
    EXPECT_TRUE(Near(kept.LocalEulerAngles(), {0, 315, 0}, 1e-3f));  // 45 - 90

    Transform& moved = Make("Moved");
    moved.SetLocalPosition({5, 0, 0});
    ASSERT_TRUE(moved.SetParent(&parent, WorldPositionStays::No));
    // Local (5,0,0) scaled (10,0,0), yawed (0,0,-10), moved (1,0,-10).
    EXPECT_TRUE(Near(moved.LocalPosition(), {5, 0, 0}));
    EXPECT_TRUE(Near(moved.Position(), {1, 0, -10}));

    // Back to a root with the world pose kept.
    ASSERT_TRUE(moved.SetParent(nullptr));
    EXPECT_EQ(moved.GetParent(), nullptr);
    EXPECT_TRUE(Near(moved.Position(), {1, 0, -10}));
    EXPECT_TRUE(Near(moved.LossyScale(), {2, 2, 2}));
}

TEST_F(TransformTest, SetParentRefusesLoopsAndMixingTemplatesWithLiveObjects) {
    Transform& top = Make("Top");
    Transform& middle = Make("Middle", &top);
    Transform& bottom = Make("Bottom", &middle);
    // A refusal returns false and must leave the tree as it was. A transform placed under itself
    // or under its own descendant would make a walk up the parents endless.
    EXPECT_FALSE(top.SetParent(&top));
    EXPECT_FALSE(top.SetParent(&bottom));
    EXPECT_EQ(top.GetParent(), nullptr);
    EXPECT_EQ(middle.GetParent(), &top);

    Transform& stencil = world.CreateGameObjectInScene("Stencil", World::TemplateScene)->GetTransform();
    // Refused in both directions: a live object does not go under a template, nor a template under
    // a live object.
    EXPECT_FALSE(bottom.SetParent(&stencil));
    EXPECT_FALSE(stencil.SetParent(&top));
    EXPECT_EQ(bottom.GetParent(), &middle);
}

TEST_F(TransformTest, SiblingIndexMovesChildrenAndRoots) {
    Transform& parent = Make("Parent");
    Transform& a = Make("A", &parent);
    Transform& b = Make("B", &parent);
    Transform& c = Make("C", &parent);
    using Order = std::vector<std::string>;

    c.SetAsFirstSibling();
    EXPECT_EQ(Names(parent.Children()), (Order{"C", "A", "B"}));
    // The index is the place after the move: A leaves C, A, B and goes in again behind B, at 2.
    a.SetSiblingIndex(2);
    EXPECT_EQ(Names(parent.Children()), (Order{"C", "B", "A"}));
    b.SetSiblingIndex(-5);  // clamped to the front
    EXPECT_EQ(Names(parent.Children()), (Order{"B", "C", "A"}));
    c.SetAsLastSibling();
    EXPECT_EQ(Names(parent.Children()), (Order{"B", "A", "C"}));
    c.SetSiblingIndex(99);  // clamped to the back
    EXPECT_EQ(Names(parent.Children()), (Order{"B", "A", "C"}));
    EXPECT_EQ(a.GetSiblingIndex(), 1);

    Transform& d = Make("D");
    // D starts as a root, so it is SetParent that gives it the last place, behind B, A and C.
    ASSERT_TRUE(d.SetParent(&parent));
    EXPECT_EQ(d.GetSiblingIndex(), 3) << "a new child goes last";

    // Roots of a scene are siblings too.
    Transform& r1 = Make("R1");
    Make("R2");
    Transform& r3 = Make("R3");
    const SceneId scene = world.ActiveScene();
    // Parent's children, D among them by now, are not roots and so are not listed.
    EXPECT_EQ(Names(world.RootObjects(scene)), (Order{"Parent", "R1", "R2", "R3"}));
    r3.SetAsFirstSibling();
    EXPECT_EQ(Names(world.RootObjects(scene)), (Order{"R3", "Parent", "R1", "R2"}));
    EXPECT_EQ(r1.GetSiblingIndex(), 2);
    ASSERT_TRUE(a.SetParent(nullptr));
    // A is older than the R objects, yet it joins the roots at the end: a transform that changes
    // parent goes last, whatever its age.
    EXPECT_EQ(Names(world.RootObjects(scene)), (Order{"R3", "Parent", "R1", "R2", "A"}));
    EXPECT_EQ(Names(parent.Children()), (Order{"B", "C", "D"}));
}

TEST_F(TransformTest, PointsDirectionsAndVectorsMapBothWays) {
    Transform& t = Make("T");
    t.SetLocalPosition({1, 2, 3});
    t.SetLocalEulerAngles({0, 90, 0});
    t.SetLocalScale({2, 2, 2});
    // Point (1,0,0): scaled (2,0,0), yawed (0,0,-2), moved (1,2,1).
    EXPECT_TRUE(Near(t.TransformPoint({1, 0, 0}), {1, 2, 1}));
    EXPECT_TRUE(Near(t.InverseTransformPoint({1, 2, 1}), {1, 0, 0}));
    // A direction takes only the rotation, so its length stays 1. The vector further down takes
    // rotation and scale, so its length becomes 2. Neither is moved by the position (1,2,3).
    EXPECT_TRUE(Near(t.TransformDirection({1, 0, 0}), {0, 0, -1}));
    EXPECT_TRUE(Near(t.InverseTransformDirection({0, 0, -1}), {1, 0, 0}));
    EXPECT_TRUE(Near(t.TransformVector({1, 0, 0}), {0, 0, -2}));
    EXPECT_TRUE(Near(t.InverseTransformVector({0, 0, -2}), {1, 0, 0}));
    // A yaw of 90 turns local +Z to world +X and local +X to world -Z, and leaves the up axis
    // alone. The scale of 2 must not lengthen these axes.
    EXPECT_TRUE(Near(t.Forward(), {1, 0, 0}));
    EXPECT_TRUE(Near(t.Right(), {0, 0, -1}));
    EXPECT_TRUE(Near(t.Up(), {0, 1, 0}));
}

TEST_F(TransformTest, RotateAndTranslateInOwnOrWorldSpace) {
    Transform& self = Make("Self");
    self.SetLocalEulerAngles({0, 90, 0});  // facing +X
    self.Rotate({90, 0, 0}, Space::Self);  // pitch about its own right axis: faces down
    EXPECT_TRUE(Near(self.Forward(), {0, -1, 0}));

    Transform& global = Make("Global");
    global.SetLocalEulerAngles({0, 90, 0});
    global.Rotate({90, 0, 0}, Space::World);  // about world X: still faces +X, its up tips to +Z
    EXPECT_TRUE(Near(global.Forward(), {1, 0, 0}));
    EXPECT_TRUE(Near(global.Up(), {0, 0, 1}));

    Transform& walker = Make("Walker");
    walker.SetLocalEulerAngles({0, 90, 0});
    // The walker faces +X, so a step along its own +Z moves it along world X. The second step is
    // in world space and ignores the facing.
    walker.Translate({0, 0, 1}, Space::Self);
    EXPECT_TRUE(Near(walker.Position(), {1, 0, 0}));
    walker.Translate({0, 0, 1}, Space::World);
    EXPECT_TRUE(Near(walker.Position(), {1, 0, 1}));
}

TEST_F(TransformTest, LookAtTurnsForwardTowardsThePoint) {
    Transform& t = Make("Eye");
    t.SetLocalPosition({1, 0, 0});
    // From (1,0,0) to (1,0,-5) is (0,0,-5), which gives the forward (0,0,-1). The distance has no
    // effect.
    t.LookAt({1, 0, -5});
    EXPECT_TRUE(Near(t.Forward(), {0, 0, -1}));
    EXPECT_TRUE(Near(t.Up(), {0, 1, 0}));
    t.LookAt({4, 0, 0});
    EXPECT_TRUE(Near(t.Forward(), {1, 0, 0}));
    t.LookAt({1, 5, 0});  // straight up: forward and up are parallel
    // Only Forward is checked, because with the view along the up axis the roll is not settled by
    // it.
    EXPECT_TRUE(Near(t.Forward(), {0, 1, 0}));
    const Quaternion before = t.Rotation();
    t.LookAt(t.Position());  // nowhere to look: unchanged
    EXPECT_TRUE(SameRotation(t.Rotation(), before));
}

TEST_F(TransformTest, LocalEulerAnglesReadBackInZeroTo360) {
    Transform& t = Make("T");
    // -10 reads back as 350 and 370 as 10, and SignedAngle below turns the 350 into -10 again.
    // Code that compares angles has to expect the wrapped form.
    t.SetLocalEulerAngles({-10, 370, 0});
    EXPECT_TRUE(Near(t.LocalEulerAngles(), {350, 10, 0}, 1e-3f));
    EXPECT_NEAR(math::SignedAngle(t.LocalEulerAngles().x), -10.0f, 1e-3f);
}

TEST_F(TransformTest, FindWalksANamePathAndRootAndIsChildOfFollowParents) {
    Transform& robot = Make("Robot");
    Transform& body = Make("Body", &robot);
    Transform& point = Make("CollectPoint", &body);
    // Each part between slashes is looked up among the children of the transform reached so far,
    // and a part without a match gives null.
    EXPECT_EQ(robot.Find("Body/CollectPoint"), &point);
    EXPECT_EQ(robot.Find("Body"), &body);
    EXPECT_EQ(robot.Find("Body/Missing"), nullptr);
    EXPECT_EQ(robot.Find("CollectPoint"), nullptr) << "only direct children at each step";
    EXPECT_EQ(&point.Root(), &robot);
    EXPECT_TRUE(point.IsChildOf(robot));
    // A transform counts as a child of itself, so a caller that wants true descendants only has to
    // rule out this case.
    EXPECT_TRUE(point.IsChildOf(point));
    EXPECT_FALSE(robot.IsChildOf(point));
}

TEST_F(TransformTest, ChangeVersionGrowsWhenAParentMoves) {
    Transform& parent = Make("Parent");
    Transform& child = Make("Child", &parent);
    (void)child.Position();  // seen by a mirroring system
    // Versions are compared only for being the same or not: a reader keeps the last one it saw and
    // refreshes when it differs.
    const std::uint64_t childSeen = child.ChangeVersion();
    const std::uint64_t parentSeen = parent.ChangeVersion();
    // Writing the value already held must leave the version alone, or readers would redo their
    // work for nothing.
    parent.SetLocalPosition(parent.LocalPosition());  // no change at all
    EXPECT_EQ(parent.ChangeVersion(), parentSeen);
    parent.SetLocalPosition({0, 1, 0});
    // The child was not written to; its version changes because its world position depends on the
    // parent.
    EXPECT_NE(child.ChangeVersion(), childSeen);
    EXPECT_NE(parent.ChangeVersion(), parentSeen);
}

}  // namespace
