/*
 * Converts between script dates, seconds since 1970 and broken-down calendar fields. A date is
 * first turned into whole seconds, which the C library then splits in UTC or local time; the way
 * back goes from fields to seconds to a date. An atomic flag holds the runner's time-zone setting,
 * and Date_CurrentTm follows it, while the two conversions take the zone from their caller.
 */
#include "Files/Support/Support_Date.h"

#include <atomic>
#include <cmath>

namespace {

// 3000-12-31 23:59:59 UTC: the last second the runner's calendar accepts.
constexpr int64_t kLastSecond = 32535215999LL;

std::atomic<bool> g_local{true};

bool InRange(int64_t seconds) { return seconds >= 0 && seconds <= kLastSecond; }

}  // namespace

void Date_SetLocal(bool local) { g_local.store(local); }
bool Date_IsLocal() { return g_local.load(); }

double Date_FromSeconds(int64_t seconds) {
    return (static_cast<double>(seconds) + 0.5) / kDateSecondsPerDay + kDateUnixEpoch;
}

bool Date_ToTm(double date, bool utc, struct tm* out) {
    double seconds = (date - kDateUnixEpoch) * kDateSecondsPerDay;
    // The range is tested before the cast, since converting a double that doesn't fit an integer
    // is undefined.
    if (!(seconds >= 0.0 && seconds < static_cast<double>(kLastSecond + 1))) return false;  // NaN too
    time_t t = static_cast<time_t>(static_cast<int64_t>(seconds));
    return utc ? gmtime_r(&t, out) != nullptr : localtime_r(&t, out) != nullptr;
}

bool Date_TmToSeconds(struct tm* fields, bool utc, int64_t* seconds) {
    time_t t = utc ? timegm(fields) : mktime(fields);
    // The C library reports failure as -1, which also means one second before 1970; both are
    // refused. By then it may have normalised the caller's fields in place.
    if (t == static_cast<time_t>(-1) || !InRange(static_cast<int64_t>(t))) return false;
    *seconds = static_cast<int64_t>(t);
    return true;
}

bool Date_CurrentTm(struct tm* out) {
    time_t now = time(nullptr);
    return Date_IsLocal() ? localtime_r(&now, out) != nullptr : gmtime_r(&now, out) != nullptr;
}

bool Date_IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int Date_DaysInMonth(int year, int month) {
    static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12) return 0;
    return month == 2 && Date_IsLeapYear(year) ? 29 : kDays[month - 1];
}

bool Date_IsValid(int day, int month, int year) {
    return year >= 1970 && month >= 1 && month <= 12 && day >= 1 && day <= Date_DaysInMonth(year, month);
}

int64_t Date_SecondsIntoYear(int year, int month, int day, int hour, int minute, int second) {
    if (year < 0) return 0;
    int64_t days = 0;
    // For 1 March 2024 this adds 31 + 29 = 60 days, giving 60 × 86400 = 5184000 seconds at
    // midnight.
    for (int m = 1; m < month && m <= 12; ++m) days += Date_DaysInMonth(year, m);
    return ((days + day - 1) * 24 + hour) * 3600 + int64_t{minute} * 60 + second;
}
