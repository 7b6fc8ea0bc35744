#include "tools/yardbuilder/YardLeafWorldSettings.h"

namespace yardbuilder {

engine::JsonValue LeafWorldFrameBudgetFields() {
    engine::JsonValue detail = engine::JsonValue::MakeObject();
    // Beyond 15 m from the eye, cells denser than the allowance draw a share of their leaves;
    // the shipped yard's cells (at most about 29 leaves per square metre) keep all theirs
    // within 15 m.
    detail.Add("enabled", true);
    detail.Add("fullDetailDistance", 15.0f);
    detail.Add("nearLeavesPerSquareMetre", 64.0f);
    detail.Add("farLeavesPerSquareMetre", 24.0f);
    engine::JsonValue fields = engine::JsonValue::MakeObject();
    fields.Add("detailSettings", std::move(detail));
    // About as many physics leaves as the shipped yard's densest spot wakes standing.
    fields.Add("maxAwakePhysicalLeaves", 400);
    return fields;
}

}  // namespace yardbuilder
