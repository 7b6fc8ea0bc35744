#pragma once

#include "engine/core/FieldVisitor.h"

#include <functional>

namespace engine {

// Copies the described fields of one object into another of the same class: what instancing
// a template does for each component. `remap` maps every referenced scene object to the one
// the copy should reference (the copy's counterpart inside the instanced hierarchy, or the
// object itself outside it).
using RefRemap = std::function<const Object*(const Object*)>;

template <class T>
concept HasFields = requires(T& t, FieldVisitor& v) { t.VisitFields(v); };

void CopyDescribedFields(const std::function<void(FieldVisitor&)>& visitSource,
                         const std::function<void(FieldVisitor&)>& visitTarget, const RefRemap& remap);

template <HasFields T>
void CopyFields(T& from, T& to, const RefRemap& remap = {}) {
    CopyDescribedFields([&](FieldVisitor& v) { from.VisitFields(v); }, [&](FieldVisitor& v) { to.VisitFields(v); },
                        remap);
}

}  // namespace engine
