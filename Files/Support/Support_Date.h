#pragma once
// Calendar dates as scripts see them: a date is a double counting days since 30 December 1899,
// 00:00 UTC, with the time of day as its fraction (25569 is 1 January 1970). Calendar arithmetic is
// the C library's (timegm/mktime to seconds, gmtime_r/localtime_r back), through its thread-safe
// calls only. Dates from 1 January 1970 to the end of the year 3000 convert; others do not.

#include <cstdint>
#include <ctime>

constexpr double kDateUnixEpoch = 25569.0;  // 1 January 1970 as a date value
constexpr double kDateSecondsPerDay = 86400.0;

// The runner-wide time-zone setting: local time (the start) or UTC.
void Date_SetLocal(bool local);
bool Date_IsLocal();

// Whole seconds since 1970 as a date value: (t + 0.5) / 86400 + 25569. The half second makes the
// truncating conversion back land on the same second.
double Date_FromSeconds(int64_t seconds);
// Breaks a date down (local time or UTC); false when it lies outside the supported range.
bool Date_ToTm(double date, bool utc, struct tm* out);
// Converts broken-down fields (normalising overflow: month 13 is January of the next year) to
// seconds since 1970; false when the result lies outside the supported range.
bool Date_TmToSeconds(struct tm* fields, bool utc, int64_t* seconds);
// The current time, broken down by the time-zone setting (for current_year and its like).
bool Date_CurrentTm(struct tm* out);

// The Gregorian rule: divisible by 4 and not by 100, or divisible by 400.
bool Date_IsLeapYear(int year);
// Days in a month (1-12) of a year; 0 for a month outside 1-12.
int Date_DaysInMonth(int year, int month);
// month 1-12, day 1 to the month's length, year 1970 or later.
bool Date_IsValid(int day, int month, int year);
// Seconds from 1 January 00:00:00 of the year: ((days of the months before + day - 1) × 24 + hour)
// × 3600 + minute × 60 + second; 0 for a negative year.
int64_t Date_SecondsIntoYear(int year, int month, int day, int hour, int minute, int second);
