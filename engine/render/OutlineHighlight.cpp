/*
 * Keeps the shared list of enabled outline components in the order they were enabled; removal
 * searches the list and preserves that order.
 */
#include "engine/render/OutlineHighlight.h"

#include <algorithm>

namespace engine {

namespace {
std::vector<OutlineHighlight*>& Registry() {
    static std::vector<OutlineHighlight*> highlights;
    return highlights;
}
}  // namespace

void OutlineHighlight::OnEnable() { Registry().push_back(this); }

void OutlineHighlight::OnDisable() { std::erase(Registry(), this); }

const std::vector<OutlineHighlight*>& OutlineHighlight::ActiveHighlights() { return Registry(); }

}  // namespace engine
