#pragma once
// Calendar arithmetic of the script object model's dates: a time value counts milliseconds from
// 1 January 1970 00:00:00 UTC, a day is 86,400,000 ms, and the proleptic Gregorian calendar holds
// for every year. NaN is the invalid time value.

constexpr double kMsPerDay = 86400000.0;

double DayFromYear(double year);
double DaysInYear(double year);
double TimeFromYear(double year);
// The largest year whose first millisecond is at or before t (either side of 1970).
double YearFromTime(double t);
double MonthFromTime(double t);  // 0 to 11
double DateFromTime(double t);   // 1 to 31

double MakeTime(double hour, double minute, double second, double ms);
double MakeDay(double year, double month, double date);
double MakeDate(double day, double time);
