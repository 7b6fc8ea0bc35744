/*
 * Runs small worlds through activation, frames, toggles, reparenting and destruction, and compares
 * the exact order of the hook calls with an expected list. Each recorder appends its label and the
 * hook's name to the shared call log; a test sets up, usually clears the log, acts, and compares
 * what was added since. Enabling and disabling hooks run inside the call that causes them, while
 * starts, steps and the ending of destroyed objects wait for RunFrames. The later tests put
 * lambdas on a recorder's hooks, so that the world changes in the middle of its own cascade.
 */
#include "tests/core/CoreTestSupport.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>

using namespace engine;
using coretest::CallLog;
using coretest::HookRecorder;

namespace {

// Adds nothing to the base fixture and only gives the suite its name; world, calls, MakeRecorded
// and RunFrames are inherited. GoogleTest builds a new fixture object for each test.
class LifecycleTest : public coretest::WorldTest {};

// ---- order of the hooks -----------------------------------------------------------------

TEST_F(LifecycleTest, ActivatingASceneCreatesEveryComponentBeforeEnablingAny) {
    const SceneId scene = world.CreateScene("Level", SceneState::Inert);
    GameObject* a = world.CreateGameObjectInScene("A", scene);
    // B names no scene: it joins the inert one through its parent, which is why it gets no hook
    // until that scene is activated.
    GameObject* b = world.CreateGameObject("B", &a->GetTransform());
    GameObject* c = world.CreateGameObjectInScene("C", scene);
    c->SetActive(false);
    a->AddComponent<HookRecorder>();
    b->AddComponent<HookRecorder>();
    c->AddComponent<HookRecorder>();
    RunFrames(1);
    EXPECT_TRUE(calls.empty()) << "an inert scene gets no hooks";

    // Activation makes two passes over the scene, so an OnEnable may rely on every component that
    // goes live with it having had its OnCreate.
    world.ActivateScene(scene);
    // Depth first in sibling order; the inactive C is created but not enabled.
    EXPECT_EQ(calls, (CallLog{"A.OnCreate", "B.OnCreate", "C.OnCreate", "A.OnEnable", "B.OnEnable"}));
}

TEST_F(LifecycleTest, StartRunsOnceBeforeTheFirstUpdateAndLateUpdatesFollowEveryUpdate) {
    MakeRecorded("A");
    MakeRecorded("B");
    EXPECT_EQ(calls, (CallLog{"A.OnCreate", "A.OnEnable", "B.OnCreate", "B.OnEnable"}))
        << "a component added to a live object is created and enabled at once";
    calls.clear();

    // Each kind of step runs over all components before the next kind begins, so B has started
    // before A takes its first update.
    RunFrames(1);
    EXPECT_EQ(calls, (CallLog{"A.OnStart", "B.OnStart", "A.OnUpdate", "B.OnUpdate", "A.OnLateUpdate",
                              "B.OnLateUpdate"}));
    calls.clear();
    RunFrames(1);
    EXPECT_EQ(calls, (CallLog{"A.OnUpdate", "B.OnUpdate", "A.OnLateUpdate", "B.OnLateUpdate"}));
}

TEST_F(LifecycleTest, ComponentEnabledDuringAnUpdateStartsAndStepsFromTheNextFrame) {
    HookRecorder* a = MakeRecorded("A");
    HookRecorder* b = MakeRecorded("B");
    // Switched off before any frame has run, so B's start is still owed when A enables it later.
    b->SetEnabled(false);
    a->onUpdate = [b](HookRecorder&) { b->SetEnabled(true); };
    calls.clear();

    RunFrames(1);
    // OnEnable runs at once, inside A's update, but B gets no start, update or late update in the
    // frame that enabled it.
    EXPECT_EQ(calls, (CallLog{"A.OnStart", "A.OnUpdate", "B.OnEnable", "A.OnLateUpdate"}));
    calls.clear();
    RunFrames(1);
    // The start B was owed comes first, ahead of A's update, because starts run before all updates
    // of a frame.
    EXPECT_EQ(calls, (CallLog{"B.OnStart", "A.OnUpdate", "B.OnUpdate", "A.OnLateUpdate", "B.OnLateUpdate"}));
}

TEST_F(LifecycleTest, DisabledComponentTakesNoStepsAndStartsOnlyOnceWhateverItsToggles) {
    HookRecorder* a = MakeRecorded("A");
    // Turned off before its first frame: the two frames below must neither start it nor use up its
    // one start.
    a->SetEnabled(false);
    RunFrames(2);
    EXPECT_EQ(CountOf("A.OnStart"), 0u);
    EXPECT_EQ(CountOf("A.OnUpdate"), 0u);

    a->SetEnabled(true);
    RunFrames(1);
    // Off and on again between frames costs one more OnEnable, but the start already spent is not
    // repeated.
    a->SetEnabled(false);
    a->SetEnabled(true);
    RunFrames(2);
    EXPECT_EQ(CountOf("A.OnStart"), 1u);
    EXPECT_EQ(CountOf("A.OnEnable"), 3u);  // when added, then two re-enables
    EXPECT_EQ(CountOf("A.OnUpdate"), 3u);  // the three frames it was enabled
}

TEST_F(LifecycleTest, SetEnabledFollowsTheComponentSwitchAndItsObject) {
    HookRecorder* a = MakeRecorded("A");
    calls.clear();
    a->SetEnabled(false);
    // The second call changes nothing and so must not log a second OnDisable.
    a->SetEnabled(false);
    EXPECT_EQ(calls, CallLog{"A.OnDisable"});
    EXPECT_FALSE(a->IsActiveAndEnabled());

    calls.clear();
    // The component's own switch is already off, so deactivating the object has nothing left to
    // disable.
    a->GetGameObject().SetActive(false);
    // The switch is stored even though no hook runs; it takes effect when the object becomes
    // active below.
    a->SetEnabled(true);
    EXPECT_TRUE(calls.empty()) << "nothing to enable while the object is inactive";
    EXPECT_FALSE(a->IsActiveAndEnabled());
    a->GetGameObject().SetActive(true);
    EXPECT_EQ(calls, CallLog{"A.OnEnable"});
    EXPECT_TRUE(a->IsActiveAndEnabled());
}

TEST_F(LifecycleTest, HookThatThrowsIsLoggedAndTheFrameGoesOn) {
    HookRecorder* a = MakeRecorded("A");
    MakeRecorded("B");
    // A steps before B, so the exception would cost B its update if it were not caught around the
    // single hook.
    a->onUpdate = [](HookRecorder&) { throw std::runtime_error("rake snapped"); };
    RunFrames(1);
    EXPECT_TRUE(Log::Contains(LogLevel::Error, "rake snapped"));
    EXPECT_EQ(CountOf("B.OnUpdate"), 1u);
    // The component that threw stays enabled and still gets its late update in the same frame.
    EXPECT_EQ(CountOf("A.OnLateUpdate"), 1u);
}

TEST_F(LifecycleTest, FramePhasesRunInOrderAroundTheComponentSteps) {
    // Parallel to names below: the same index must give a phase and its label, and the loop's 7
    // must match both lengths.
    const FramePhase phases[] = {FramePhase::Input,  FramePhase::Physics, FramePhase::Routines, FramePhase::Tweens,
                                 FramePhase::Render, FramePhase::Ui,      FramePhase::EndOfFrame};
    const char* names[] = {"Input", "Physics", "Routines", "Tweens", "Render", "Ui", "EndOfFrame"};
    for (int i = 0; i < 7; ++i) {
        // The label is captured by value, since the hook runs long after this pass of the loop is
        // over.
        world.AddFrameHook(phases[i], [this, name = std::string(names[i])] { calls.push_back(name); });
    }
    HookRecorder* a = MakeRecorded("A");
    HookRecorder* quiet = MakeRecorded("B");
    // With B disabled beforehand, its destruction logs OnDestroy alone and marks one single point
    // in the frame.
    quiet->SetEnabled(false);
    GameObject* b = &quiet->GetGameObject();
    // Destroy is asked for during the update, yet B.OnDestroy must show up only after Ui and just
    // before the EndOfFrame hooks.
    a->onUpdate = [b](HookRecorder&) { World::Current().Destroy(*b); };
    calls.clear();

    RunFrames(1);
    // Starts and updates fall between Physics and Routines, late updates between Tweens and
    // Render.
    EXPECT_EQ(calls, (CallLog{"Input", "Physics", "A.OnStart", "A.OnUpdate", "Routines", "Tweens", "A.OnLateUpdate",
                              "Render", "Ui", "B.OnDestroy", "EndOfFrame"}));
}

TEST_F(LifecycleTest, FrameHookThatRemovesItselfRunsOnce) {
    int runs = 0;
    FrameHookId id = 0;
    // The lambda holds id by reference: it is read when the hook runs, by which time the
    // assignment has stored the real id. A capture by value would keep the 0.
    id = world.AddFrameHook(FramePhase::Input, [&] {
        ++runs;
        world.RemoveFrameHook(id);
    });
    // Three frames, so a removal that failed to take hold while the hooks were running would count
    // up to 3.
    RunFrames(3);
    EXPECT_EQ(runs, 1);
}

// ---- destruction ----------------------------------------------------------------------

TEST_F(LifecycleTest, DestroyedObjectIsDisabledThenDestroyedAtTheEndOfTheFrameWithItsChildren) {
    HookRecorder* p = MakeRecorded("P");
    MakeRecorded("C", &p->GetTransform());
    // Gets the starts out of the way, so the log below holds only the steps and the ending.
    RunFrames(1);
    calls.clear();

    // P destroys itself in the middle of its own update; the object has to stay usable until that
    // hook returns.
    p->onUpdate = [](HookRecorder& self) { World::Current().Destroy(self.GetGameObject()); };
    RunFrames(1);
    // C takes no step once its parent is going; every OnDisable comes before any OnDestroy.
    EXPECT_EQ(calls, (CallLog{"P.OnUpdate", "P.OnDisable", "C.OnDisable", "P.OnDestroy", "C.OnDestroy"}));
    EXPECT_EQ(world.ObjectCount(), 0u);
}

TEST_F(LifecycleTest, DestroyedInactiveObjectGetsOnDestroyWithoutOnDisable) {
    GameObject* g = world.CreateGameObject("G");
    // Deactivated before the component is added: OnCreate still runs at once, OnEnable does not,
    // and so no OnDisable is owed at the end.
    g->SetActive(false);
    g->AddComponent<HookRecorder>();
    world.Destroy(*g);
    RunFrames(1);
    EXPECT_EQ(calls, (CallLog{"G.OnCreate", "G.OnDestroy"}));
}

TEST_F(LifecycleTest, OnDestroyNeverRunsForAComponentThatWasNotCreated) {
    const SceneId scene = world.CreateScene("Level", SceneState::Inert);
    GameObject* a = world.CreateGameObjectInScene("A", scene);
    GameObject* b = world.CreateGameObjectInScene("B", scene);
    GameObject* c = world.CreateGameObjectInScene("C", scene);
    HookRecorder* ra = a->AddComponent<HookRecorder>();
    b->AddComponent<HookRecorder>();
    c->AddComponent<HookRecorder>();
    world.Destroy(*c);  // gone before the scene ever went live
    // Runs inside the create pass. B comes after A in sibling order, so it is already marked when
    // the pass gets to it and must be skipped.
    ra->onCreate = [b](HookRecorder&) { World::Current().Destroy(*b); };  // B goes before its turn

    world.ActivateScene(scene);
    RunFrames(1);
    // Neither B nor C appears: without an OnCreate there is no OnDestroy to pair with it.
    EXPECT_EQ(calls, (CallLog{"A.OnCreate", "A.OnEnable", "A.OnStart", "A.OnUpdate", "A.OnLateUpdate"}));
}

TEST_F(LifecycleTest, DestroyingOneComponentLeavesItsObjectAndSiblings) {
    GameObject* g = world.CreateGameObject("G");
    HookRecorder* first = g->AddComponent<HookRecorder>();
    HookRecorder* second = g->AddComponent<HookRecorder>();
    // Both recorders sit on G and would log the same name, so each gets a label of its own.
    first->label = "First";
    second->label = "Second";
    RunFrames(1);
    calls.clear();

    // Marking takes effect at once for lookups and steps; the OnDisable and OnDestroy hooks wait
    // for the end of the frame.
    world.Destroy(*first);
    EXPECT_EQ(g->GetComponent<HookRecorder>(), second) << "a component on its way out is not found";
    RunFrames(1);
    EXPECT_EQ(calls, (CallLog{"Second.OnUpdate", "Second.OnLateUpdate", "First.OnDisable", "First.OnDestroy"}));
    EXPECT_EQ(g->Components().size(), 2u);  // the transform and Second
    EXPECT_TRUE(second->IsActiveAndEnabled());
}

TEST_F(LifecycleTest, ComponentDestroyedBeforeItsFirstFrameNeverStarts) {
    HookRecorder* a = MakeRecorded("A");
    world.Destroy(*a);
    // The first frame ends the component; the second shows that no start was left waiting for it.
    RunFrames(2);
    EXPECT_EQ(calls, (CallLog{"A.OnCreate", "A.OnEnable", "A.OnDisable", "A.OnDestroy"}));
}

TEST_F(LifecycleTest, ObjectMovedUnderAParentOnItsWayOutGoesWithIt) {
    HookRecorder* bag = MakeRecorded("Bag");
    HookRecorder* leaf = MakeRecorded("Leaf");
    RunFrames(1);
    // Bag is only marked here. It exists until the end of the frame, so it can still be given a
    // new child.
    world.Destroy(bag->GetGameObject());
    ASSERT_TRUE(leaf->GetTransform().SetParent(&bag->GetTransform()));
    calls.clear();
    // Leaf was not marked itself and still takes its steps in this frame, while Bag takes none.
    // The subtree is gathered at the end, which is how Leaf is included.
    RunFrames(1);
    // Leaf joined after the Destroy call; it still gets the whole ending.
    EXPECT_EQ(calls, (CallLog{"Leaf.OnUpdate", "Leaf.OnLateUpdate", "Bag.OnDisable", "Leaf.OnDisable", "Bag.OnDestroy",
                              "Leaf.OnDestroy"}));
    EXPECT_EQ(world.ObjectCount(), 0u);
}

TEST_F(LifecycleTest, ObjectOnItsWayOutCannotLeaveItsHierarchy) {
    HookRecorder* pile = MakeRecorded("Pile");
    HookRecorder* leaf = MakeRecorded("Leaf", &pile->GetTransform());
    world.Destroy(pile->GetGameObject());
    // The refusal covers the marked object's children too: SetParent returns false and the old
    // parent stays in place.
    EXPECT_FALSE(leaf->GetTransform().SetParent(nullptr));
    EXPECT_EQ(leaf->GetGameObject().Parent(), &pile->GetGameObject());

    // Nor from inside its own OnDestroy.
    HookRecorder* heap = MakeRecorded("Heap");
    Transform* heapLeaf = &MakeRecorded("HeapLeaf", &heap->GetTransform())->GetTransform();
    // Starts as true so that the test also fails if the hook never runs.
    bool detached = true;
    heap->onDestroy = [&](HookRecorder&) { detached = heapLeaf->SetParent(nullptr); };
    world.Destroy(heap->GetGameObject());
    RunFrames(1);
    EXPECT_FALSE(detached);
    // A leaf that had got loose would be left over here, as a counted object or as a root of the
    // active scene.
    EXPECT_EQ(world.ObjectCount(), 0u);
    EXPECT_TRUE(world.RootObjects(world.ActiveScene()).empty());
    EXPECT_EQ(CountOf("Leaf.OnDestroy"), 1u);
    EXPECT_EQ(CountOf("HeapLeaf.OnDestroy"), 1u);
}

// ---- enable/disable cascade -----------------------------------------------------------

TEST_F(LifecycleTest, DeactivatingAParentDisablesItsSubtreeAndAnInactiveChildStaysDisabled) {
    HookRecorder* p = MakeRecorded("P");
    HookRecorder* c1 = MakeRecorded("C1", &p->GetTransform());
    MakeRecorded("G", &c1->GetTransform());
    HookRecorder* c2 = MakeRecorded("C2", &p->GetTransform());
    // C2's own flag is now off, so the parent's cascades must pass it by in both directions.
    c2->GetGameObject().SetActive(false);
    RunFrames(1);
    calls.clear();

    p->GetGameObject().SetActive(false);
    EXPECT_EQ(calls, (CallLog{"P.OnDisable", "C1.OnDisable", "G.OnDisable"}));
    // The parent's switch leaves the child's own flag alone; only the state worked out through the
    // hierarchy changes. That is how C1 comes back by itself when P does.
    EXPECT_TRUE(c1->GetGameObject().IsActiveSelf());
    EXPECT_FALSE(c1->GetGameObject().IsActiveInHierarchy());
    calls.clear();
    RunFrames(1);
    EXPECT_TRUE(calls.empty()) << "an inactive subtree takes no steps";

    p->GetGameObject().SetActive(true);
    EXPECT_EQ(calls, (CallLog{"P.OnEnable", "C1.OnEnable", "G.OnEnable"}));
    EXPECT_FALSE(c2->GetGameObject().IsActiveInHierarchy());
    EXPECT_FALSE(c2->IsActiveAndEnabled());

    calls.clear();
    // With P active again, C2's own flag was the last thing holding it back, so the hook runs at
    // once.
    c2->GetGameObject().SetActive(true);
    EXPECT_EQ(calls, CallLog{"C2.OnEnable"});
}

TEST_F(LifecycleTest, ReparentingUnderAnInactiveParentDisablesAndBackUnderAnActiveOneEnables) {
    HookRecorder* off = MakeRecorded("Off");
    off->GetGameObject().SetActive(false);
    HookRecorder* on = MakeRecorded("On");
    HookRecorder* mover = MakeRecorded("Mover");
    HookRecorder* sleeper = MakeRecorded("Sleeper");
    sleeper->GetGameObject().SetActive(false);
    calls.clear();

    // Moving works out the active state again under the new parent and runs the hooks before
    // SetParent returns.
    ASSERT_TRUE(mover->GetTransform().SetParent(&off->GetTransform()));
    EXPECT_EQ(calls, CallLog{"Mover.OnDisable"});
    EXPECT_FALSE(mover->GetGameObject().IsActiveInHierarchy());

    calls.clear();
    ASSERT_TRUE(mover->GetTransform().SetParent(&on->GetTransform()));
    EXPECT_EQ(calls, CallLog{"Mover.OnEnable"});

    calls.clear();
    // Sleeper goes from inactive to inactive, so there is no change and no hook.
    ASSERT_TRUE(sleeper->GetTransform().SetParent(&on->GetTransform()));
    EXPECT_TRUE(calls.empty()) << "its own flag is off, so it stays disabled";
}

// ---- hooks that change things in the middle of a cascade ------------------------------

TEST_F(LifecycleTest, OnEnableThatDeactivatesItsOwnObjectLeavesEverythingDisabled) {
    GameObject* g = world.CreateGameObject("G");
    g->SetActive(false);
    HookRecorder* first = g->AddComponent<HookRecorder>();
    HookRecorder* second = g->AddComponent<HookRecorder>();
    HookRecorder* child = MakeRecorded("Child", &g->GetTransform());
    first->label = "First";
    second->label = "Second";
    // Turns the object off again while its enabling is still under way, before Second and Child
    // have had their turn.
    first->onEnable = [](HookRecorder& self) { self.GetGameObject().SetActive(false); };
    calls.clear();

    g->SetActive(true);
    // Only First was enabled, so only First is disabled. Second and Child get neither hook, which
    // keeps each OnDisable paired with an earlier OnEnable.
    EXPECT_EQ(calls, (CallLog{"First.OnEnable", "First.OnDisable"}));
    EXPECT_FALSE(g->IsActiveSelf());
    EXPECT_FALSE(first->IsActiveAndEnabled());
    EXPECT_FALSE(second->IsActiveAndEnabled());
    EXPECT_FALSE(child->IsActiveAndEnabled());
    RunFrames(2);
    EXPECT_EQ(calls.size(), 2u) << "nothing starts or steps";

    // Without the trap everything comes up once.
    first->onEnable = nullptr;
    calls.clear();
    g->SetActive(true);
    EXPECT_EQ(calls, (CallLog{"First.OnEnable", "Second.OnEnable", "Child.OnEnable"}));
    RunFrames(1);
    // No component was enabled when a frame began until now, so all three starts were still owed.
    EXPECT_EQ(CallsOf(".OnStart"), (CallLog{"First.OnStart", "Second.OnStart", "Child.OnStart"}));
}

TEST_F(LifecycleTest, OnDisableThatReactivatesItsObjectLeavesEverythingEnabled) {
    GameObject* g = world.CreateGameObject("G");
    HookRecorder* first = g->AddComponent<HookRecorder>();
    HookRecorder* second = g->AddComponent<HookRecorder>();
    HookRecorder* child = MakeRecorded("Child", &g->GetTransform());
    first->label = "First";
    second->label = "Second";
    // Turns the object back on from inside the cascade that is turning it off.
    first->onDisable = [](HookRecorder& self) {
        self.onDisable = nullptr;
        self.GetGameObject().SetActive(true);
    };
    calls.clear();

    g->SetActive(false);
    // Second and Child had not been reached when the object came back, so they stay enabled with
    // no hook at all; the outer cascade must not go on to disable them.
    EXPECT_EQ(calls, (CallLog{"First.OnDisable", "First.OnEnable"}));
    EXPECT_TRUE(g->IsActiveInHierarchy());
    EXPECT_TRUE(first->IsActiveAndEnabled());
    EXPECT_TRUE(second->IsActiveAndEnabled());
    EXPECT_TRUE(child->IsActiveAndEnabled());
    calls.clear();
    RunFrames(1);
    // Each steps once; a component enabled again goes to the back of the step order.
    EXPECT_THAT(CallsOf(".OnUpdate"),
                ::testing::UnorderedElementsAre("First.OnUpdate", "Second.OnUpdate", "Child.OnUpdate"));
}

TEST_F(LifecycleTest, ChildOnEnableThatDeactivatesItsParent) {
    HookRecorder* p = MakeRecorded("P");
    HookRecorder* c = MakeRecorded("C", &p->GetTransform());
    HookRecorder* g = MakeRecorded("G", &c->GetTransform());
    // Takes all three down first, so that activating P below runs a full cascade through C.
    p->GetGameObject().SetActive(false);
    c->onEnable = [p](HookRecorder& self) {
        self.onEnable = nullptr;
        p->GetGameObject().SetActive(false);
    };
    calls.clear();

    p->GetGameObject().SetActive(true);
    // C's hook stops the cascade before G. The nested one then disables from the top, P and C, the
    // two that had been enabled; G is left out of both halves.
    EXPECT_EQ(calls, (CallLog{"P.OnEnable", "C.OnEnable", "P.OnDisable", "C.OnDisable"}));
    EXPECT_FALSE(p->IsActiveAndEnabled());
    EXPECT_FALSE(c->IsActiveAndEnabled());
    EXPECT_FALSE(g->IsActiveAndEnabled());
}

TEST_F(LifecycleTest, OnDisableThatDestroysOtherObjectsMidCascade) {
    HookRecorder* p = MakeRecorded("P");
    HookRecorder* c = MakeRecorded("C", &p->GetTransform());
    HookRecorder* other = MakeRecorded("Other");
    // These references read as empty as soon as their object is marked, although the object itself
    // lasts until the end of the frame.
    const Ref<GameObject> childRef(&c->GetGameObject());
    const Ref<GameObject> otherRef(&other->GetGameObject());
    // Destroys one object outside the cascade and the child the cascade has not reached yet.
    p->onDisable = [&](HookRecorder&) {
        world.Destroy(other->GetGameObject());
        world.Destroy(c->GetGameObject());
    };
    calls.clear();

    p->GetGameObject().SetActive(false);
    // C is marked but still belongs to the subtree being turned off, so the cascade gives it its
    // OnDisable. Other lies outside and is not touched yet.
    EXPECT_EQ(calls, (CallLog{"P.OnDisable", "C.OnDisable"}));
    EXPECT_FALSE(childRef);
    EXPECT_FALSE(otherRef);
    EXPECT_TRUE(other->IsActiveAndEnabled()) << "its OnDisable waits for the end of the frame";

    calls.clear();
    RunFrames(1);
    // C had its OnDisable during the cascade and must not get a second one; Other still gets both
    // hooks.
    EXPECT_EQ(calls, (CallLog{"Other.OnDisable", "Other.OnDestroy", "C.OnDestroy"}));
    EXPECT_EQ(p->GetTransform().ChildCount(), 0u);
    EXPECT_EQ(world.ObjectCount(), 1u);
}

TEST_F(LifecycleTest, OnCreateThatInstantiatesGivesTheCopyItsOwnFullLifecycle) {
    // Objects in the template scene serve as originals to copy and get no hooks of their own.
    GameObject* leafTemplate = world.CreateGameObjectInScene("Leaf", World::TemplateScene);
    leafTemplate->AddComponent<HookRecorder>();
    const SceneId scene = world.CreateScene("Level", SceneState::Inert);
    GameObject* spawner = world.CreateGameObjectInScene("Spawner", scene);
    HookRecorder* s = spawner->AddComponent<HookRecorder>();
    // Stands after Spawner in the scene to show when the outer batch resumes: its OnCreate follows
    // the copy's OnEnable.
    world.CreateGameObjectInScene("Other", scene)->AddComponent<HookRecorder>();
    // Copies the template from inside the create pass, placing the copy under an object that is
    // itself not enabled yet.
    s->onCreate = [leafTemplate](HookRecorder& self) {
        World::Current().Instantiate(*leafTemplate, &self.GetTransform());
    };

    world.ActivateScene(scene);
    // The copy is a batch of its own, finished inside Instantiate.
    EXPECT_EQ(calls, (CallLog{"Spawner.OnCreate", "Leaf(Clone).OnCreate", "Leaf(Clone).OnEnable", "Other.OnCreate",
                              "Spawner.OnEnable", "Other.OnEnable"}));
    ASSERT_EQ(spawner->GetTransform().ChildCount(), 1u);
    EXPECT_EQ(spawner->GetTransform().GetChild(0)->GetGameObject().GetName(), "Leaf(Clone)");

    RunFrames(2);
    // The copy is live before the first of the two frames, so it starts once and updates in both.
    EXPECT_EQ(CountOf("Leaf(Clone).OnStart"), 1u);
    EXPECT_EQ(CountOf("Leaf(Clone).OnUpdate"), 2u);
    EXPECT_EQ(CountOf("Leaf.OnCreate"), 0u) << "the template itself gets no hooks";
}

}  // namespace
