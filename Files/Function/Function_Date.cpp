// The date built-ins over the calendar model of Support_Date. Getters answer a date that cannot be
// broken down with their default (-1 or 0); creating a date that cannot be converted is a fatal
// script error.
#include "Files/Function/Function_Date.h"

#include <climits>
#include <cmath>
#include <ctime>

#include "Files/Base/ErrorReport.h"
#include "Files/Code/ArgumentFetch.h"
#include "Files/Code/Code_Function.h"
#include "Files/Code/ValueConvert.h"
#include "Files/Code/BuiltinResult.h"
#include "Files/Support/Support_Date.h"
#include "Files/Support/Support_Locale.h"

// Gives the functions the one signature the table at the end needs. Written after a template line
// it declares a function template, as F_DateInc does. The functions do not check argc; they read
// args up to the count given in their table row.
#define BUILTIN(name) \
    void name(ScriptValue& result, CInstance*, CInstance*, [[maybe_unused]] int argc, ScriptValue* args)

namespace {

// What a failed conversion still returns when the fatal error does not end the process.
const double kFailedDate = Date_FromSeconds(-1);

// Follows the script's time-zone setting: the second argument of Date_ToTm is true for UTC. The
// increments bypass this helper because they must stay in UTC. When it returns false, callers use
// their default and do not read the fields.
bool BreakDown(double date, struct tm* out) { return Date_ToTm(date, !Date_IsLocal(), out); }

// Fields to a date value in the time-zone setting; a conversion that fails is a fatal error.
double FieldsToDate(int year, int month, int day, int hour, int minute, int second, bool clampYear) {
    struct tm fields = {};
    fields.tm_sec = second;
    fields.tm_min = minute;
    fields.tm_hour = hour;
    fields.tm_mday = day;
    // Scripts count months from 1, struct tm from 0.
    fields.tm_mon = month - 1;
    // Widened to 64 bits because subtracting 1900 from a year near INT_MIN would overflow an int.
    int64_t yearsSince1900 = int64_t{year} - 1900;
    // With clampYear, years before 1900 become 1900: 1850 gives -50, which is raised to 0.
    // date_create_datetime asks for this, date_create_date does not.
    if (clampYear && yearsSince1900 < 0) yearsSince1900 = 0;
    fields.tm_year = static_cast<int>(yearsSince1900);
    // By the C convention a negative value leaves it to the conversion to work out whether
    // daylight saving time applies.
    fields.tm_isdst = -1;
    int64_t seconds;
    if (!Date_TmToSeconds(&fields, !Date_IsLocal(), &seconds)) {
        Error_Fatal("invalid date conversion - dates earlier than 1 Jan 1970 will be incorrect");
        return kFailedDate;
    }
    return Date_FromSeconds(seconds);
}

// ---- current time and creation --------------------------------------------------------------

BUILTIN(F_DateCurrent) { Result_SetReal(result, Date_FromSeconds(static_cast<int64_t>(time(nullptr)))); }

BUILTIN(F_DateCreateDatetime) {
    Result_SetReal(result, FieldsToDate(VLGetInt32(args, 0), VLGetInt32(args, 1), VLGetInt32(args, 2),
                                        VLGetInt32(args, 3), VLGetInt32(args, 4), VLGetInt32(args, 5), true));
}

BUILTIN(F_DateCreateDate) {
    Result_SetReal(result, FieldsToDate(VLGetInt32(args, 0), VLGetInt32(args, 1), VLGetInt32(args, 2), 0, 0, 0, false));
}

// A time without a date is a time of day on day 0: the value date_time_of gives for a date at
// that time (in UTC), so date + time arithmetic and date_compare_time work with it.
BUILTIN(F_DateCreateTime) {
    // The hour and minute products are computed as doubles, so large arguments cannot overflow a
    // 32-bit integer.
    double seconds = static_cast<double>(VLGetInt32(args, 0)) * 3600 + static_cast<double>(VLGetInt32(args, 1)) * 60 +
                     VLGetInt32(args, 2);
    // The half second keeps the value clear of a whole-second boundary. For 1:30:00 it stores
    // 5400.5 seconds as a fraction of a day, and SecondOfDay floors that back to 5400; with
    // exactly 5400 a rounding error could give 5399.
    Result_SetReal(result, (seconds + 0.5) / kDateSecondsPerDay);
}

// ---- validity -------------------------------------------------------------------------------

bool ValidTime(int32_t hour, int32_t minute, int32_t second) {
    // The unsigned casts turn negative values into very large ones, so one comparison per field
    // rejects both ends. Second 60 is rejected, which leaves no room for leap seconds.
    return static_cast<uint32_t>(hour) <= 23 && static_cast<uint32_t>(minute) <= 59 &&
           static_cast<uint32_t>(second) <= 59;
}

BUILTIN(F_DateValidDatetime) {
    // Scripts pass year, month, day, while Date_IsValid takes the day first, hence the descending
    // indexes.
    bool valid = Date_IsValid(VLGetInt32(args, 2), VLGetInt32(args, 1), VLGetInt32(args, 0)) &&
                 ValidTime(VLGetInt32(args, 3), VLGetInt32(args, 4), VLGetInt32(args, 5));
    Result_SetReal(result, valid ? 1.0 : 0.0);
}

BUILTIN(F_DateValidDate) {
    Result_SetReal(result, Date_IsValid(VLGetInt32(args, 2), VLGetInt32(args, 1), VLGetInt32(args, 0)) ? 1.0 : 0.0);
}

BUILTIN(F_DateValidTime) {
    Result_SetReal(result, ValidTime(VLGetInt32(args, 0), VLGetInt32(args, 1), VLGetInt32(args, 2)) ? 1.0 : 0.0);
}

// ---- increments: always in UTC, the overflow normalised by the conversion back --------------

enum class Unit { Year, Month, Week, Day, Hour, Minute, Second };

// field + amount when it fits a calendar field.
bool AddToField(int* field, int64_t amount) {
    // The sum is made in 64 bits, so it can be tested against the int range before it is narrowed.
    // On failure the field keeps its old value.
    int64_t sum = *field + amount;
    if (sum < INT_MIN || sum > INT_MAX) return false;
    *field = static_cast<int>(sum);
    return true;
}

// Adds to a single calendar field and leaves carrying to the conversion back. 31 January plus one
// month becomes 31 February, which normalises to 3 March, or 2 March in a leap year; the day is
// not cut to the end of the month. A negative amount steps backwards in the same way.
template <Unit U>
BUILTIN(F_DateInc) {
    double date = VLGetReal(args, 0);
    // Held in 64 bits so that 7 * amount for weeks cannot overflow before AddToField checks the
    // range.
    int64_t amount = VLGetInt32(args, 1);
    struct tm fields;
    int64_t seconds;
    bool ok = Date_ToTm(date, true, &fields);
    if (ok) {
        switch (U) {
            case Unit::Year: ok = AddToField(&fields.tm_year, amount); break;
            case Unit::Month: ok = AddToField(&fields.tm_mon, amount); break;
            case Unit::Week: ok = AddToField(&fields.tm_mday, 7 * amount); break;
            case Unit::Day: ok = AddToField(&fields.tm_mday, amount); break;
            case Unit::Hour: ok = AddToField(&fields.tm_hour, amount); break;
            case Unit::Minute: ok = AddToField(&fields.tm_min, amount); break;
            case Unit::Second: ok = AddToField(&fields.tm_sec, amount); break;
        }
    }
    // The conversion runs only if the steps before it succeeded, and seconds is read only if the
    // conversion did. Any failure gives -1 rather than a fatal error.
    ok = ok && Date_TmToSeconds(&fields, true, &seconds);
    Result_SetReal(result, ok ? Date_FromSeconds(seconds) : -1.0);
}

// ---- getters --------------------------------------------------------------------------------

enum class Field { Year, Month, Day, Hour, Minute, Second, Weekday };

// One getter per calendar field, chosen at compile time. The fields are those of the current
// time-zone setting, so the same date can give another hour or day after date_set_timezone.
template <Field F>
BUILTIN(F_DateGet) {
    struct tm t;
    if (!BreakDown(VLGetReal(args, 0), &t)) {
        Result_SetReal(result, -1.0);
        return;
    }
    int value = 0;
    switch (F) {
        // struct tm counts years from 1900 and months from 0; both are shifted back to the numbers
        // scripts use.
        case Field::Year: value = t.tm_year + 1900; break;
        case Field::Month: value = t.tm_mon + 1; break;
        case Field::Day: value = t.tm_mday; break;
        case Field::Hour: value = t.tm_hour; break;
        case Field::Minute: value = t.tm_min; break;
        case Field::Second: value = t.tm_sec; break;
        // Weekdays run from 0 for Sunday to 6 for Saturday.
        case Field::Weekday: value = t.tm_wday; break;
    }
    Result_SetReal(result, value);
}

// dayOffset moves the date by whole days before the seconds are counted. The sum may pass the end
// of the month, such as 32 December, and is handed on unnormalised so that it still belongs to the
// same year.
int64_t SecondsIntoYear(const struct tm& t, int dayOffset) {
    return Date_SecondsIntoYear(t.tm_year + 1900, t.tm_mon + 1, t.tm_mday + dayOffset, t.tm_hour, t.tm_min, t.tm_sec);
}

// The day of the year counted from 1.
int64_t DayOfYear(const struct tm& t) { return SecondsIntoYear(t, 1) / 86400; }

// Whole sevens in the day number, not calendar weeks: days 1 to 6 of the year are week 0 and day 7
// starts week 1, whatever weekday the year began on.
BUILTIN(F_DateGetWeek) {
    struct tm t;
    Result_SetReal(result, BreakDown(VLGetReal(args, 0), &t) ? static_cast<double>(DayOfYear(t) / 7) : -1.0);
}

// Answers 0 for a date that cannot be broken down, a value no real day has because days count from
// 1. The week getter uses -1 because 0 is a real week there.
BUILTIN(F_DateGetDayOfYear) {
    struct tm t;
    Result_SetReal(result, BreakDown(VLGetReal(args, 0), &t) ? static_cast<double>(DayOfYear(t)) : 0.0);
}

// Complete units since the year began, counted from 0. 1 January 02:30 is 9000 seconds in, which
// gives hour 2, minute 150 and second 9000. A failed breakdown also gives 0, so the two cannot be
// told apart here.
template <int Divisor>
BUILTIN(F_DateGetUnitsOfYear) {
    struct tm t;
    Result_SetReal(result,
                   BreakDown(VLGetReal(args, 0), &t) ? static_cast<double>(SecondsIntoYear(t, 0) / Divisor) : 0.0);
}

// ---- spans and comparisons ------------------------------------------------------------------

template <int Numerator, int DenominatorTimes100>
BUILTIN(F_DateSpan) {
    // The absolute difference makes the order of the two dates irrelevant. Dates are measured in
    // days, so this is a span in days.
    double span = std::fabs(VLGetReal(args, 1) - VLGetReal(args, 0));
    // The divisor is passed in hundredths because an integer template argument cannot hold 365.25.
    // For months, 730.5 days * 12 / 365.25 gives 24. The fraction is kept, not rounded.
    Result_SetReal(result, span * Numerator / (DenominatorTimes100 / 100.0));
}

// Compares exactly, without the math epsilon, which is why the time comparison reduces its inputs
// to whole seconds first.
double CompareReals(double a, double b) { return a > b ? 1.0 : (a < b ? -1.0 : 0.0); }
double DatePart(double date) { return Real_TruncToInt32(date); }
// Truncation goes towards zero, so the part keeps the sign of the date: -1.25 gives -0.25, not
// 0.75.
double TimePart(double date) { return date - std::trunc(date); }

BUILTIN(F_DateCompareDatetime) { Result_SetReal(result, CompareReals(VLGetReal(args, 0), VLGetReal(args, 1))); }

BUILTIN(F_DateCompareDate) {
    Result_SetReal(result, CompareReals(DatePart(VLGetReal(args, 0)), DatePart(VLGetReal(args, 1))));
}

// Times of day compare by their whole seconds: the fractions of two dates at the same second on
// different days differ in their last bits, and must still compare equal.
double SecondOfDay(double date) {
    // The floor is taken on the magnitude and the sign put back afterwards, so negative times also
    // round towards zero. Flooring a negative value directly would move it a second further from
    // zero.
    double part = TimePart(date);
    return std::copysign(std::floor(std::fabs(part) * kDateSecondsPerDay), part);
}

BUILTIN(F_DateCompareTime) {
    Result_SetReal(result, CompareReals(SecondOfDay(VLGetReal(args, 0)), SecondOfDay(VLGetReal(args, 1))));
}

BUILTIN(F_DateDateOf) { Result_SetReal(result, DatePart(VLGetReal(args, 0))); }
BUILTIN(F_DateTimeOf) { Result_SetReal(result, TimePart(VLGetReal(args, 0))); }

// ---- text -----------------------------------------------------------------------------------

// The date in the user's locale, with the locale passed to the call: the process-wide locale
// never changes, so this is safe beside threads that format numbers.
void FormatDate(ScriptValue& result, double date, const char* format) {
    struct tm t;
    char text[1024];
    // The breakdown must come first, since it fills t for strftime_l. A return of 0 from
    // strftime_l means the text did not fit the buffer, whose contents are then unspecified, so
    // the fixed text is returned instead.
    if (!BreakDown(date, &t) || strftime_l(text, sizeof text, format, &t, Locale_User()) == 0) {
        Result_SetString(result, "invalid time");
        return;
    }
    Result_SetString(result, text);
}

// The formats are the locale's own: %c is date and time, %x the date alone and %X the time alone.
BUILTIN(F_DateDatetimeString) { FormatDate(result, VLGetReal(args, 0), "%c"); }
BUILTIN(F_DateDateString) { FormatDate(result, VLGetReal(args, 0), "%x"); }
BUILTIN(F_DateTimeString) { FormatDate(result, VLGetReal(args, 0), "%X"); }

// ---- months, years and today ----------------------------------------------------------------

BUILTIN(F_DateDaysInMonth) {
    struct tm t;
    bool ok = BreakDown(VLGetReal(args, 0), &t);
    // 0 days marks a date that could not be broken down.
    Result_SetReal(result, ok ? Date_DaysInMonth(t.tm_year + 1900, t.tm_mon + 1) : 0);
}

BUILTIN(F_DateDaysInYear) {
    struct tm t;
    bool ok = BreakDown(VLGetReal(args, 0), &t);
    // A date that cannot be broken down is answered with 365, the same as an ordinary year.
    Result_SetReal(result, ok && Date_IsLeapYear(t.tm_year + 1900) ? 366 : 365);
}

BUILTIN(F_DateLeapYear) {
    struct tm t;
    bool ok = BreakDown(VLGetReal(args, 0), &t);
    Result_SetReal(result, ok && Date_IsLeapYear(t.tm_year + 1900) ? 1.0 : 0.0);
}

BUILTIN(F_DateIsToday) {
    struct tm t, now;
    // Both breakdowns must succeed before the fields are compared; otherwise the answer is no.
    bool ok = BreakDown(VLGetReal(args, 0), &t) && Date_CurrentTm(&now);
    bool today = ok && t.tm_year == now.tm_year && t.tm_mon == now.tm_mon && t.tm_yday == now.tm_yday;
    Result_SetReal(result, today ? 1.0 : 0.0);
}

BUILTIN(F_DateSetTimezone) {
    // 0 (timezone_local) selects local time and any other value UTC. The setting stays in force
    // for later calls that create, read or format dates; values already held by scripts are not
    // changed.
    Date_SetLocal(VLGetInt32(args, 0) == 0);
    Result_SetReal(result, 0.0);
}

// Returns the same 0 or 1 that date_set_timezone accepts, so a script can save the setting and
// restore it later.
BUILTIN(F_DateGetTimezone) { Result_SetReal(result, Date_IsLocal() ? 0.0 : 1.0); }

}  // namespace

// The number in each row is the argument count and has to match the highest index the function
// reads. The three date_current names share one function, so date_current_date also carries the
// time of day; date_date_of removes it. In the span rows the first template number is the units in
// one period and the second is that period's length in hundredths of a day.
constexpr BuiltinRow kDateBuiltins[] = {
    {"date_current_datetime", F_DateCurrent, 0},
    {"date_current_date", F_DateCurrent, 0},
    {"date_current_time", F_DateCurrent, 0},
    {"date_create_datetime", F_DateCreateDatetime, 6},
    {"date_create_date", F_DateCreateDate, 3},
    {"date_create_time", F_DateCreateTime, 3},
    {"date_valid_datetime", F_DateValidDatetime, 6},
    {"date_valid_date", F_DateValidDate, 3},
    {"date_valid_time", F_DateValidTime, 3},
    {"date_inc_year", F_DateInc<Unit::Year>, 2},
    {"date_inc_month", F_DateInc<Unit::Month>, 2},
    {"date_inc_week", F_DateInc<Unit::Week>, 2},
    {"date_inc_day", F_DateInc<Unit::Day>, 2},
    {"date_inc_hour", F_DateInc<Unit::Hour>, 2},
    {"date_inc_minute", F_DateInc<Unit::Minute>, 2},
    {"date_inc_second", F_DateInc<Unit::Second>, 2},
    {"date_get_year", F_DateGet<Field::Year>, 1},
    {"date_get_month", F_DateGet<Field::Month>, 1},
    {"date_get_week", F_DateGetWeek, 1},
    {"date_get_day", F_DateGet<Field::Day>, 1},
    {"date_get_hour", F_DateGet<Field::Hour>, 1},
    {"date_get_minute", F_DateGet<Field::Minute>, 1},
    {"date_get_second", F_DateGet<Field::Second>, 1},
    {"date_get_weekday", F_DateGet<Field::Weekday>, 1},
    {"date_get_day_of_year", F_DateGetDayOfYear, 1},
    {"date_get_hour_of_year", F_DateGetUnitsOfYear<3600>, 1},
    {"date_get_minute_of_year", F_DateGetUnitsOfYear<60>, 1},
    {"date_get_second_of_year", F_DateGetUnitsOfYear<1>, 1},
    {"date_year_span", F_DateSpan<1, 36525>, 2},
    {"date_month_span", F_DateSpan<12, 36525>, 2},
    {"date_week_span", F_DateSpan<1, 700>, 2},
    {"date_day_span", F_DateSpan<1, 100>, 2},
    {"date_hour_span", F_DateSpan<24, 100>, 2},
    {"date_minute_span", F_DateSpan<1440, 100>, 2},
    {"date_second_span", F_DateSpan<86400, 100>, 2},
    {"date_compare_datetime", F_DateCompareDatetime, 2},
    {"date_compare_date", F_DateCompareDate, 2},
    {"date_compare_time", F_DateCompareTime, 2},
    {"date_date_of", F_DateDateOf, 1},
    {"date_time_of", F_DateTimeOf, 1},
    {"date_datetime_string", F_DateDatetimeString, 1},
    {"date_date_string", F_DateDateString, 1},
    {"date_time_string", F_DateTimeString, 1},
    {"date_days_in_month", F_DateDaysInMonth, 1},
    {"date_days_in_year", F_DateDaysInYear, 1},
    {"date_leap_year", F_DateLeapYear, 1},
    {"date_is_today", F_DateIsToday, 1},
    {"date_set_timezone", F_DateSetTimezone, 1},
    {"date_get_timezone", F_DateGetTimezone, 0},
};
const BuiltinTable Date_Builtins = kDateBuiltins;
