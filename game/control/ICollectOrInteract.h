#pragma once

#include "engine/core/FieldVisitor.h"

namespace game {

// What the input hub's select button needs of target selection: collect the selected leaves
// or interact with the targeted tool. The selection component implements it next to
// engine::Component, and the hub's `leafSelectionManager` field accepts any component that
// does, so the hub does not depend on everything selection depends on.
class ICollectOrInteract {
public:
    virtual ~ICollectOrInteract() = default;
    // True when something was collected or interacted with.
    virtual bool TryCollectOrInteract() = 0;

    // The reference type of a field that points at such a component (for VisitFields): in a
    // scene, {"ref": id} names the first component of that object implementing the interface.
    static const engine::RefTypeInfo& RefType();
};

}  // namespace game
