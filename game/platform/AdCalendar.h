#pragma once

#include "engine/core/Asset.h"
#include "engine/core/FieldVisitor.h"

#include <string>
#include <string_view>
#include <vector>

namespace game {

// The public holidays and make-up working days the ad rules go by, as full dates
// ("yyyy-MM-dd"), found by the resource name "SO/AdCalendar". Each year is listed with its own
// dates; a date of a year the calendar does not list is neither.
class AdCalendar final : public engine::Asset {
    ENGINE_ASSET(AdCalendar)

public:
    std::vector<std::string> holidays;   // rest days even on a weekday
    std::vector<std::string> vacations;  // make-up working days, even on a weekend

    bool IsHoliday(std::string_view date) const;
    bool IsMakeUpDay(std::string_view date) const;

    void VisitFields(engine::FieldVisitor& v) override;
};

}  // namespace game
