/*
 * Checks how World::Instantiate turns a template hierarchy into a live copy. SetUp builds the
 * template in the template scene and two ordinary objects beside it; each test adjusts the
 * template, instantiates it and inspects the copy. Field values travel through VisitFields,
 * references into the hierarchy are redirected to the copied objects, and HookRecorder entries
 * show which hooks ran and in what order. Other tests cover where the copy lands, under which
 * parent, and whether it wakes up at all.
 */
#include "tests/core/CoreTestSupport.h"

#include "engine/core/EnumInfo.h"
#include "engine/core/FieldVisitor.h"
#include "engine/core/OrderedMap.h"
#include "engine/core/World.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace engine;
using coretest::CallLog;
using coretest::HookRecorder;

namespace instancing {

ENGINE_ENUM(LeafKind, Oak, Maple, Birch)

struct Pile {
    std::string name;
    std::int32_t leaves = 0;
    // A reference held inside a record inside a list, so redirecting has to reach below the
    // component's top-level fields.
    Ref<GameObject> marker;
    void VisitFields(FieldVisitor& v) {
        Visit(v, "name", name);
        Visit(v, "leaves", leaves);
        Visit(v, "marker", marker);
    }
};

// Carries one described field of every kind a template copy must handle.
class YardSettings : public Component {
    ENGINE_COMPONENT(YardSettings)

    std::int32_t count = 0;
    std::int64_t bigCount = 0;
    float speed = 0;
    double exact = 0;
    bool windy = false;
    std::string title;
    Vector3 offset{0, 0, 0};
    Quaternion tilt{1, 0, 0, 0};
    Color tint;
    LeafKind kind = LeafKind::Oak;
    LeafKind otherKind = LeafKind::Oak;
    std::vector<Pile> piles;
    std::vector<std::int32_t> scores;
    OrderedMap<std::string, std::int32_t> prices;
    OrderedMap<LeafKind, float> weights;
    std::optional<std::int32_t> bonus;
    // Starts filled, so a copy ends up empty only if the emptiness itself is carried over from the
    // template.
    std::optional<std::string> motto = "keep";
    Ref<GameObject> inside;     // a child of the copied hierarchy
    Ref<GameObject> outside;    // something the copy leaves alone
    Ref<GameObject> self;       // the copied root
    Ref<Transform> insideTransform;
    Ref<HookRecorder> insideComponent;
    std::vector<Ref<GameObject>> many;
    int notDescribed = 0;  // left out of VisitFields: the copy keeps its default

    // This is what decides which fields a copy receives. A new field needs a line here, and a
    // value and a check in CopiesEveryDescribedField, or its loss would go unnoticed.
    void VisitFields(FieldVisitor& v) override {
        Visit(v, "count", count);
        Visit(v, "bigCount", bigCount);
        Visit(v, "speed", speed);
        Visit(v, "exact", exact);
        Visit(v, "windy", windy);
        Visit(v, "title", title);
        Visit(v, "offset", offset);
        Visit(v, "tilt", tilt);
        Visit(v, "tint", tint);
        Visit(v, "kind", kind);
        Visit(v, "otherKind", otherKind);
        Visit(v, "piles", piles);
        Visit(v, "scores", scores);
        Visit(v, "prices", prices);
        Visit(v, "weights", weights);
        Visit(v, "bonus", bonus);
        Visit(v, "motto", motto);
        Visit(v, "inside", inside);
        Visit(v, "outside", outside);
        Visit(v, "self", self);
        Visit(v, "insideTransform", insideTransform);
        Visit(v, "insideComponent", insideComponent);
        Visit(v, "many", many);
    }
};

class InstantiateTest : public coretest::WorldTest {
protected:
    // Template: "Yard" (YardSettings, HookRecorder) with children "Shed" (HookRecorder) and an
    // inactive "Cellar" (HookRecorder).
    void SetUp() override {
        // Only the root names the template scene; Shed and Cellar belong to the template by being
        // created under it.
        yard = world.CreateGameObjectInScene("Yard", World::TemplateScene);
        shed = world.CreateGameObject("Shed", &yard->GetTransform());
        cellar = world.CreateGameObject("Cellar", &yard->GetTransform());
        // Switched off on its own flag, not through a parent, so activating something above it
        // must not wake it.
        cellar->SetActive(false);
        settings = yard->AddComponent<YardSettings>();
        yard->AddComponent<HookRecorder>();
        shedRecorder = shed->AddComponent<HookRecorder>();
        cellar->AddComponent<HookRecorder>();
        // Fence and Town lie outside the template: Fence is the target of references that must not
        // be redirected, Town the usual parent for copies.
        fence = world.CreateGameObject("Fence");
        parent = world.CreateGameObject("Town");
        // Away from the origin, so that local and world positions of a copy differ and cannot be
        // confused.
        parent->GetTransform().SetLocalPosition({10, 0, 0});
        // Tests compare the whole list, so it has to start empty whatever the setup recorded.
        calls.clear();
    }

    // Plain pointers to objects the fixture's world owns. The world is new for each test, and
    // SetUp fills them again.
    GameObject* yard = nullptr;
    GameObject* shed = nullptr;
    GameObject* cellar = nullptr;
    GameObject* fence = nullptr;
    GameObject* parent = nullptr;
    YardSettings* settings = nullptr;
    HookRecorder* shedRecorder = nullptr;
};

TEST_F(InstantiateTest, CopiesEveryDescribedField) {
    // Each value set below differs from the field's default, so a field that was skipped fails its
    // check.
    settings->count = 7;
    // 2 to the power 40 does not fit in 32 bits, so a copy that narrowed the value would lose it.
    settings->bigCount = 1LL << 40;
    settings->speed = 2.5f;
    // 0.1 has no exact binary form, so a detour through float would change the double and fail the
    // exact comparison.
    settings->exact = 0.1;
    settings->windy = true;
    settings->title = "Back yard";
    settings->offset = {1, 2, 3};
    settings->tilt = math::Euler(0, 45, 0);
    settings->tint = Color(0.5f, 0.25f, 0.125f, 1);
    settings->kind = LeafKind::Birch;
    settings->otherKind = LeafKind::Maple;
    settings->piles = {{"north", 12, Ref<GameObject>(shed)}, {"south", 3, Ref<GameObject>(fence)}};
    settings->scores = {4, 5, 6};
    settings->prices.Set("bag", 3);
    settings->prices.Set("rake", 12);
    // Maple goes in before Oak, the reverse of their order in the enum, so insertion order and
    // enum order can be told apart.
    settings->weights.Set(LeafKind::Maple, 0.5f);
    settings->weights.Set(LeafKind::Oak, 0.25f);
    settings->bonus = 9;
    settings->motto.reset();
    settings->notDescribed = 99;

    GameObject* copy = world.Instantiate(*yard, &parent->GetTransform());
    ASSERT_NE(copy, nullptr);
    const YardSettings* c = copy->GetComponent<YardSettings>();
    ASSERT_NE(c, nullptr);
    // Several checks below compare against settings itself and would prove nothing if both
    // pointers led to the same component.
    ASSERT_NE(c, settings);
    EXPECT_EQ(c->count, 7);
    EXPECT_EQ(c->bigCount, 1LL << 40);
    EXPECT_EQ(c->speed, 2.5f);
    EXPECT_EQ(c->exact, 0.1);
    EXPECT_TRUE(c->windy);
    EXPECT_EQ(c->title, "Back yard");
    EXPECT_EQ(c->offset, Vector3(1, 2, 3));
    EXPECT_EQ(c->tilt, settings->tilt);
    EXPECT_EQ(c->tint, Color(0.5f, 0.25f, 0.125f, 1));
    EXPECT_EQ(c->kind, LeafKind::Birch);
    EXPECT_EQ(c->otherKind, LeafKind::Maple);
    ASSERT_EQ(c->piles.size(), 2u);
    EXPECT_EQ(c->piles[0].name, "north");
    EXPECT_EQ(c->piles[0].leaves, 12);
    EXPECT_EQ(c->piles[1].name, "south");
    EXPECT_EQ(c->scores, (std::vector<std::int32_t>{4, 5, 6}));
    EXPECT_EQ(c->prices, settings->prices);
    EXPECT_EQ(c->weights, settings->weights) << "enum keys, in their order";
    EXPECT_EQ(c->bonus, std::optional<std::int32_t>(9));
    EXPECT_FALSE(c->motto.has_value()) << "an empty optional is copied as empty";
    EXPECT_EQ(c->notDescribed, 0);
}

TEST_F(InstantiateTest, ReferencesIntoTheCopiedHierarchyPointAtTheCopies) {
    // Shed, the root, a transform and a component lie within the copied hierarchy and must lead to
    // their counterparts; Fence lies outside and must stay as it is.
    settings->inside = shed;
    settings->outside = fence;
    settings->self = yard;
    settings->insideTransform = &shed->GetTransform();
    settings->insideComponent = shedRecorder;
    // One target inside and one outside in the same list: each element is decided separately.
    settings->many = {Ref<GameObject>(cellar), Ref<GameObject>(fence)};
    settings->piles = {{"north", 1, Ref<GameObject>(shed)}};

    GameObject* copy = world.Instantiate(*yard, &parent->GetTransform());
    ASSERT_NE(copy, nullptr);
    // Children keep their names in the copy, so they can be looked up by name, the inactive Cellar
    // included.
    Transform* shedCopy = copy->GetTransform().Find("Shed");
    Transform* cellarCopy = copy->GetTransform().Find("Cellar");
    ASSERT_NE(shedCopy, nullptr);
    ASSERT_NE(cellarCopy, nullptr);
    const YardSettings* c = copy->GetComponent<YardSettings>();
    EXPECT_EQ(c->inside.Get(), &shedCopy->GetGameObject());
    EXPECT_EQ(c->outside.Get(), fence);
    EXPECT_EQ(c->self.Get(), copy);
    EXPECT_EQ(c->insideTransform.Get(), shedCopy);
    EXPECT_EQ(c->insideComponent.Get(), shedCopy->GetGameObject().GetComponent<HookRecorder>());
    ASSERT_EQ(c->many.size(), 2u);
    EXPECT_EQ(c->many[0].Get(), &cellarCopy->GetGameObject());
    EXPECT_EQ(c->many[1].Get(), fence);
    EXPECT_EQ(c->piles[0].marker.Get(), &shedCopy->GetGameObject()) << "references nested in records too";
    // The template keeps its own references.
    EXPECT_EQ(settings->inside.Get(), shed);
}

TEST_F(InstantiateTest, CopyKeepsTheTemplateHierarchyAndItsInactiveChildStaysInactive) {
    shed->GetTransform().SetLocalPosition({0, 2, 0});
    GameObject* copy = world.Instantiate(*yard, &parent->GetTransform());
    // Only the copied root gets the "(Clone)" suffix. The lifecycle tests rely on it to tell the
    // copy's entries from the template's.
    EXPECT_EQ(copy->GetName(), "Yard(Clone)");
    EXPECT_EQ(copy->Parent(), parent);
    EXPECT_FALSE(copy->IsTemplate());
    ASSERT_EQ(copy->GetTransform().ChildCount(), 2u);
    GameObject& shedCopy = copy->GetTransform().GetChild(0)->GetGameObject();
    GameObject& cellarCopy = copy->GetTransform().GetChild(1)->GetGameObject();
    EXPECT_EQ(shedCopy.GetName(), "Shed");
    EXPECT_EQ(cellarCopy.GetName(), "Cellar");
    EXPECT_EQ(shedCopy.GetTransform().Position(), Vector3(10, 2, 0));  // under Town at x = 10
    EXPECT_TRUE(shedCopy.IsActiveInHierarchy());
    // Inactive by its own flag, while its parents are active; its recorder is therefore not active
    // either.
    EXPECT_FALSE(cellarCopy.IsActiveSelf());
    EXPECT_FALSE(cellarCopy.GetComponent<HookRecorder>()->IsActiveAndEnabled());
}

TEST_F(InstantiateTest, CopyRunsItsLifecycleAndTheTemplateNeverDoes) {
    GameObject* copy = world.Instantiate(*yard, &parent->GetTransform());
    // All created first; the inactive Cellar is created but not enabled.
    EXPECT_EQ(calls, (CallLog{"Yard(Clone).OnCreate", "Shed.OnCreate", "Cellar.OnCreate", "Yard(Clone).OnEnable",
                              "Shed.OnEnable"}));
    calls.clear();
    // Two frames give one OnStart but two OnUpdate calls. Shed is named alike in template and
    // copy, so a count of 1 also shows that the template's Shed did not start.
    RunFrames(2);
    EXPECT_EQ(CountOf("Yard(Clone).OnStart"), 1u);
    EXPECT_EQ(CountOf("Shed.OnStart"), 1u);
    EXPECT_EQ(CountOf("Shed.OnUpdate"), 2u);
    EXPECT_EQ(CountOf("Cellar.OnStart"), 0u);
    EXPECT_EQ(CountOf("Yard.OnStart"), 0u);

    // Changing or destroying the template itself stays silent.
    calls.clear();
    // On a live object these steps would record disable, enable and destroy hooks. Only the copy's
    // single frame may appear, with both OnUpdate calls ahead of the first OnLateUpdate.
    yard->SetActive(false);
    yard->SetActive(true);
    shedRecorder->SetEnabled(false);
    world.Destroy(*yard);
    RunFrames(1);
    EXPECT_EQ(calls, (CallLog{"Yard(Clone).OnUpdate", "Shed.OnUpdate", "Yard(Clone).OnLateUpdate",
                              "Shed.OnLateUpdate"}));
    EXPECT_TRUE(Ref<GameObject>(copy)) << "the copy does not depend on its template";
}

TEST_F(InstantiateTest, DisabledComponentIsCopiedDisabled) {
    shedRecorder->SetEnabled(false);
    GameObject* copy = world.Instantiate(*yard, &parent->GetTransform());
    HookRecorder* shedCopy = copy->GetTransform().Find("Shed")->GetGameObject().GetComponent<HookRecorder>();
    EXPECT_FALSE(shedCopy->IsEnabled());
    EXPECT_FALSE(shedCopy->IsActiveAndEnabled());
    // Being disabled holds back OnEnable but not OnCreate.
    EXPECT_EQ(CountOf("Shed.OnCreate"), 1u);
    EXPECT_EQ(CountOf("Shed.OnEnable"), 0u);
}

TEST_F(InstantiateTest, InstancingAComponentReturnsItsCounterpartOnTheCopy) {
    settings->count = 3;
    // Given a component, Instantiate copies the whole object that carries it and returns the
    // matching component; the owner's name confirms that.
    YardSettings* c = world.Instantiate(*settings, &parent->GetTransform());
    ASSERT_NE(c, nullptr);
    EXPECT_NE(c, settings);
    EXPECT_EQ(c->count, 3);
    EXPECT_EQ(c->GetGameObject().GetName(), "Yard(Clone)");
}

TEST_F(InstantiateTest, CopyUnderATemplateParentStaysATemplate) {
    // The parent decides: under a template the copy is a template too, and not even OnCreate is
    // recorded, neither on copying nor in the frame that follows.
    GameObject* copy = world.Instantiate(*shed, &yard->GetTransform());
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->IsTemplate());
    RunFrames(1);
    EXPECT_TRUE(calls.empty());
}

TEST_F(InstantiateTest, WorldPositionStaysOrNot) {
    GameObject* rake = world.CreateGameObject("Rake");
    rake->GetTransform().SetLocalPosition({5, 0, 0});
    // Kept local pose: local (5,0,0) under Town at (10,0,0) lands at (15,0,0).
    GameObject* local = world.Instantiate(*rake, &parent->GetTransform(), WorldPositionStays::No);
    EXPECT_EQ(local->GetTransform().Position(), Vector3(15, 0, 0));
    // Kept world pose: still at (5,0,0), so local (-5,0,0).
    GameObject* kept = world.Instantiate(*rake, &parent->GetTransform(), WorldPositionStays::Yes);
    EXPECT_EQ(kept->GetTransform().Position(), Vector3(5, 0, 0));
    EXPECT_EQ(kept->GetTransform().LocalPosition(), Vector3(-5, 0, 0));
    // No parent: a root of the active scene.
    GameObject* root = world.Instantiate(*rake);
    // Without a parent the local pose is also the world pose, so Rake's (5,0,0) is kept unchanged.
    EXPECT_EQ(root->Parent(), nullptr);
    EXPECT_EQ(root->GetScene(), world.ActiveScene());
    EXPECT_EQ(root->GetTransform().Position(), Vector3(5, 0, 0));
}

TEST_F(InstantiateTest, WorldPoseKeptUnderARotatedParent) {
    parent->GetTransform().SetLocalEulerAngles({0, 90, 0});
    GameObject* rake = world.CreateGameObject("Rake");
    rake->GetTransform().SetLocalPosition({5, 0, 1});
    // Town sits at (10,0,0) facing +X: (5,0,1) is 5 back along its forward and 1 to its left.
    GameObject* kept = world.Instantiate(*rake, &parent->GetTransform(), WorldPositionStays::Yes);
    EXPECT_TRUE(coretest::Near(kept->GetTransform().Position(), {5, 0, 1}));
    // The offset from Town is (-5,0,1). Turned by 90 degrees, Town's forward is +X and its right
    // is -Z, which gives local z = -5 and local x = -1. Turning brings rounding, hence the
    // tolerance.
    EXPECT_TRUE(coretest::Near(kept->GetTransform().LocalPosition(), {-1, 0, -5}));
    // Rake was never turned, so its world rotation stays the identity although its new parent is
    // rotated.
    EXPECT_TRUE(coretest::SameRotation(kept->GetTransform().Rotation(), Quaternion{1, 0, 0, 0}));
}

TEST_F(InstantiateTest, CopyUnderAnInactiveParentIsCreatedAndEnabledOnlyWithIt) {
    parent->SetActive(false);
    GameObject* copy = world.Instantiate(*yard, &parent->GetTransform());
    // Creation does not wait for the parent: all three recorders get OnCreate at once, and only
    // enabling is put off.
    EXPECT_EQ(calls, (CallLog{"Yard(Clone).OnCreate", "Shed.OnCreate", "Cellar.OnCreate"}));
    EXPECT_FALSE(copy->IsActiveInHierarchy());
    calls.clear();
    parent->SetActive(true);
    // Cellar is missing here because its own flag is still off.
    EXPECT_EQ(calls, (CallLog{"Yard(Clone).OnEnable", "Shed.OnEnable"}));
}

TEST_F(InstantiateTest, ObjectOnItsWayOutCannotBeInstanced) {
    // No frame runs between the two calls: the refusal must take effect as soon as Destroy has
    // been requested, and a null result is how Instantiate reports it.
    world.Destroy(*fence);
    EXPECT_EQ(world.Instantiate(*fence), nullptr);
}

}  // namespace instancing
