#include "game/platform/AdCalendar.h"

#include <algorithm>

// A calendar holds a few dozen dates per year and is asked a few times per menu visit, so a
// plain walk over the lists is all it needs.

namespace game {

namespace {
bool Holds(const std::vector<std::string>& dates, std::string_view date) {
    return std::find(dates.begin(), dates.end(), date) != dates.end();
}
}  // namespace

bool AdCalendar::IsHoliday(std::string_view date) const { return Holds(holidays, date); }

bool AdCalendar::IsMakeUpDay(std::string_view date) const { return Holds(vacations, date); }

void AdCalendar::VisitFields(engine::FieldVisitor& v) {
    engine::Visit(v, "holidays", holidays);
    engine::Visit(v, "vacations", vacations);
}

}  // namespace game
