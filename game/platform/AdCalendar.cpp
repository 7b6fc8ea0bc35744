#include "game/platform/AdCalendar.h"

#include "engine/core/LocalClock.h"
#include "engine/core/Log.h"

#include <algorithm>
#include <string>

// A calendar holds a few dozen dates per year and is asked a few times per menu visit, so a
// plain walk over the lists is all it needs.

namespace game {

namespace {
bool Holds(const std::vector<std::string>& dates, std::string_view date) {
    return std::find(dates.begin(), dates.end(), date) != dates.end();
}

// A date that is not a real "yyyy-MM-dd" would never match a day: said once, at load.
void WarnAboutBadDates(const std::vector<std::string>& dates, const char* list) {
    for (const std::string& date : dates) {
        if (date.size() != 10 || !engine::LocalDateTime::Parse(date + "T00:00")) {
            engine::Log::Warning(std::string("Holiday calendar: '") + date + "' in " + list +
                                 " is not a date written yyyy-MM-dd; it is never matched");
        }
    }
}
}  // namespace

bool AdCalendar::IsHoliday(std::string_view date) const { return Holds(holidays, date); }

bool AdCalendar::IsMakeUpDay(std::string_view date) const { return Holds(vacations, date); }

void AdCalendar::VisitFields(engine::FieldVisitor& v) {
    engine::Visit(v, "holidays", holidays);
    engine::Visit(v, "vacations", vacations);
    if (v.IsReading()) {
        WarnAboutBadDates(holidays, "holidays");
        WarnAboutBadDates(vacations, "vacations");
    }
}

}  // namespace game
