/*
 * Runs the date built-ins by their script names and checks the numbers and texts they return. A
 * date is a count of days in which 25569 is 1 January 1970, with the time of day as the fraction.
 * The fixture puts each test in UTC and sets local time again afterwards, so a test that needs
 * another zone switches for itself. Many expected dates are built with date_create_datetime, the
 * call that the first test checks against its parts.
 */
#include <clocale>
#include <cstdlib>
#include <ctime>

#include "Files/Function/FunctionTesting.h"
#include "Files/Support/Support_Date.h"

namespace {

class DateBuiltins : public ::testing::Test {
protected:
    void SetUp() override { CallReal("date_set_timezone", {R(1)}); }  // UTC: results do not depend on the machine
    void TearDown() override { Date_SetLocal(true); }

    static double DateTime(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
        return CallReal("date_create_datetime", {R(y), R(mo), R(d), R(h), R(mi), R(s)});
    }
    static double Get(const char* name, double date) { return CallReal(name, {R(date)}); }
};

TEST_F(DateBuiltins, FieldsRoundTripThroughADate) {
    double d = DateTime(2021, 7, 14, 13, 45, 30);
    EXPECT_EQ(Get("date_get_year", d), 2021);
    EXPECT_EQ(Get("date_get_month", d), 7);
    EXPECT_EQ(Get("date_get_day", d), 14);
    EXPECT_EQ(Get("date_get_hour", d), 13);
    EXPECT_EQ(Get("date_get_minute", d), 45);
    EXPECT_EQ(Get("date_get_second", d), 30);
    EXPECT_EQ(Get("date_get_weekday", d), 3);  // a Wednesday
    // The epoch and the half second that makes the conversion back land on the same second.
    EXPECT_DOUBLE_EQ(DateTime(1970, 1, 1), 25569 + 0.5 / 86400);
    EXPECT_EQ(Get("date_get_year", DateTime(1970, 1, 1)), 1970);
    EXPECT_EQ(CallReal("date_create_date", {R(2021), R(7), R(14)}), DateTime(2021, 7, 14));
}

TEST_F(DateBuiltins, OutOfRangeFieldsCarryOver) {
    // 2020 is a leap year, so 30 February is one day past the 29th and becomes 1 March.
    double d = CallReal("date_create_date", {R(2020), R(2), R(30)});
    EXPECT_EQ(Get("date_get_month", d), 3);
    EXPECT_EQ(Get("date_get_day", d), 1);
    double m = DateTime(2020, 13, 1);
    EXPECT_EQ(Get("date_get_year", m), 2021);
    EXPECT_EQ(Get("date_get_month", m), 1);
}

TEST_F(DateBuiltins, Validity) {
    // Both sides of the leap rule are here: 2000 divides by 400 and has a 29 February, 2100
    // divides by 100 but not by 400 and has none. 31 December 1969 is a real day but lies before
    // the first year accepted.
    struct Case {
        int y, m, d;
        double valid;
    } cases[] = {{2020, 2, 30, 0},  {2000, 2, 29, 1}, {2100, 2, 29, 0},  {2024, 2, 29, 1},
                 {1969, 12, 31, 0}, {2020, 0, 1, 0},  {2020, 12, 31, 1}, {2020, 4, 31, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(CallReal("date_valid_date", {R(c.y), R(c.m), R(c.d)}), c.valid) << c.y << "-" << c.m << "-" << c.d;
    }
    EXPECT_EQ(CallReal("date_valid_time", {R(23), R(59), R(59)}), 1.0);
    EXPECT_EQ(CallReal("date_valid_time", {R(-1), R(0), R(0)}), 0.0);
    EXPECT_EQ(CallReal("date_valid_datetime", {R(2020), R(1), R(1), R(24), R(0), R(0)}), 0.0);
    EXPECT_EQ(CallReal("date_valid_datetime", {R(2020), R(1), R(1), R(12), R(0), R(0)}), 1.0);
}

TEST_F(DateBuiltins, CountsWithinTheYear) {
    // These two fit the day number divided by 7 and rounded down: the 6th gives 0, the 7th gives
    // 1.
    EXPECT_EQ(Get("date_get_week", DateTime(2021, 1, 6)), 0);
    EXPECT_EQ(Get("date_get_week", DateTime(2021, 1, 7)), 1);
    EXPECT_EQ(Get("date_get_day_of_year", DateTime(2021, 1, 1)), 1);
    // Days of the year count from 1, so the last day of a leap year is 366, while seconds, minutes
    // and hours count from 0: 3:00 on 2 January is 24 + 3 = 27 hours.
    EXPECT_EQ(Get("date_get_day_of_year", DateTime(2020, 12, 31)), 366);
    EXPECT_EQ(Get("date_get_second_of_year", DateTime(2021, 1, 1, 0, 0, 5)), 5);
    EXPECT_EQ(Get("date_get_hour_of_year", DateTime(2021, 1, 2, 3)), 27);
    EXPECT_EQ(Get("date_get_minute_of_year", DateTime(2021, 1, 1, 1, 2)), 62);
    EXPECT_EQ(Get("date_days_in_month", DateTime(2020, 2, 10)), 29);
    EXPECT_EQ(Get("date_days_in_year", DateTime(2100, 6, 1)), 365);
    EXPECT_EQ(Get("date_leap_year", DateTime(2000, 6, 1)), 1);
}

// The fallback differs by call: -1 for the year, the week and an increment, 0 for the day of the
// year and the days in a month, 365 for the length of a year.
TEST_F(DateBuiltins, DatesThatCannotBeBrokenDownGiveDefaults) {
    const double before1970 = 1000;  // 1902
    EXPECT_EQ(Get("date_get_year", before1970), -1);
    EXPECT_EQ(Get("date_get_week", before1970), -1);
    EXPECT_EQ(Get("date_get_day_of_year", before1970), 0);
    EXPECT_EQ(Get("date_days_in_month", before1970), 0);
    EXPECT_EQ(Get("date_days_in_year", before1970), 365);
    EXPECT_EQ(CallReal("date_inc_day", {R(before1970), R(1)}), -1);
    EXPECT_EQ(CallText("date_datetime_string", {R(before1970)}), "invalid time");
    EXPECT_EQ(Get("date_get_year", 1e12), -1);  // far beyond the year 3000
    EXPECT_EQ(Get("date_get_year", std::nan("")), -1);
}

TEST_F(DateBuiltins, CreatingADateBefore1970IsFatal) {
    EXPECT_FATAL(CallReal("date_create_date", {R(1969), R(6), R(1)}),
                 "invalid date conversion - dates earlier than 1 Jan 1970 will be incorrect");
    // With errors held back by this object the call returns, so its value can be checked. It is -1
    // second put through the usual formula, half a second before the epoch and not a day in June
    // 1969.
    QuietErrors quiet;
    EXPECT_DOUBLE_EQ(CallReal("date_create_date", {R(1969), R(6), R(1)}), (-1 + 0.5) / 86400 + 25569);
    EXPECT_TRUE(quiet.Seen());
}

TEST_F(DateBuiltins, IncrementsNormaliseInUTC) {
    double jan31 = DateTime(2021, 1, 31, 10, 20, 30);
    // 31 February 2021 does not exist; three days past the 28th is 3 March. In the leap year below
    // it is two days past the 29th, 2 March.
    double moved = CallReal("date_inc_month", {R(jan31), R(1)});
    EXPECT_EQ(Get("date_get_month", moved), 3);
    EXPECT_EQ(Get("date_get_day", moved), 3);
    EXPECT_EQ(Get("date_get_hour", moved), 10);
    EXPECT_EQ(Get("date_get_second", moved), 30);
    double leap = CallReal("date_inc_month", {R(DateTime(2020, 1, 31)), R(1)});
    EXPECT_EQ(Get("date_get_day", leap), 2);
    struct Case {
        const char* name;
        int amount;
        double expected;
    } cases[] = {
        {"date_inc_year", 1, DateTime(2022, 1, 31, 10, 20, 30)},
        {"date_inc_week", -1, DateTime(2021, 1, 24, 10, 20, 30)},
        {"date_inc_day", 1, DateTime(2021, 2, 1, 10, 20, 30)},
        {"date_inc_hour", 14, DateTime(2021, 2, 1, 0, 20, 30)},
        {"date_inc_minute", -21, DateTime(2021, 1, 31, 9, 59, 30)},
        {"date_inc_second", 30, DateTime(2021, 1, 31, 10, 21, 0)},
    };
    for (const Case& c : cases) EXPECT_EQ(CallReal(c.name, {R(jan31), R(c.amount)}), c.expected) << c.name;
    EXPECT_EQ(CallReal("date_inc_year", {R(jan31), R(-100)}), -1.0);  // before 1970
}

TEST_F(DateBuiltins, ComparisonsSpansAndParts) {
    double morning = DateTime(2021, 5, 5, 8), evening = DateTime(2021, 5, 5, 20);
    EXPECT_EQ(CallReal("date_compare_date", {R(morning), R(evening)}), 0);
    EXPECT_EQ(CallReal("date_compare_datetime", {R(morning), R(evening)}), -1);
    EXPECT_EQ(CallReal("date_compare_datetime", {R(evening), R(morning)}), 1);
    EXPECT_EQ(CallReal("date_compare_time", {R(evening), R(DateTime(2020, 1, 1, 9))}), 1);
    // The same second on different days is equal, though the fractions of dates far apart differ
    // in their last bits (as they do for these two).
    double early = DateTime(2021, 2, 1, 10, 6, 5), late = DateTime(2100, 9, 3, 10, 6, 5);
    // Without this guard the next check could pass on two equal fractions and prove nothing about
    // differing last bits.
    ASSERT_NE(early - std::trunc(early), late - std::trunc(late));
    EXPECT_EQ(CallReal("date_compare_time", {R(early), R(late)}), 0);
    EXPECT_EQ(CallReal("date_compare_time", {R(DateTime(2021, 2, 1, 7, 6, 5)), R(DateTime(2021, 2, 1, 7, 6, 6))}), -1);
    // A span has no sign: the later date comes first here and second in the next line, and both
    // results are positive.
    EXPECT_NEAR(CallReal("date_hour_span", {R(evening), R(morning)}), 12, 1e-9);
    EXPECT_NEAR(CallReal("date_day_span", {R(morning), R(morning + 3)}), 3, 1e-9);
    EXPECT_NEAR(CallReal("date_year_span", {R(0), R(365.25)}), 1, 1e-12);
    EXPECT_NEAR(CallReal("date_week_span", {R(0), R(14)}), 2, 1e-12);
    EXPECT_NEAR(CallReal("date_second_span", {R(0), R(1)}), 86400, 1e-9);
    EXPECT_EQ(CallReal("date_date_of", {R(morning)}), std::trunc(morning));
    EXPECT_DOUBLE_EQ(CallReal("date_time_of", {R(evening)}), evening - std::trunc(evening));
    // A time alone is a time of day, comparable with the time of any date.
    double eight = CallReal("date_create_time", {R(8), R(0), R(0)});
    EXPECT_EQ(CallReal("date_compare_time", {R(eight), R(morning)}), 0);
    EXPECT_EQ(Get("date_get_hour", std::trunc(morning) + eight), 8);
}

TEST_F(DateBuiltins, CurrentTimeAndToday) {
    double now = CallReal("date_current_datetime");
    double date = CallReal("date_current_date");
    // Two seconds of slack cover the clock moving between the calls. The date call is held to it
    // too, so it carries the time of day and is not cut to midnight.
    EXPECT_NEAR(date, now, 2.0 / 86400);
    EXPECT_NEAR(CallReal("date_current_time"), now, 2.0 / 86400);
    EXPECT_NEAR(now, Date_FromSeconds(time(nullptr)), 2.0 / 86400);
    EXPECT_EQ(Get("date_is_today", now), 1);
    EXPECT_EQ(Get("date_is_today", now - 2), 0);
}

TEST_F(DateBuiltins, TimeZoneSettingChoosesLocalOrUTC) {
    EXPECT_EQ(CallReal("date_get_timezone"), 1);
    const char* saved = std::getenv("TZ");
    // The text is copied because setenv may change what getenv pointed at; after that the pointer
    // serves only to tell an unset variable from an empty one.
    std::string savedTz = saved ? saved : "";
    setenv("TZ", "EST5", 1);  // five hours behind UTC, no daylight saving
    tzset();
    CallReal("date_set_timezone", {R(0)});
    EXPECT_EQ(CallReal("date_get_timezone"), 0);
    double localMidnight = DateTime(2020, 1, 1);
    EXPECT_EQ(Get("date_get_hour", localMidnight), 0);
    CallReal("date_set_timezone", {R(1)});
    // The stored date is a moment, not a set of fields: midnight five hours behind UTC reads as 5
    // once UTC is chosen.
    EXPECT_EQ(Get("date_get_hour", localMidnight), 5);
    if (saved) {
        setenv("TZ", savedTz.c_str(), 1);
    } else {
        unsetenv("TZ");
    }
    tzset();
}

TEST_F(DateBuiltins, TextUsesTheUserLocaleWithoutChangingTheProcessLocale) {
    double d = DateTime(2021, 7, 14, 13, 45, 30);
    std::string full = CallText("date_datetime_string", {R(d)});
    std::string time = CallText("date_time_string", {R(d)});
    // Only minutes and seconds are looked for, since a locale may write the hour as 13 or as 1
    // with a PM mark.
    EXPECT_NE(full.find("45:30"), std::string::npos) << full;
    EXPECT_NE(time.find("45:30"), std::string::npos) << time;
    EXPECT_FALSE(CallText("date_date_string", {R(d)}).empty());
    // A null locale only asks for the current setting; "C" is what a program starts with.
    EXPECT_STREQ(std::setlocale(LC_ALL, nullptr), "C");
}

}  // namespace
