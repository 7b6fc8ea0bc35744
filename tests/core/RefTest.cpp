/*
 * Checks what a Ref reports once its target is destroyed, its registry slot is reused or it is
 * compared with another reference, and how overlapping destroy calls behave. The tests build
 * objects in the fixture's world, take references or recorders, call Destroy, and then run frames
 * to see what is left. State is often checked on both sides of the frame, because Destroy turns
 * references to none at once while the memory goes only when the frame ends.
 */
#include "tests/core/CoreTestSupport.h"

#include "engine/core/Object.h"
#include "engine/core/World.h"

#include <gtest/gtest.h>

using namespace engine;
using coretest::CallLog;
using coretest::HookRecorder;

namespace {

class RefTest : public coretest::WorldTest {};

TEST_F(RefTest, ReferenceReadsNoneFromTheDestroyCallWhileTheObjectStaysUsableUntilTheFrameEnds) {
    GameObject* bag = world.CreateGameObject("LeafBag");
    GameObject* handle = world.CreateGameObject("Handle", &bag->GetTransform());
    HookRecorder* recorder = bag->AddComponent<HookRecorder>();
    const Ref<GameObject> bagRef(bag);
    const Ref<GameObject> handleRef(handle);
    const Ref<HookRecorder> recorderRef(recorder);
    // Read after everything is built, so the later difference comes only from the destroy.
    const std::size_t liveBefore = ObjectRegistry::LiveCount();
    ASSERT_TRUE(bagRef);
    EXPECT_EQ(bagRef.Get(), bag);

    world.Destroy(*bag);
    EXPECT_FALSE(bagRef);
    // None covers a destroyed target, while IsUnset, checked below, is kept for a reference that
    // holds no target at all.
    EXPECT_TRUE(bagRef.IsNone());
    EXPECT_FALSE(handleRef) << "children go with their parent";
    EXPECT_FALSE(recorderRef) << "components go with their object";
    EXPECT_FALSE(bagRef.IsUnset()) << "set, and now destroyed";

    // The memory is still there until the end of the frame.
    EXPECT_TRUE(bag->IsDestroyRequested());
    // Reading through the raw pointers works here only because no frame has run since Destroy.
    EXPECT_EQ(bag->GetName(), "LeafBag");
    EXPECT_EQ(handle->Parent(), bag);
    EXPECT_EQ(bag->GetTransform().ChildCount(), 1u);
    EXPECT_EQ(ObjectRegistry::LiveCount(), liveBefore);

    RunFrames(1);
    // Two objects with a transform each, and the recorder.
    EXPECT_EQ(ObjectRegistry::LiveCount(), liveBefore - 5);
    EXPECT_EQ(world.ObjectCount(), 0u);
    EXPECT_FALSE(bagRef);
}

TEST_F(RefTest, ReusedRegistrySlotDoesNotBringAnOldReferenceBack) {
    GameObject* first = world.CreateGameObject("First");
    // The slot is noted now, since first must not be read once the frame has freed it.
    const std::uint32_t slot = first->RegistrySlot();
    const Ref<GameObject> oldRef(first);
    world.Destroy(*first);
    RunFrames(1);

    GameObject* second = world.CreateGameObject("Second");
    ASSERT_EQ(second->RegistrySlot(), slot) << "the test needs the slot to be reused";
    // The old reference and the new object share a slot number, so the slot alone cannot decide
    // whether a target is alive.
    EXPECT_FALSE(oldRef);
    EXPECT_EQ(oldRef.Get(), nullptr);
    EXPECT_TRUE(Ref<GameObject>(second));
}

TEST_F(RefTest, ReferenceToOneDestroyedComponentReadsNoneAndItsObjectStays) {
    GameObject* g = world.CreateGameObject("Rake");
    HookRecorder* recorder = g->AddComponent<HookRecorder>();
    const Ref<HookRecorder> recorderRef(recorder);
    const Ref<Transform> transformRef(&g->GetTransform());
    const Ref<GameObject> objectRef(g);

    // Only the component is named, so the object and its transform must stay referenced.
    world.Destroy(*recorder);
    EXPECT_FALSE(recorderRef);
    EXPECT_TRUE(objectRef);
    EXPECT_TRUE(transformRef);
    RunFrames(1);
    EXPECT_FALSE(recorderRef);
    EXPECT_EQ(g->GetComponent<HookRecorder>(), nullptr);
}

TEST_F(RefTest, TransformCannotBeDestroyedOnItsOwn) {
    GameObject* g = world.CreateGameObject("Rake");
    const Ref<Transform> transformRef(&g->GetTransform());
    // The request is refused with an error in the log, so the reference still holds after a whole
    // frame.
    world.Destroy(g->GetTransform());
    RunFrames(1);
    EXPECT_TRUE(transformRef);
    EXPECT_TRUE(Log::Contains(LogLevel::Error, "transform cannot be destroyed"));
}

TEST_F(RefTest, ReferenceSetToAnObjectOnItsWayOutIsUnset) {
    GameObject* g = world.CreateGameObject("Leaf");
    world.Destroy(*g);
    Ref<GameObject> late;
    // g is still in memory, but its destroy is already requested, so the reference ends up unset
    // rather than destroyed.
    late = g;
    EXPECT_FALSE(late);
    EXPECT_TRUE(late.IsUnset());
}

TEST_F(RefTest, ReferencesCompareByTheirTarget) {
    GameObject* a = world.CreateGameObject("A");
    GameObject* b = world.CreateGameObject("B");
    const Ref<GameObject> a1(a);
    const Ref<GameObject> a2(a);
    const Ref<GameObject> b1(b);
    EXPECT_TRUE(a1 == a2);
    EXPECT_FALSE(a1 == b1);
    EXPECT_TRUE(a1 == a);
    world.Destroy(*a);
    world.Destroy(*b);
    // Comparison goes by what each side reads now, so references to two different dead objects are
    // equal.
    EXPECT_TRUE(a1 == b1) << "both read none now";
    EXPECT_TRUE(a1 == nullptr);
}

TEST_F(RefTest, DestroyingTwiceIsHarmless) {
    HookRecorder* r = MakeRecorded("Twice");
    world.Destroy(r->GetGameObject());
    // These calls meet an object and a component whose destroy is already pending; a second
    // OnDestroy would raise the count to two.
    world.Destroy(r->GetGameObject());
    world.Destroy(*r);
    RunFrames(2);
    EXPECT_EQ(CountOf("Twice.OnDestroy"), 1u);
}

TEST_F(RefTest, DestroyImmediateAfterEarlierDestroysInsideItsSubtree) {
    HookRecorder* parent = MakeRecorded("Parent");
    HookRecorder* child = MakeRecorded("Child", &parent->GetTransform());
    HookRecorder* extra = parent->GetGameObject().AddComponent<HookRecorder>();
    extra->label = "Extra";
    // Both queued for the end of the frame, then their whole hierarchy goes at once.
    world.Destroy(child->GetGameObject());
    world.Destroy(*extra);
    world.DestroyImmediate(parent->GetGameObject());
    // The hierarchy is gone before any frame runs, so the frame below must not end Child and Extra
    // again from the earlier requests.
    EXPECT_EQ(world.ObjectCount(), 0u);
    RunFrames(1);
    EXPECT_EQ(CountOf("Parent.OnDestroy"), 1u);
    EXPECT_EQ(CountOf("Child.OnDestroy"), 1u);
    EXPECT_EQ(CountOf("Extra.OnDestroy"), 1u);
}

}  // namespace
