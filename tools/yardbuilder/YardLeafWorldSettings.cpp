#include "tools/yardbuilder/YardLeafWorldSettings.h"

namespace yardbuilder {

engine::JsonValue LeafWorldFrameBudgetFields() {
    engine::JsonValue detail = engine::JsonValue::MakeObject();
    // Cells denser than the allowance draw a share of their leaves; the shipped yard's cells
    // (at most about 29 leaves per square metre) keep all theirs within 15 m of the eye.
    detail.Add("enabled", true);
    detail.Add("fullDetailDistance", 15.0f);
    detail.Add("nearLeavesPerSquareMetre", 32.0f);
    detail.Add("farLeavesPerSquareMetre", 12.0f);
    engine::JsonValue fields = engine::JsonValue::MakeObject();
    fields.Add("detailSettings", std::move(detail));
    // About as many physics leaves as the shipped yard's densest spot wakes standing.
    fields.Add("maxAwakePhysicalLeaves", 400);
    return fields;
}

}  // namespace yardbuilder
