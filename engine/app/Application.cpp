/*
 * Lists the quality level names and clamps a requested level to them, so the stored level stays a
 * valid index.
 */
#include "engine/app/Application.h"

namespace engine {

const std::vector<std::string>& QualitySettings::Names() {
    static const std::vector<std::string> names{"Low", "Medium", "High"};
    return names;
}

void QualitySettings::SetQualityLevel(int level, ApplyExpensiveChanges) {
    const int last = static_cast<int>(Names().size()) - 1;
    _level = level < 0 ? 0 : (level > last ? last : level);
}

}  // namespace engine
