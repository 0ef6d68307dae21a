// String, RegExp and Date objects and the pattern methods, called as script code calls them.
#include <gtest/gtest.h>
#include <pcre.h>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <ctime>
#include <string>
#include <vector>

#include "Files/Base/Console.h"
#include "Files/Base/CapturedConsole.h"
#include "Files/Code/CompiledInterface.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Code/ValueTesting.h"
#include "Files/Object/Instance.h"
#include "Files/javascript/JS_Calendar.h"
#include "Files/javascript/JS_Exception.h"
#include "Files/javascript/JS_Object.h"
#include "Files/javascript/JS_PatternLength.h"
#include "Files/javascript/JS_PropertyIterator.h"
#include "Files/javascript/JS_Standard.h"
#include "Files/javascript/JS_TextObjects.h"
#include "tests/support/RunnerTest.h"

namespace {

// A null from ScriptValue_GetCString becomes the empty text, because building a std::string from a
// null pointer is undefined. A check against "" therefore cannot tell an empty string from a value
// that has no text. The value stays the caller's to free.
std::string TextObjectText(const ScriptValue& value) {
    const char* text = ScriptValue_GetCString(&value);
    return text ? text : "";
}

// The text goes over as a C string, so a zero byte inside it would end it early. Whoever holds the
// result releases it with ScriptValue_Free, or hands it to Call, which frees its arguments.
ScriptValue Text(const std::string& text) {
    ScriptValue value;
    ScriptValue_InitString(&value, text.c_str());
    return value;
}

ScriptValue Number(double x) { return ScriptValue::Real(x); }

// One code point, four UTF-8 bytes and two UTF-16 units (D83D DE00), so byte, unit and code point
// positions after it all differ.
const char* const kSmile = "\xF0\x9F\x98\x80";  // U+1F600

// Gives each test a fresh object model: a global object, the standard objects on it, errors that
// are marked but not raised, and a console whose text the test can read. Values returned by Call
// live until TearDown, so tests may compare them without freeing them.
class TextObjects : public RunnerTest {
protected:
    void SetUp() override {
        RunnerTest::SetUp();
        Variable_InitNameTables(4, 4, 0);
        Variable_SetObjectModel(true);
        // The global object has to exist before JS_InitStandardObjects runs; tests later look up
        // String and Date on it.
        g_GlobalObject = VLObjectBase_Alloc(1, VALUE_UNSET, false);
        JS_SetOrdinary(g_GlobalObject, "global");
        m_quiet.emplace();  // a throw outside the interpreter finds no handler: only marked
        JS_InitStandardObjects();
        // The old console pointer is put back in TearDown, because the capturing console is a
        // member and dies with the fixture.
        m_savedConsole = ReleaseConsole;
        ReleaseConsole = &console;
    }
    void TearDown() override {
        m_quiet.reset();
        ReleaseConsole = m_savedConsole;
        // Kept values are released before the global object is dropped and the runner reset, while
        // the runtime they belong to is still set up.
        for (ScriptValue& value : m_kept) ScriptValue_Free(&value);
        g_GlobalObject = nullptr;
        Runner_ResetAll();
    }

    // Optional so that its lifetime can start in SetUp after the base fixture is ready and end at
    // the top of TearDown, not at construction and destruction of the fixture.
    std::optional<QuietErrors> m_quiet;

    // A value the fixture frees at the end.
    ScriptValue& Keep(ScriptValue value) {
        m_kept.push_back(value);
        // The reference points into a vector, and the next Keep may move its elements. Take its
        // address within the same expression, as in JS_Put(rx, &Keep(...), ...), and do not hold
        // it longer.
        return m_kept.back();
    }

    // Calls the constructor directly, with no receiver. The argument is freed straight afterwards,
    // so the object has to hold its text independently of it.
    VLObjectBase* StringObject(const std::string& text) {
        ScriptValue object, argument = Text(text);
        JS_StringConstruct(object, nullptr, nullptr, 1, &argument);
        ScriptValue_Free(&argument);
        return object.obj;
    }

    // Without flags the argument count is 1, so the constructor sees the flags as absent. On a
    // failed construction the result is null and the exception stays pending, which lets the test
    // read it with Thrown().
    VLObjectBase* RegExp(const std::string& pattern, const char* flags = nullptr) {
        ScriptValue object;
        ScriptValue args[2] = {Text(pattern), flags ? Text(flags) : ScriptValue()};
        JS_RegExpConstruct(object, nullptr, nullptr, flags ? 2 : 1, args);
        for (ScriptValue& arg : args) ScriptValue_Free(&arg);
        return object.Kind() == VALUE_OBJECT && !JS_ExceptionPending() ? object.obj : nullptr;
    }

    // Calls the receiver's method (found along its prototype chain) with the arguments.
    ScriptValue Call(VLObjectBase* receiver, const char* name, std::vector<ScriptValue> args = {}) {
        ScriptValue method, result;
        EXPECT_EQ(JS_Get(receiver, &method, name), CONV_DONE);
        EXPECT_TRUE(JS_IsFunctionObject(&method)) << name;
        // EXPECT_TRUE records a failure but goes on, so the check is repeated here to keep a value
        // that is no function from being cast and called. The result then stays a default value.
        if (JS_IsFunctionObject(&method)) {
            JS_CallFunction(receiver, &result, static_cast<CScriptRef*>(method.obj), static_cast<int>(args.size()),
                            args.data());
        }
        // Arguments are handed over: string values passed in are released here, so the caller's
        // copies must not be used or freed after the call.
        for (ScriptValue& arg : args) ScriptValue_Free(&arg);
        ScriptValue_Free(&method);
        // Registered with the fixture, so the returned copy stays valid until TearDown and the
        // caller must not free it.
        return Keep(result);
    }
    ScriptValue Method(const std::string& text, const char* name, std::vector<ScriptValue> args = {}) {
        return Call(StringObject(text), name, std::move(args));
    }
    std::string MethodText(const std::string& text, const char* name, std::vector<ScriptValue> args = {}) {
        return TextObjectText(Method(text, name, std::move(args)));
    }

    // The pending exception as "Name: message"; clears it.
    std::string Thrown() {
        // With nothing pending the text is "(nothing thrown)", so a comparison with an expected
        // error fails readably. The reset at the end matters as well: an exception left pending
        // would be seen by the next check, RegExp() among them.
        const ScriptValue* pending = JS_PendingException();
        std::string text = "(nothing thrown)";
        if (pending->Kind() == VALUE_OBJECT && pending->obj) {
            ScriptValue name, message;
            JS_Get(pending->obj, &name, "name");
            JS_Get(pending->obj, &message, "message");
            text = TextObjectText(name) + ": " + TextObjectText(message);
            ScriptValue_Free(&name);
            ScriptValue_Free(&message);
        }
        JS_ResetExceptions();
        return text;
    }

    // The texts of an Array's elements ("undefined" for undefined ones).
    std::vector<std::string> Elements(const ScriptValue& array) {
        std::vector<std::string> out;
        // Marks a result such as the null of a failed exec, which would otherwise look like an
        // empty array.
        if (array.Kind() != VALUE_OBJECT) return {"(not an array)"};
        ScriptValue length;
        JS_Get(array.obj, &length, "length");
        for (int i = 0; i < static_cast<int>(length.real); ++i) {
            ScriptValue key = Number(i), element;
            JS_GetByKey(&array, &key, &element);
            out.push_back(element.Kind() == VALUE_UNDEFINED ? "undefined" : TextObjectText(element));
            ScriptValue_Free(&element);
        }
        return out;
    }

    // Output gathers over the whole test, so a test that checks a second message clears the text
    // first.
    CapturedConsole console;

private:
    tagIConsole* m_savedConsole = nullptr;
    std::vector<ScriptValue> m_kept;
};

using Texts = std::vector<std::string>;

// ---- calendar ----------------------------------------------------------------------------------

TEST(Calendar, YearsDaysAndMonthsOnBothSidesOf1970) {
    EXPECT_EQ(DayFromYear(1970), 0);
    // 30 years of 365 days are 10950, and the seven leap days from 1972 to 1996 make 10957.
    EXPECT_EQ(DayFromYear(2000), 10957);
    EXPECT_EQ(DayFromYear(1969), -365);
    // Months count from 0 and dates from 1. The time -1 is the last millisecond of 1969, and the
    // last row is one millisecond before year -1 starts, so it falls on 31 December of year -2.
    struct {
        double t, year, month, date;
    } cases[] = {
        {0, 1970, 0, 1},
        {-1, 1969, 11, 31},
        {946684799999, 1999, 11, 31},
        {946684800000, 2000, 0, 1},
        {MakeDate(MakeDay(2020, 1, 29), 0), 2020, 1, 29},
        {MakeDate(MakeDay(2020, 2, 1), 0), 2020, 2, 1},
        {MakeDate(MakeDay(1600, 11, 31), 0), 1600, 11, 31},
        {MakeDate(MakeDay(-1, 0, 1), -1), -2, 11, 31},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(YearFromTime(c.t), c.year) << c.t;
        EXPECT_EQ(MonthFromTime(c.t), c.month) << c.t;
        EXPECT_EQ(DateFromTime(c.t), c.date) << c.t;
    }
}

// The year of a time value is worked out, not searched for: it is the largest year whose first
// millisecond is at or before the time on both sides of 1970 and far from it, and a time as large
// as a number gets still has one (stepping a year at a time never ended for 1e300).
TEST(Calendar, TheYearOfATimeIsTheLastYearStartedByThen) {
    std::vector<double> times;
    // The step is about 2,465 years and not a whole number of days, so the samples fall at
    // changing points within the year. Time values are whole milliseconds, hence the floor.
    for (double t = -1e17; t <= 1e17; t += 7.77777777777e13) times.push_back(std::floor(t));
    for (double y :
         {-2147483648.0, -271821.0, -1.0, 0.0, 1.0, 1600.0, 1900.0, 1970.0, 2000.0, 2100.0, 275760.0, 2147483647.0}) {
        times.push_back(TimeFromYear(y));
        // The last millisecond of the year before is where a result off by one would show. Near
        // the 32-bit limits neighbouring doubles are 8192 ms apart, so there the subtraction
        // rounds away and the same time is checked twice.
        times.push_back(TimeFromYear(y) - 1);
    }
    for (double t : times) {
        const double y = YearFromTime(t);
        EXPECT_LE(TimeFromYear(y), t) << t;
        EXPECT_GT(TimeFromYear(y + 1), t) << t;
    }
    // 8.64e15 ms is 100,000,000 days, the range ECMAScript gives a time value on either side of
    // 1970.
    EXPECT_EQ(YearFromTime(8.64e15), 275760);
    EXPECT_EQ(YearFromTime(-8.64e15), -271821);
    for (double t : {1e24, -1e24, 1e300, -1e300, 1.7976931348623157e308})
        EXPECT_TRUE(std::isfinite(YearFromTime(t))) << t;
    // An average year is about 3.156e10 ms, so 1e300 ms lie near year 3.17e289. The bound is loose
    // because doubles of this size cannot name a single year.
    EXPECT_GT(YearFromTime(1e300), 3e289);
    EXPECT_LT(YearFromTime(-1e300), -3e289);
    EXPECT_TRUE(std::isnan(YearFromTime(NAN)));
}

// Out-of-range parts carry into their neighbours: month -1 of 2020 is December 2019, month 12 is
// January 2021, and day 0 is the last day of the month before. The differences of 29 and 28 days
// are the lengths of February in a leap and a common year.
TEST(Calendar, CompositionCarriesMonthsAndDays) {
    EXPECT_EQ(MakeDay(2020, -1, 1), MakeDay(2019, 11, 1));
    EXPECT_EQ(MakeDay(2020, 12, 1), MakeDay(2021, 0, 1));
    EXPECT_EQ(MakeDay(2020, 0, 0), MakeDay(2019, 11, 31));
    EXPECT_EQ(MakeDay(2020, 2, 1) - MakeDay(2020, 1, 1), 29);
    EXPECT_EQ(MakeDay(2019, 2, 1) - MakeDay(2019, 1, 1), 28);
    // 3,600,000 + 120,000 + 3,000 + 4; the fraction of the milliseconds is dropped. The next line
    // shows that the drop goes downward and not toward zero, as -0.5 becomes -1.
    EXPECT_EQ(MakeTime(1, 2, 3, 4.9), 3723004);
    EXPECT_EQ(MakeTime(0, 0, 0, -0.5), -1);
    EXPECT_TRUE(std::isnan(MakeDate(NAN, 0)));
    EXPECT_TRUE(std::isnan(MakeDay(INFINITY, 0, 1)));
}

// ---- dates -------------------------------------------------------------------------------------

TEST_F(TextObjects, DatesAreUtcWhateverTheTimeZone) {
    const char* saved = std::getenv("TZ");
    // Copied at once, because the setenv below may invalidate the pointer that getenv returned.
    const std::string savedZone = saved ? saved : "";
    // New York is five hours behind UTC in January, so a constructor reading its parts as local
    // time would print 15:00 and not 10:00. tzset makes the C library take up the new zone.
    setenv("TZ", "America/New_York", 1);
    tzset();
    ScriptValue date;
    ScriptValue args[] = {Number(2020), Number(0), Number(1), Number(10)};
    JS_Date_Construct(date, nullptr, nullptr, 4, args);
    EXPECT_EQ(TextObjectText(Call(date.obj, "toISOString")), "2020-01-01T10:00:00.000Z");
    // A year of 99 counts from 1900.
    ScriptValue year99[] = {Number(99), Number(0)};
    JS_Date_Construct(date, nullptr, nullptr, 2, year99);
    EXPECT_EQ(TextObjectText(Call(date.obj, "toISOString")), "1999-01-01T00:00:00.000Z");
    // 1e16 lies beyond the 8.64e15 limit, where JS_Date_TimeClip gives NaN. The stored value shows
    // that construction from a single number does not clip.
    ScriptValue huge = Number(1e16);
    JS_Date_Construct(date, nullptr, nullptr, 1, &huge);
    ScriptValue stored;
    JS_Get(date.obj, &stored, "[[PrimitiveValue]]");
    EXPECT_EQ(stored.real, 1e16) << "one number is kept unclipped";
    // A TZ that was absent has to be removed again: an empty TZ is not the same to the C library
    // as none. The zone belongs to the whole process, so later tests depend on this.
    if (saved) {
        setenv("TZ", savedZone.c_str(), 1);
    } else {
        unsetenv("TZ");
    }
    tzset();
}

TEST_F(TextObjects, IsoTextsAndTheParsedSubset) {
    struct {
        double t;
        const char* text;
    } iso[] = {
        {0, "1970-01-01T00:00:00.000Z"},
        {-1, "1969-12-31T23:59:59.999Z"},
        {951782400000, "2000-02-29T00:00:00.000Z"},
    };
    for (const auto& c : iso) {
        ScriptValue date;
        JS_Date_Create(&date, c.t);
        EXPECT_EQ(TextObjectText(Call(date.obj, "toISOString")), c.text);
    }
    // The offset is taken off to reach UTC: 10:20 at +02:00 is 08:20, and at -01:30 it is 11:50. A
    // missing month or day reads as the first. Text that cannot be read, such as "20x0-05-17",
    // gives 0 and not NaN.
    struct {
        const char* text;
        double t;
    } parsed[] = {
        {"2020-05-17T10:20:30.400+02:00", MakeDate(MakeDay(2020, 4, 17), MakeTime(8, 20, 30, 400))},
        {"2020-05-17T10:20:30.400-01:30", MakeDate(MakeDay(2020, 4, 17), MakeTime(11, 50, 30, 400))},
        {"2020-05-17T10:20:30Z", MakeDate(MakeDay(2020, 4, 17), MakeTime(10, 20, 30, 0))},
        {"2020", MakeDate(MakeDay(2020, 0, 1), 0)},
        {"2020-05", MakeDate(MakeDay(2020, 4, 1), 0)},
        {"20x0-05-17", 0},
        {"", 0},
    };
    for (const auto& c : parsed) EXPECT_EQ(JS_Date_ParseText(c.text), c.t) << c.text;
    ScriptValue parse;
    JS_Get(g_GlobalObject, &parse, "Date");
    EXPECT_EQ(Call(parse.obj, "parse").real, 0) << "no argument reads as the empty text";
    // Without arguments UTC gives the start of 1900, not NaN.
    EXPECT_EQ(Call(parse.obj, "UTC").real, MakeDate(MakeDay(1900, 0, 1), 0));
    EXPECT_EQ(Call(parse.obj, "UTC", {Number(2020), Number(1), Number(29), Number(1)}).real,
              MakeDate(MakeDay(2020, 1, 29), MakeTime(1, 0, 0, 0)));
    const double now = Call(parse.obj, "now").real;
    EXPECT_EQ(std::fmod(now, 1000), 0) << "whole seconds";
    EXPECT_NEAR(now, std::time(nullptr) * 1000.0, 5000);
}

TEST_F(TextObjects, OnlyToIsoStringIsBuiltAndBadTimesAreRangeErrors) {
    ScriptValue date;
    JS_Date_Create(&date, 0);
    // These methods exist on the prototype, so looking them up succeeds and it is the call that
    // throws. Thrown() clears the exception before the next name is tried.
    for (const char* name : {"getFullYear", "getTime", "setMonth", "toString", "toJSON"}) {
        Call(date.obj, name);
        EXPECT_EQ(Thrown(), "ReferenceError: unimplemented function") << name;
    }
    JS_Date_Create(&date, NAN);
    Call(date.obj, "toISOString");
    EXPECT_EQ(Thrown(), "RangeError: NoMessage");
    // The prototype itself is accepted as a receiver but has no valid time, so it ends in the same
    // RangeError as NaN.
    Call(g_JSTextPrototypes.date, "toISOString");
    EXPECT_EQ(Thrown(), "RangeError: NoMessage");
    EXPECT_TRUE(std::isnan(JS_Date_TimeClip(8.64e15 + 1)));
    // Rounding goes toward minus infinity, as with the milliseconds in MakeTime.
    EXPECT_EQ(JS_Date_TimeClip(-1.5), -2);
}

// toISOString writes the year as a 32-bit integer: a time within those years gets its text (a
// single number is not clipped, so the range limits and just past them print), a time past them
// is a RangeError like NaN (1e20 printed the year -2147483648, 1e300 never returned).
TEST_F(TextObjects, IsoTextsReachTheYearsAnIntegerHoldsAndNoFurther) {
    struct {
        double t;
        const char* text;  // the text or its start; null: RangeError
    } cases[] = {
        {8.64e15, "275760-09-13T00:00:00.000Z"},
        {-8.64e15, "-271821-04-20T00:00:00.000Z"},
        {8.64e15 + 1, "275760-09-13T00:00:00.001Z"},
        {-8.64e15 - 1, "-271821-04-19T23:59:59.999Z"},
        {1e16, "318857-05-20T17:46:40.000Z"},
        // Times that far out are whole multiples of 8192 ms: a minute either side of a year's start.
        {TimeFromYear(2147483648.0) - 60000, "2147483647-12-31T23:59:"},
        {TimeFromYear(-2147483648.0) + 60000, "-2147483648-01-01T00:01:"},
        {TimeFromYear(2147483648.0) + 60000, nullptr},
        {TimeFromYear(-2147483648.0) - 60000, nullptr},
        {1e20, nullptr},
        {-1e20, nullptr},
        {1e24, nullptr},
        {1e300, nullptr},
        {-1e300, nullptr},
        {NAN, nullptr},
        {INFINITY, nullptr},
        {-INFINITY, nullptr},
    };
    for (const auto& c : cases) {
        ScriptValue date;
        JS_Date_Create(&date, c.t);
        const std::string text = TextObjectText(Call(date.obj, "toISOString"));
        if (c.text) {
            const std::string expected = c.text;
            // A text ending in Z is compared whole. The others stop after the minutes' colon,
            // because doubles of that size step by 8192 ms and the seconds cannot be chosen
            // exactly.
            if (expected.back() == 'Z') {
                EXPECT_EQ(text, expected) << c.t;
            } else {
                // rfind with position 0 can match at the very start and nowhere else, which makes
                // it a prefix test.
                EXPECT_EQ(text.rfind(expected, 0), 0u) << text;
            }
            EXPECT_FALSE(JS_ExceptionPending()) << c.t;
            JS_ResetExceptions();
        } else {
            EXPECT_EQ(Thrown(), "RangeError: NoMessage") << c.t;
        }
    }
}

// ---- strings -----------------------------------------------------------------------------------

TEST_F(TextObjects, StringObjectsIndexInUtf16Units) {
    // The text has six bytes but 1 + 2 + 1 = 4 units, so the emoji takes indices 1 and 2 and "b"
    // is at 3.
    VLObjectBase* s = StringObject(std::string("a") + kSmile + "b");
    ScriptValue length;
    JS_Get(s, &length, "length");
    EXPECT_EQ(length.real, 4);
    EXPECT_EQ(Call(s, "charCodeAt", {Number(1)}).real, 0xD83D);
    EXPECT_EQ(Call(s, "charCodeAt", {Number(2)}).real, 0xDE00);
    EXPECT_EQ(TextObjectText(Call(s, "charAt", {Number(1)})), "\xED\xA0\xBD") << "a lone surrogate of three bytes";
    // The slice takes both halves of the pair, which must come out joined as the four-byte form
    // and not as two three-byte surrogates.
    EXPECT_EQ(TextObjectText(Call(s, "slice", {Number(1), Number(3)})), kSmile);

    VLObjectBase* hello = StringObject("h\xC3\xA9llo");
    ScriptValue value;
    JS_Get(hello, &value, "1");
    EXPECT_EQ(TextObjectText(value), "\xC3\xA9");
    ScriptValue_Free(&value);
    // The first value was freed just before, so this read shows that releasing a result does not
    // take the character away from the object.
    JS_Get(hello, &value, "1");
    EXPECT_EQ(TextObjectText(value), "\xC3\xA9") << "read twice";
    ScriptValue_Free(&value);
    JS_GetOwnProperty(hello, &value, "1");
    // The flags are compared as a whole: a character's property is enumerable and has no other
    // attribute set, so it is neither writable nor configurable.
    EXPECT_EQ(value.flags, PROP_ENUMERABLE);
    // Index 5 is one past the end and yields undefined. The names below are no indices in plain
    // decimal form and yield unset, which means there is no such own property.
    JS_GetOwnProperty(hello, &value, "5");
    EXPECT_EQ(value.Kind(), VALUE_UNDEFINED);
    for (const char* name : {"01", "-1", "x"}) {
        JS_GetOwnProperty(hello, &value, name);
        EXPECT_EQ(value.Kind(), VALUE_UNSET) << name;
    }
}

// A String object stores its characters' properties only once something looks at its properties
// as a whole; every way of looking sees what it saw when they were made with the object.
TEST_F(TextObjects, AStringObjectsCharacterPropertiesAreSeenWhenMadeLate) {
    // Filter 1 lists enumerable names; filter 0 also brings those that are not, such as "length".
    // The iterator reuses one name value, which is freed once after the loop.
    const auto names = [](VLObjectBase* object, int32_t filter) {
        CPropertyIterator it;
        it.Init(object, filter);
        Texts out;
        ScriptValue name;
        while (it.Next(&name)) out.push_back(TextObjectText(name));
        ScriptValue_Free(&name);
        return out;
    };
    // Reads the variable table directly, so taking the count does not itself cause the characters
    // to be stored. An object may have no table yet.
    const auto stored = [](VLObjectBase* object) { return object->variables ? object->variables->size() : 0; };
    const std::string text(1000, 'x');
    EXPECT_LT(stored(StringObject(text)), size_t{10}) << "nothing stored per character when made";

    // The act runs on a fresh object before its names are first listed. The expected order shows
    // that characters still come before a property added earlier than their storage, and that
    // clearing the extensible flag does not stop them from being stored.
    struct Case {
        const char* what;
        void (*act)(VLObjectBase* s);
        Texts enumerable;
    } cases[] = {
        {"nothing", [](VLObjectBase*) {}, {"0", "1", "2"}},
        {"a property added",
         [](VLObjectBase* s) {
             const ScriptValue seven = Number(7);
             JS_Put(s, &seven, "addedLater", false);
         },
         {"0", "1", "2", "addedLater"}},
        {"a character deleted",
         [](VLObjectBase* s) {
             ScriptValue done;
             JS_Delete(s, &done, "1", false);
             EXPECT_TRUE(done.real);
         },
         {"0", "2"}},
        {"no new properties taken", [](VLObjectBase* s) { s->flags &= ~OBJECT_FLAG_EXTENSIBLE; }, {"0", "1", "2"}},
        {"read by key",
         [](VLObjectBase* s) {
             ScriptValue object = JS_ObjectValue(s), key = Text("2"), value;
             EXPECT_TRUE(JS_GetByKey(&object, &key, &value));
             ScriptValue_Free(&key);
             ScriptValue_Free(&value);
         },
         {"0", "1", "2"}},
    };
    for (const Case& c : cases) {
        VLObjectBase* s = StringObject("abc");
        c.act(s);
        EXPECT_EQ(names(s, 1), c.enumerable) << c.what;
        Texts all = names(s, 0);
        // Storing the characters late must not list "length" a second time.
        EXPECT_EQ(std::count(all.begin(), all.end(), "length"), 1) << c.what;
        for (const char* index : {"0", "1", "2"}) {
            ScriptValue own;
            JS_GetOwnProperty(s, &own, index);
            // This holds for the deleted "1" too: the listing leaves it out, while the
            // own-property lookup still gives a string.
            EXPECT_EQ(own.Kind(), VALUE_STRING) << c.what << ": s[" << index << "] is still its character";
        }
    }
    VLObjectBase* big = StringObject(text);
    EXPECT_EQ(names(big, 1).size(), text.size());
    EXPECT_GT(stored(big), text.size()) << "stored once enumerated";
}

TEST_F(TextObjects, TextMethods) {
    // slice counts a negative index from the end, so -2 on "abc" gives "bc", and crossed ends give
    // nothing. substring clamps to the text and swaps crossed ends, so (2, 0) gives "ab". trim
    // takes spaces, tabs, newlines and the no-break space U+00A0 but stops at a vertical tab.
    struct {
        std::string text;
        const char* method;
        std::vector<double> numbers;
        std::string expected;
    } cases[] = {
        {"abc", "charAt", {-1}, ""},
        {"abc", "slice", {-2}, "bc"},
        {"abc", "slice", {2, 1}, ""},
        {"abc", "substring", {2, 0}, "ab"},
        {"abc", "substring", {-5, 99}, "abc"},
        {" \t\v x \xC2\xA0", "trim", {}, "\v x"},
        {" \t\n ", "trim", {}, ""},
        {"\xC7\x85", "toUpperCase", {}, "\xC7\x84"},
        {"\xC7\x85", "toLowerCase", {}, "\xC7\x86"},
        {"\xC3\x9F", "toUpperCase", {}, "\xC3\x9F"},
        {"\xE1\xB2\x90", "toLowerCase", {}, "\xE1\xB2\x90"},  // U+1C90, assigned after 8.0
        {"\xE1\x83\x90", "toUpperCase", {}, "\xE1\x83\x90"},  // U+10D0, its partner
        {"H\xC3\xA9llo \xD0\x96", "toUpperCase", {}, "H\xC3\x89LLO \xD0\x96"},
        {"H\xC3\x89LLO \xD0\x96", "toLowerCase", {}, "h\xC3\xA9llo \xD0\xB6"},
    };
    for (auto& c : cases) {
        std::vector<ScriptValue> args;
        for (double x : c.numbers) args.push_back(Number(x));
        // Mappings are one code point to one code point. U+01C5 is a titlecase letter, with U+01C4
        // above it and U+01C6 below it. The sharp s stays as it is, since its uppercase form would
        // be two letters.
        EXPECT_EQ(MethodText(c.text, c.method, args), c.expected) << c.method << " of " << c.text;
    }
    // An index past the end gives 0 here, not NaN.
    EXPECT_EQ(Method("abc", "charCodeAt", {Number(3)}).real, 0);
    EXPECT_EQ(MethodText("x", "concat", {Number(1), ScriptValue::Bool(true), ScriptValue::Null()}), "x1truenull");
    EXPECT_EQ(Method("b", "localeCompare", {Text("a")}).real, 1);
    // The first byte of the accented letter is 0xC3 and that of "z" is 0x7A. Compared as signed
    // chars, 0xC3 would be negative and sort first.
    EXPECT_EQ(Method("\xC3\xA9", "localeCompare", {Text("z")}).real, 1) << "unsigned bytes";
    Method("abc", "toLocaleUpperCase");
    EXPECT_EQ(Thrown(), "ReferenceError: unimplemented function");
    Call(g_JSTextPrototypes.string, "toString");
    EXPECT_EQ(Thrown(), "TypeError: NoMessage");
}

TEST_F(TextObjects, IndexOfAndLastIndexOf) {
    // An empty search text matches at the start position clamped to the length, so from 10 in
    // "abc" gives 3. A negative start counts as 0. For lastIndexOf, NaN means no limit, and a
    // start of 3 in "abcabc" passes over the "b" at 4 and finds the one at 1.
    struct {
        const char* text;
        const char* method;
        const char* search;
        std::vector<double> from;
        double expected;
    } cases[] = {
        {"abc", "indexOf", "", {10}, 3},         {"abc", "indexOf", "c", {3}, -1},
        {"abcabc", "indexOf", "c", {-4}, 2},     {"abcabc", "lastIndexOf", "bc", {}, 4},
        {"abcabc", "lastIndexOf", "bx", {}, -1}, {"abc", "lastIndexOf", "c", {-1}, -1},
        {"abc", "lastIndexOf", "a", {NAN}, 0},   {"abcabc", "lastIndexOf", "b", {3}, 1},
    };
    for (auto& c : cases) {
        std::vector<ScriptValue> args = {Text(c.search)};
        for (double x : c.from) args.push_back(Number(x));
        EXPECT_EQ(Method(c.text, c.method, args).real, c.expected) << c.method << "(" << c.search << ") in " << c.text;
    }
    const std::string smile = std::string("a") + kSmile + "b";
    // "b" is at unit 3 but at byte 5, because the emoji takes two units and four bytes.
    EXPECT_EQ(Method(smile, "indexOf", {Text("b")}).real, 3) << "units, not bytes";
}

TEST_F(TextObjects, FromCharCodeTakesUnitsModulo65536) {
    ScriptValue constructor;
    JS_Get(g_GlobalObject, &constructor, "String");
    // 65601 is 65536 + 65 and so gives "A"; -1 wraps to 0xFFFF. A surrogate pair is joined into
    // one four-byte character, and a unit 0 ends the text, which cuts {65, 0, 66} to "A".
    struct {
        std::vector<double> units;
        std::string expected;
    } cases[] = {
        {{72, 105}, "Hi"}, {{0xD83D, 0xDE00}, kSmile}, {{65, 0, 66}, "A"},     {{65601}, "A"},
        {{127}, "\x7F"},   {{0xE000}, "\xEE\x80\x80"}, {{-1}, "\xEF\xBF\xBF"}, {{}, ""},
    };
    for (auto& c : cases) {
        std::vector<ScriptValue> args;
        for (double x : c.units) args.push_back(Number(x));
        EXPECT_EQ(TextObjectText(Call(constructor.obj, "fromCharCode", args)), c.expected);
    }
}

// ---- regular expressions -------------------------------------------------------------------------

TEST_F(TextObjects, ConstructionFlagsAndText) {
    // A repeated letter is refused just like an unknown one; "gig" has "g" twice.
    for (const char* flags : {"gg", "x", "gig"}) {
        EXPECT_EQ(RegExp("a", flags), nullptr);
        EXPECT_EQ(Thrown(), "SyntaxError: malformed flags in RegExp") << flags;
    }
    // The flags are printed in a fixed order, whatever order they were given in.
    EXPECT_EQ(TextObjectText(Call(RegExp("a", "mig"), "toString")), "/a/gim");
    EXPECT_EQ(RegExp("(a"), nullptr);
    // The rest of the message comes from the pattern compiler, so just its beginning is compared.
    EXPECT_EQ(Thrown().rfind("SyntaxError: missing )", 0), 0u);

    // A RegExp as first argument passes on both its pattern and its flags. Giving flags beside it
    // is the TypeError checked below.
    ScriptValue copy, args[2] = {JS_ObjectValue(RegExp("ab", "i")), ScriptValue()};
    JS_RegExpConstruct(copy, nullptr, nullptr, 1, args);
    EXPECT_EQ(TextObjectText(Call(copy.obj, "toString")), "/ab/i");
    args[1] = Text("g");
    JS_RegExpConstruct(copy, nullptr, nullptr, 2, args);
    EXPECT_EQ(Thrown(), "TypeError: flags is not undefined at RegExp construction");
    ScriptValue_Free(&args[1]);

    ScriptValue empty;
    JS_RegExpConstruct(empty, nullptr, nullptr, 0, nullptr);
    EXPECT_EQ(Elements(Call(empty.obj, "exec", {Text("xyz")})), Texts{""});
    ScriptValue method;
    JS_Get(g_JSTextPrototypes.regExp, &method, "exec");
    ScriptValue result, subject = Text("a");
    // Called through JS_CallFunction because Call would look up "exec" on the String object, which
    // does not have it. The point is that the method checks the receiver itself.
    JS_CallFunction(StringObject("a"), &result, static_cast<CScriptRef*>(method.obj), 1, &subject);
    EXPECT_EQ(Thrown(), "TypeError: NoMessage") << "exec on something that is no RegExp";
    ScriptValue_Free(&subject);
}

TEST_F(TextObjects, ExecReportsGroupsByteOffsetsAndLastIndex) {
    // The matcher reports groups up to the highest one that took part. A group after that is
    // undefined, as (x)? here; one before it that did not take part, as in the next line, is the
    // empty text.
    EXPECT_EQ(Elements(Call(RegExp("(a)(x)?"), "exec", {Text("ab")})), (Texts{"a", "a", "undefined"}));
    EXPECT_EQ(Elements(Call(RegExp("(x)?(a)"), "exec", {Text("a")})), (Texts{"a", "", "a"}));

    ScriptValue found = Call(RegExp("!"), "exec", {Text("\xC3\xA9!")});
    ScriptValue index;
    JS_Get(found.obj, &index, "index");
    // The accented letter is two bytes long, so "!" is at byte 2 although it is the second
    // character.
    EXPECT_EQ(index.real, 2);

    VLObjectBase* b = RegExp("b");
    Call(b, "exec", {Text("abc")});
    ScriptValue lastIndex;
    JS_Get(b, &lastIndex, "lastIndex");
    EXPECT_EQ(lastIndex.real, 2) << "set although not global";
    EXPECT_EQ(Elements(Call(b, "exec", {Text("abc")})), Texts{"b"}) << "still starts at 0";

    VLObjectBase* global = RegExp("b", "g");
    // A start beyond the three-byte subject counts as a failed match: exec returns null and sets
    // lastIndex back to 0.
    ScriptValue far = Number(10);
    JS_Put(global, &far, "lastIndex", false);
    EXPECT_EQ(Call(global, "exec", {Text("abc")}).Kind(), VALUE_NULL);
    JS_Get(global, &lastIndex, "lastIndex");
    EXPECT_EQ(lastIndex.real, 0);
    JS_Put(global, &Keep(Number(2)), "lastIndex", false);
    // From position 2 just "c" is left. A failed test keeps lastIndex, unlike the failed exec
    // above.
    EXPECT_FALSE(JS_ToBoolean(&Keep(Call(global, "test", {Text("abc")})))) << "test starts at lastIndex";
    JS_Get(global, &lastIndex, "lastIndex");
    EXPECT_EQ(lastIndex.real, 2) << "and leaves it";
}

// A search skips the matcher when the subject lacks a byte the pattern needs; the byte in the other
// case, or found only past the start, must not lose a match or make one.
TEST_F(TextObjects, TheRequiredByteCheckKeepsEveryMatch) {
    // With "i" or an inline (?i), an x in the subject satisfies the X in the pattern. In "b|x" the
    // subject "aaab" has no x and still matches, so a byte found in one branch must not count as
    // required.
    struct Case {
        const char* pattern;
        const char* flags;
        const char* subject;
        bool matches;
    } cases[] = {
        {"a*X", "i", "aaax", true},     {"(?i)a*X", nullptr, "aaax", true}, {"a*X", nullptr, "aaax", false},
        {"a*x", nullptr, "aaax", true}, {"b|x", nullptr, "aaab", true},     {"(?:a|b){0,3}c", nullptr, "aabc", true},
        {"q\\d", nullptr, "q1", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(JS_ToBoolean(&Keep(Call(RegExp(c.pattern, c.flags), "test", {Text(c.subject)}))), c.matches)
            << c.pattern << " on " << c.subject;
    }
    // The needed byte lies only before lastIndex: no match, and lastIndex goes back to 0.
    VLObjectBase* global = RegExp("a*x", "g");
    JS_Put(global, &Keep(Number(2)), "lastIndex", false);
    EXPECT_EQ(Call(global, "exec", {Text("axaa")}).Kind(), VALUE_NULL);
    ScriptValue lastIndex;
    JS_Get(global, &lastIndex, "lastIndex");
    EXPECT_EQ(lastIndex.real, 0);
    // The matches lie at 0 to 1, 1 to 3 and 4 to 5. The "b" between them must not end the search,
    // since the required x still lies ahead.
    EXPECT_EQ(Elements(Method("xaxbx", "match", {JS_ObjectValue(RegExp("a?x", "g"))})), (Texts{"x", "ax", "x"}));
    EXPECT_EQ(console.text, "");
}

TEST_F(TextObjects, ReplacementExpansion) {
    // "$12" means group 12 if the pattern has that many; with two groups it is group 1 followed by
    // a "2". A number beyond the groups gives nothing, "$0" acts like "$&", and a "$" before
    // another character or at the end stays. "x*" matches empty at 0, 1 and 2 of "ab", which gives
    // "-a-b-".
    struct {
        const char* pattern;
        const char* flags;
        const char* subject;
        const char* replacement;
        const char* expected;
    } cases[] = {
        {"(b)", nullptr, "abc", "[$1$1]", "a[bb]c"},
        {"(b)", nullptr, "abc", "$$", "a$c"},
        {"(b)", nullptr, "abc", "$3", "ac"},
        {"(b)", nullptr, "abc", "x$", "ax$c"},
        {"(b)", nullptr, "abc", "$`", "aac"},
        {"(b)", nullptr, "abc", "$'", "acc"},
        {"(b)", nullptr, "abc", "$0|$&|$x", "ab|b|$xc"},
        {"(b)(c)", nullptr, "abcd", "$12", "ab2d"},
        {"(a)(b)(c)(d)(e)(f)(g)(h)(i)(j)(k)(l)", nullptr, "abcdefghijklm", "<$12>", "<l>m"},
        {"-", "g", "a-b-c", "+", "a+b+c"},
        {"x*", "g", "ab", "-", "-a-b-"},
        {"z", "g", "abc", "-", "abc"},
    };
    for (const auto& c : cases) {
        VLObjectBase* rx = RegExp(c.pattern, c.flags);
        EXPECT_EQ(MethodText(c.subject, "replace", {JS_ObjectValue(rx), Text(c.replacement)}), c.expected)
            << c.pattern << " in " << c.subject << " by " << c.replacement;
    }
}

// Joins its arguments with commas but leaves out the last, the subject. With five arguments the
// loop handles indices 0 to 3 and puts a comma after the first three.
void Bracket(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    std::string text = "<";
    for (int i = 0; i < argc - 1; ++i) {
        ScriptValue piece;
        F_JS_ToString(&piece, &args[i]);
        text += TextObjectText(piece) + (i + 2 < argc ? "," : "");
        ScriptValue_Free(&piece);
    }
    ScriptValue_SetString(&result, (text + ">").c_str());
}

// Returns a number on purpose: the caller has to turn a function's result into text.
void ReturnsSeven(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) { result = ScriptValue::Real(7); }

TEST_F(TextObjects, ReplaceWithFunctionsAndPlainTexts) {
    const ScriptValue bracket = JS_ObjectValue(JS_NewNativeFunction(Bracket, 0));
    EXPECT_EQ(MethodText("xaby", "replace", {JS_ObjectValue(RegExp("(a)(b)")), bracket}), "x<ab,a,b,1>y")
        << "match, groups, offset, then the subject (not shown)";
    const ScriptValue seven = JS_ObjectValue(JS_NewNativeFunction(ReturnsSeven, 0));
    EXPECT_EQ(MethodText("abc", "replace", {JS_ObjectValue(RegExp("b")), seven}), "a7c");
    EXPECT_EQ(MethodText("abc", "replace", {Text("b"), seven}), "a7c");

    // A plain search text replaces the first occurrence. "$&", "$`" and "$'" are expanded, but
    // "$1" stays since there are no groups. An empty search text inserts at the front of "ab", yet
    // an empty subject stays empty.
    struct {
        const char* subject;
        const char* search;
        const char* replacement;
        const char* expected;
    } cases[] = {
        {"abcabc", "b", "[$&|$`|$']", "a[b|a|cabc]cabc"},
        {"ab", "b", "$1", "a$1"},
        {"ab", "b", "x$", "ax$"},
        {"", "", "x", ""},
        {"ab", "", "x", "xab"},
        {"h\xC3\xA9llo", "l", "L", "h\xC3\xA9Llo"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MethodText(c.subject, "replace", {Text(c.search), Text(c.replacement)}), c.expected)
            << c.search << " in " << c.subject;
    }
}

TEST_F(TextObjects, LongAndManyReplacements) {
    std::string dashes(150, '-');
    const std::string replaced = MethodText(dashes, "replace", {JS_ObjectValue(RegExp("-", "g")), Text("+")});
    // A global replace stops after 100 replacements, so the last 50 of the 150 dashes are left as
    // they were.
    EXPECT_EQ(replaced, std::string(100, '+') + std::string(50, '-'));

    // A replacement of 1,048,576 bytes has to come through whole, both for a plain search text and
    // for a pattern.
    const std::string big(1 << 20, 'y');
    EXPECT_EQ(MethodText("axb", "replace", {Text("x"), Text(big)}), "a" + big + "b");
    EXPECT_EQ(MethodText("axb", "replace", {JS_ObjectValue(RegExp("x")), Text(big)}), "a" + big + "b");
}

TEST_F(TextObjects, MatchAndSearch) {
    EXPECT_EQ(Method("abc", "match", {JS_ObjectValue(RegExp("z"))}).Kind(), VALUE_NULL);
    EXPECT_EQ(Elements(Method("a1b2", "match", {JS_ObjectValue(RegExp("\\d", "g"))})), (Texts{"1", "2"}));
    // The lazy pattern matches empty at 0, 1, 2 and at the end, 3. The search must step forward
    // after an empty match or it would not end.
    EXPECT_EQ(Elements(Method("aaa", "match", {JS_ObjectValue(RegExp("a*?", "g"))})), (Texts{"", "", "", ""}));
    EXPECT_EQ(Elements(Method("xaby", "match", {Text("a(b)")})), (Texts{"ab", "b"})) << "a text becomes a RegExp";
    // A byte offset again: "h" is one byte and the accented letter two, so the first "l" is at 3.
    EXPECT_EQ(Method("h\xC3\xA9llo", "search", {JS_ObjectValue(RegExp("l"))}).real, 3);
    EXPECT_EQ(Method("hello", "search", {Text("z")}).real, -1);
    Method("abc", "search", {Text("(")});
    EXPECT_EQ(Thrown().rfind("SyntaxError:", 0), 0u);
}

// A global match collects every match first and makes the Array once; matches of one text share a
// string, so neighbours of the same length but other bytes must keep their own text.
TEST_F(TextObjects, AGlobalMatchKeepsEachMatchsTextAndEndsAtLastIndexZero) {
    // In "ab,cd,,ef" the pattern [a-z]* takes "ab" and then matches empty at the comma at 2. "cd"
    // is followed by empty matches at 5 and 6, and "ef" by one at the end, which makes seven in
    // total.
    struct Case {
        const char* subject;
        const char* pattern;
        Texts matches;
    } cases[] = {
        {"abba", ".", {"a", "b", "b", "a"}},
        {"aaXaa", "a+|X", {"aa", "X", "aa"}},
        {"ab,cd,,ef", "[a-z]*", {"ab", "", "cd", "", "", "ef", ""}},
        {"xxxx", "x", {"x", "x", "x", "x"}},
        {"q1q22q333", "q(\\d+)", {"q1", "q22", "q333"}},
    };
    for (const Case& c : cases) {
        VLObjectBase* rx = RegExp(c.pattern, "g");
        ASSERT_NE(rx, nullptr) << c.pattern;
        // A start of 3 is set to show that a global match ignores it: "abba" still yields its
        // first three letters.
        JS_Put(rx, &Keep(Number(3)), "lastIndex", false);
        EXPECT_EQ(Elements(Method(c.subject, "match", {JS_ObjectValue(rx)})), c.matches) << c.pattern;
        ScriptValue lastIndex;
        JS_Get(rx, &lastIndex, "lastIndex");
        EXPECT_EQ(lastIndex.real, 0) << c.pattern;
    }
}

TEST_F(TextObjects, Split) {
    const ScriptValue none;
    // Groups go into the result and count toward the limit, so "A1B2" with 3 gives "A", "1", "B".
    // An undefined separator returns the whole text even with limit 0, and a limit of -1 does not
    // restrict. An empty text gives one empty piece, unless the separator matches the empty text;
    // then there are none.
    struct {
        const char* text;
        std::vector<ScriptValue> args;
        Texts expected;
    } cases[] = {
        {"a,b,,c", {Text(",")}, {"a", "b", "", "c"}},
        {"a,b", {Text(","), Number(1)}, {"a"}},
        {"ab", {Text("")}, {"a", "b"}},
        {"", {Text(",")}, {""}},
        {"", {Text("")}, {}},
        {"", {JS_ObjectValue(RegExp(","))}, {""}},
        {"", {JS_ObjectValue(RegExp("(?:)"))}, {}},
        {"A1B2", {JS_ObjectValue(RegExp("(\\d)"))}, {"A", "1", "B", "2", ""}},
        {"A1B2", {JS_ObjectValue(RegExp("(\\d)")), Number(3)}, {"A", "1", "B"}},
        {"ab", {JS_ObjectValue(RegExp(""))}, {"a", "b"}},
        {"abc", {}, {"abc"}},
        {"abc", {none, Number(0)}, {"abc"}},
        {"abc", {Text("b"), Number(0)}, {}},
        {"abc", {Text("b"), Number(-1)}, {"a", "c"}},
    };
    for (auto& c : cases) EXPECT_EQ(Elements(Method(c.text, "split", c.args)), c.expected) << c.text;
}

TEST_F(TextObjects, AMatcherErrorPrintsOnceAndEndsTheSearch) {
    VLObjectBase* rx = RegExp("b", "g");
    ASSERT_NE(rx, nullptr);
    // PCRE's compiled pattern begins with a magic number that the matcher checks first. Inverting
    // it forces an error code from a real matcher call.
    auto* magic = static_cast<uint32_t*>(rx->regexPattern);
    // Put back before the test ends, so that the object holds a valid pattern again when it is
    // next used or released.
    const uint32_t kept = *magic;
    *magic = ~kept;  // no longer a compiled pattern
    EXPECT_EQ(Call(rx, "exec", {Text("abc")}).Kind(), VALUE_NULL);
    EXPECT_EQ(console.text, "PCRE_ERROR_BADMAGIC error\n");
    console.text.clear();
    // After the error a replace returns the subject unchanged, and it prints one line of its own.
    EXPECT_EQ(MethodText("abc", "replace", {JS_ObjectValue(rx), Text("x")}), "abc");
    EXPECT_EQ(console.text, "PCRE_ERROR_BADMAGIC error\n");
    *magic = kept;
    console.text.clear();
    Call(g_JSTextPrototypes.regExp, "test", {Text("abc")});
    EXPECT_EQ(console.text, "PCRE_ERROR_NULL error\n") << "the prototype has no compiled pattern";
    // Both spellings are expected output and must stay apart: test and replace print the first,
    // search and split the second. -99 stands for a code without a line of its own.
    EXPECT_STREQ(JS_RegExpErrorLine(-99, false), "unkown error\n");
    EXPECT_STREQ(JS_RegExpErrorLine(-99, true), "unknown error\n");
}

// '^(?:a|b)*$' on 10,000 characters recursed through the whole native stack, and then ran out of
// the machine-code matcher's small stack; its stack grows now, to 1 MiB of subject. Past the
// matcher's limits (here its step limit, which nested repeats reach on 30 bytes) a match is no
// match with the error's console line.
TEST_F(TextObjects, AMatchPastTheMatchersLimitsIsNoMatchWithALine) {
    VLObjectBase* rx = RegExp("^(?:a|b)*$");
    ASSERT_NE(rx, nullptr);
    for (size_t length : {size_t{1000}, size_t{10000}, size_t{1} << 20}) {
        EXPECT_TRUE(Call(rx, "test", {Text(std::string(length, 'a'))}).real) << length;
        EXPECT_EQ(console.text, "") << length;
    }
    VLObjectBase* nested = RegExp("^(a+)+$");
    ASSERT_NE(nested, nullptr);
    // A run of 30 letters can be divided among the nested repeats in 2^29 ways, and the "b" makes
    // every one of them fail at the end anchor.
    const std::string subject = std::string(30, 'a') + "b";
    EXPECT_FALSE(Call(nested, "test", {Text(subject)}).real);
    EXPECT_EQ(console.text, "unkown error\n");
    // The String methods share the limits.
    console.text.clear();
    EXPECT_EQ(Method(subject, "search", {JS_ObjectValue(nested)}).real, -1);
    EXPECT_EQ(console.text, "unknown error\n");
    console.text.clear();
    // A separator search that ends in an error finds no separator, so the whole subject comes back
    // as a single piece.
    EXPECT_EQ(Elements(Method(subject, "split", {JS_ObjectValue(RegExp("(a+)+$"))})), Texts{subject});
    EXPECT_EQ(console.text, "unknown error\n");
    console.text.clear();
    EXPECT_EQ(MethodText(subject, "replace", {JS_ObjectValue(nested), Text("y")}), subject);
    EXPECT_EQ(console.text, "unkown error\n");
}

// A back-reference compares up to the subject's length in one step: '^(a+)\\1$' on 1 MiB of a then b
// took a minute within the step limit. On a long subject such a pattern has fewer steps.
TEST_F(TextObjects, ABackReferenceOnALongSubjectEndsPastTheLimitsWithALine) {
    VLObjectBase* rx = RegExp("^(a+)\\1$");
    ASSERT_NE(rx, nullptr);
    // The group and its repetition share the text evenly: 1000 and 1000.
    EXPECT_TRUE(Call(rx, "test", {Text(std::string(2000, 'a'))}).real) << "a moderate subject still matches";
    // The extra "b" makes this an ordinary failure within the limits, so the console stays empty.
    // That is what sets it apart from the 65,536 letters below.
    EXPECT_FALSE(Call(rx, "test", {Text(std::string(2000, 'a') + "b")}).real);
    EXPECT_EQ(console.text, "");
    EXPECT_FALSE(Call(rx, "test", {Text(std::string(size_t{1} << 16, 'a') + "b")}).real);
    EXPECT_EQ(console.text, "unkown error\n");
}

// The step limit holds at each start; '(?:a|b){0,1000}(?:c|d)' spends a thousand steps at every
// one of a long subject's starts (6 s on 1 MiB). A search has one budget over all its starts.
TEST_F(TextObjects, ASearchOverEveryStartHasOneBudget) {
    // Neither "c" nor "d" occurs, so each of the two million starts fails. No single byte is
    // common to both branches, so the matcher cannot be skipped.
    const std::string subject(size_t{2} << 20, 'a');
    VLObjectBase* rx = RegExp("(?:a|b){0,1000}(?:c|d)");
    ASSERT_NE(rx, nullptr);
    EXPECT_FALSE(Call(rx, "test", {Text(subject)}).real);
    EXPECT_EQ(console.text, "unkown error\n");
    console.text.clear();
    EXPECT_EQ(Method(subject, "search", {JS_ObjectValue(rx)}).real, -1);
    EXPECT_EQ(console.text, "unknown error\n");
    console.text.clear();
    // At most 1000 letters may come before the "d", so the match begins at 4000, after 4000 starts
    // have failed within the budget.
    EXPECT_TRUE(Call(rx, "test", {Text(std::string(5000, 'a') + "d")}).real) << "a moderate subject still matches";
    EXPECT_EQ(console.text, "");
}

// Counts the matcher's attempts: a callout at the pattern's start runs once for each start tried.
int g_callouts = 0;
// Returning 0 tells PCRE to go on matching as if the callout were not there. The number 1 is the
// one written as (?C1) in the pattern.
int CountCallout(pcre_callout_block* block) {
    if (block->callout_number == 1) ++g_callouts;
    return 0;
}

// One unanchored matcher call tries every later start itself; the searches used to call it again
// from each of them, which took seconds on 100 KB.
TEST_F(TextObjects, ASearchTriesEachStartOnce) {
    const std::string subject(1200, 'a');  // no "x" or "y" anywhere
    // The callout is one global pointer of the library, so it is saved here and put back at the
    // end for the tests that follow.
    int (*const kept)(pcre_callout_block*) = pcre_callout;
    pcre_callout = CountCallout;
    struct Case {
        const char* method;
        const char* flags;
    } cases[] = {{"exec", nullptr}, {"test", nullptr}, {"search", nullptr},
                 {"match", "g"},    {"replace", "g"},  {"split", nullptr}};
    for (const Case& c : cases) {
        // No byte is required by both branches: the matcher itself runs and finds nothing.
        VLObjectBase* rx = RegExp("(?C1)a*x|y", c.flags);
        g_callouts = 0;
        // exec and test belong to the RegExp; the other names are String methods that take the
        // pattern as an argument.
        if (std::string(c.method) == "exec" || std::string(c.method) == "test") {
            Call(rx, c.method, {Text(subject)});
        } else if (std::string(c.method) == "replace") {
            Method(subject, c.method, {JS_ObjectValue(rx), Text("y")});
        } else {
            Method(subject, c.method, {JS_ObjectValue(rx)});
        }
        // Shows that the matcher really ran with the callout; a count of 0 would also pass the
        // upper bound below.
        EXPECT_GT(g_callouts, 0) << c.method;
        // 1200 characters have 1201 starts, the end included. Calling the matcher again from each
        // start would count about 721,800.
        EXPECT_LE(g_callouts, static_cast<int>(subject.size()) + 1) << c.method;
    }
    pcre_callout = kept;
    EXPECT_EQ(console.text, "");
}

// The longest match read from the source: a search relies on the bound, so it may be too large
// but never too small, and anything the reader does not follow gives none (-1).
TEST(PatternLength, BoundsOnlyWhatItReads) {
    // Alternatives take their longest branch, a repeat multiplies by its upper count (200 + 1 for
    // the second row, 2 x 4 for "(ab){2,4}?"), and anchors add nothing. Braces that form no repeat
    // are plain characters, so "x{,5}" is five long.
    struct Case {
        const char* source;
        int32_t longest;
    } cases[] = {
        {"abc", 3},          {"(?:a|b){0,200}c", 201},
        {"a|bcd|ef", 3},     {"x{3}", 3},
        {"(ab){2,4}?", 8},   {"[a-z]\\d\\.", 3},
        {"^a$", 1},          {"\\bab\\B", 2},
        {"\\x41\\u0042", 2}, {"[]]", 2},
        {"[\\]x]", 1},       {"[[:alpha:]]y", 2},
        {"x{,5}", 5},        {"a{2", 3},
        {"(?:)*b", 1},       {"", 0},
        {"a*", -1},          {"a+b", -1},
        {"a{2,}", -1},       {"(a)\\1", -1},
        {"a(?=bc)", -1},     {"(?<=a)b", -1},
        {"(?i)ab", -1},      {"(?C1)a", -1},
        {"(*ANY)a", -1},     {"\\Ka", -1},
        {"\\Rb", -1},        {"a)", -1},
        {"(a", -1},          {"[ab", -1},
        {"a{99999,}", -1},   {"(?:ab){40000}", -1},
    };
    // "(?:ab){40000}" could reach 80,000 characters, more than the 1 << 16 passed here, and gives
    // -1 like an unbounded pattern.
    for (const Case& c : cases) EXPECT_EQ(JS_PatternMaxLength(c.source, 1 << 16), c.longest) << c.source;
}

// A pattern with a required byte and a bounded length is searched window by window before each
// occurrence of the byte; every match (its start, its groups) must be the one the matcher finds
// when it tries every start itself.
TEST_F(TextObjects, AWindowedSearchFindsWhatTheMatcherFinds) {
    // The first "c" is at 300, "C" at 351 and the last "c" at 352. From 0 the earliest start is
    // 100, since 200 letters may come first. From 310 the case-sensitive pattern finds just the
    // final "c", while with "i" the search from 302 matches at once, up to the "C".
    const std::string far = std::string(300, 'a') + "c" + std::string(50, 'b') + "Cc";
    struct Case {
        const char* pattern;
        const char* flags;
        std::string subject;
        int start;
    } cases[] = {
        {"(?:a|b){0,200}c", nullptr, far, 0},       {"(?:a|b){0,200}c", nullptr, far, 310},
        {"(?:a|b){0,200}c", "i", far, 302},         {"(a|b){2,3}(c)", nullptr, "aaaacaabc", 0},
        {"(a|b){2,3}(c)", nullptr, "aaaacaabc", 3}, {"\\bxy?z", nullptr, "axz xyz", 0},
        {"^b{0,3}z$", "m", "bbbbz\nbbz\nz", 0},     {"ab|xyzb", nullptr, "xyzxyzb", 0},
        {"q[0-9]{1,4}", nullptr, "q q12345 q7", 0}, {"(?:a|b){0,200}c", nullptr, std::string(20000, 'a'), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " from " + std::to_string(c.start));
        int options = PCRE_JAVASCRIPT_COMPAT;
        if (c.flags && std::string(c.flags).find('i') != std::string::npos) options |= PCRE_CASELESS;
        if (c.flags && std::string(c.flags).find('m') != std::string::npos) options |= PCRE_MULTILINE;
        const char* error = nullptr;
        int offset = 0;
        // The reference result comes from a plain PCRE call on the whole subject, past none of the
        // object model's own search steps. Its options have to mirror the flags given to the
        // RegExp, or the two results could not be compared.
        pcre* plain = pcre_compile(c.pattern, options, &error, &offset, nullptr);
        ASSERT_NE(plain, nullptr);
        // PCRE uses two thirds of the vector for offsets, so 30 integers hold ten pairs. These
        // patterns need three at most, the whole match and two groups.
        int expected[30];
        const int found =
            pcre_exec(plain, nullptr, c.subject.data(), static_cast<int>(c.subject.size()), c.start, 0, expected, 30);
        pcre_free(plain);

        std::string flags = c.flags ? c.flags : "";
        // exec takes its start from lastIndex just for a global pattern, so "g" is added to make
        // it begin at c.start.
        VLObjectBase* rx = RegExp(c.pattern, (flags + "g").c_str());
        ASSERT_NE(rx, nullptr);
        JS_Put(rx, &Keep(Number(c.start)), "lastIndex", false);
        const ScriptValue match = Call(rx, "exec", {Text(c.subject)});
        if (found < 0) {
            EXPECT_EQ(match.Kind(), VALUE_NULL);
            continue;
        }
        ASSERT_EQ(match.Kind(), VALUE_OBJECT);
        ScriptValue index;
        JS_Get(match.obj, &index, "index");
        EXPECT_EQ(index.real, expected[0]);
        Texts groups;
        for (int k = 0; k < found; ++k) {
            // A group that took no part has the offset -1 and is compared as the empty text, the
            // form exec gives it when a later group matched.
            groups.push_back(
                expected[2 * k] < 0 ? "" : c.subject.substr(expected[2 * k], expected[2 * k + 1] - expected[2 * k]));
        }
        Texts got = Elements(match);
        // exec also lists trailing groups that took no part, whereas PCRE's count ends at the
        // highest one that did. The surplus is cut off before the comparison.
        got.resize(groups.size());
        EXPECT_EQ(got, groups);
    }
    EXPECT_EQ(console.text, "");
}

}  // namespace
