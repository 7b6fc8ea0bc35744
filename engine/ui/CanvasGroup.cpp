/*
 * Answers whether an object may be interacted with or hit, and how opaque it is, by walking from
 * the object up through its ancestors. The three queries share ForEachGroup and differ in what
 * they gather and when they stop; with no enabled group on the way they give true, true and 1.
 */
#include "engine/ui/CanvasGroup.h"

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"

namespace engine {

void CanvasGroup::VisitFields(FieldVisitor& v) {
    Visit(v, "alpha", alpha);
    Visit(v, "interactable", interactable);
    Visit(v, "blocksRaycasts", blocksRaycasts);
    Visit(v, "ignoreParentGroups", ignoreParentGroups);
}

void CanvasGroup::SetAlpha(float a) { alpha = math::Clamp01(a); }

namespace {
// Calls visit(group) for the enabled groups from the object up, stopping after a group that
// ignores its parents or when visit returns false.
template <class F>
void ForEachGroup(const GameObject& object, F&& visit) {
    for (const GameObject* o = &object; o; o = o->Parent()) {
        bool stop = false;
        for (const auto& c : o->Components()) {
            const auto* group = dynamic_cast<const CanvasGroup*>(c.get());
            if (!group || !group->IsEnabled() || group->IsDestroyRequested()) continue;
            if (!visit(*group)) return;
            // Only noted here, so that the other groups on this same object still count before the
            // walk ends.
            stop = stop || group->ignoreParentGroups;
        }
        if (stop) return;
    }
}
}  // namespace

bool CanvasGroup::AllowsInteraction(const GameObject& object) {
    bool allowed = true;
    // The assignment is also the return value: the first group that forbids interaction ends the
    // walk and leaves allowed false.
    ForEachGroup(object, [&](const CanvasGroup& g) { return allowed = g.interactable; });
    return allowed;
}

bool CanvasGroup::AllowsRaycasts(const GameObject& object) {
    bool allowed = true;
    ForEachGroup(object, [&](const CanvasGroup& g) { return allowed = g.blocksRaycasts; });
    return allowed;
}

float CanvasGroup::CombinedAlpha(const GameObject& object) {
    float a = 1;
    ForEachGroup(object, [&](const CanvasGroup& g) {
        // Alphas multiply, so 0.5 inside 0.5 gives 0.25.
        a *= g.alpha;
        return true;
    });
    return a;
}

}  // namespace engine
