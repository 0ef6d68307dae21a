/*
 * Converts between time values and calendar fields with plain double arithmetic, free of shared
 * state. DayFromYear is the base: YearFromTime finds the year on its own, and MonthFromTime and
 * DateFromTime subtract that year's first day to get a zero-based day of the year. MakeDay and
 * MakeTime go the other way and MakeDate joins their results. Input that is not finite gives NaN
 * in all the functions that test for it, so an invalid date stays invalid through a chain of
 * calls.
 */
#include "Files/javascript/JS_Calendar.h"

#include <cmath>

namespace {

bool NotFinite(double x) { return !std::isfinite(x); }

// First day of each month within a common year.
constexpr double kMonthStart[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};

}  // namespace

double DayFromYear(double y) {
    // The three floors count leap days between 1970 and y. For 2000 this is 365 * 30 + 7 - 0 + 0 =
    // 10957.
    return 365.0 * (y - 1970) + std::floor((y - 1969) / 4) - std::floor((y - 1901) / 100) +
           std::floor((y - 1601) / 400);
}

double DaysInYear(double y) {
    if (std::fmod(y, 4) != 0) return 365;
    if (std::fmod(y, 100) == 0 && std::fmod(y, 400) != 0) return 365;
    return 366;
}

double TimeFromYear(double y) { return kMsPerDay * DayFromYear(std::floor(y)); }

double YearFromTime(double t) {
    if (NotFinite(t)) return NAN;
    // Counted in whole days from 1 March of year 0, so that a year's leap day is its last day:
    // 400-year eras of 146,097 days, then the year within the era. Constant time for any finite
    // time value; exact while the day count is (|t| below about 7.8e23).
    const double days = std::floor(t / kMsPerDay) + 719468;
    const double era = std::floor(days / 146097);
    const double dayOfEra = days - era * 146097;
    // Takes the leap days out before dividing by 365. On the era's last day, 146096, this is
    // (146096 - 100 + 4 - 1) / 365, which floors to 399; without the last term it would be 400.
    const double yearOfEra = std::floor(
        (dayOfEra - std::floor(dayOfEra / 1460) + std::floor(dayOfEra / 36524) - std::floor(dayOfEra / 146096)) / 365);
    const double dayOfYear = dayOfEra - (365 * yearOfEra + std::floor(yearOfEra / 4) - std::floor(yearOfEra / 100));
    // Day 305 (31 December) gives 9 and day 306 (1 January) gives 10, where the calendar year goes
    // up by one.
    const double fromMarch = std::floor((5 * dayOfYear + 2) / 153);  // 10 and 11: January and February
    return era * 400 + yearOfEra + (fromMarch >= 10 ? 1 : 0);
}

double MonthFromTime(double t) {
    if (NotFinite(t)) return NAN;
    const double y = YearFromTime(t);
    const double d = std::floor(t / kMsPerDay) - DayFromYear(y);
    const double leap = DaysInYear(y) == 366 ? 1 : 0;
    if (d >= 0 && d < 31) return 0;
    if (d >= 31 && d < 59 + leap) return 1;
    for (int m = 2; m < 12; ++m) {
        const double end = m == 11 ? 365 : kMonthStart[m + 1];
        if (d >= kMonthStart[m] && d < end + leap) return m;
    }
    return -1;
}

double DateFromTime(double t) {
    if (NotFinite(t)) return NAN;
    const double y = YearFromTime(t);
    const double d = std::floor(t / kMsPerDay) - DayFromYear(y);
    const double leap = DaysInYear(y) == 366 ? 1 : 0;
    const int m = static_cast<int>(MonthFromTime(t));
    if (m == 0) return d + 1;
    if (m == 1) return d - 30;
    // In a leap year 1 March is day 60, so 60 - 58 - 1 = 1.
    if (m >= 2 && m <= 11) return d - (kMonthStart[m] - 1) - leap;
    return d - 333 - leap;
}

double MakeTime(double hour, double minute, double second, double ms) {
    if (NotFinite(hour) || NotFinite(minute) || NotFinite(second) || NotFinite(ms)) return NAN;
    // Parts are not limited to their usual ranges: 90 minutes simply adds 5,400,000 ms.
    return std::floor(hour) * 3600000.0 + std::floor(minute) * 60000.0 + std::floor(second) * 1000.0 + std::floor(ms);
}

double MakeDay(double year, double month, double date) {
    if (NotFinite(year) || NotFinite(month) || NotFinite(date)) return NAN;
    const double m = std::floor(month);
    // Months outside 0 to 11 carry into the year: month 14 of 2020 becomes month 2 of 2021, and
    // month -1 becomes month 11 of the year before.
    const double ym = std::floor(year) + std::floor(m / 12);
    double mn = std::fmod(m, 12);
    if (mn < 0) mn += 12;
    const double t = TimeFromYear(ym);
    double offset = kMonthStart[static_cast<int>(mn)];
    if (mn >= 2 && DaysInYear(ym) == 366) offset += 1;
    return std::floor((t + offset * kMsPerDay) / kMsPerDay) + std::floor(date) - 1;
}

double MakeDate(double day, double time) {
    if (NotFinite(day) || NotFinite(time)) return NAN;
    return day * kMsPerDay + time;
}
