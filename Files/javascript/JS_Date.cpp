// Date objects: a time value in milliseconds since 1970 UTC, with no local time. Only creation,
// Date.now, Date.UTC, Date.parse and toISOString are built; the other methods are present and raise
// ReferenceError "unimplemented function".
#include <cmath>
#include <cstdio>
#include <ctime>
#include <vector>

#include "Files/Code/ArgumentFetch.h"
#include "Files/Code/CompiledInterface.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Code/GarbageCollector.h"
#include "Files/javascript/JS_Calendar.h"
#include "Files/Object/Instance.h"
#include "Files/javascript/JS_Exception.h"
#include "Files/javascript/JS_Object.h"
#include "Files/javascript/JS_Standard.h"
#include "Files/javascript/JS_TextObjects.h"
#include "Files/javascript/JS_UTF16.h"

namespace {

// The time source is the calendar time in whole seconds.
double Now() { return static_cast<double>(std::time(nullptr)) * 1000.0; }

// Reads argument i, or gives the fallback when fewer were passed. An argument that is present but
// undefined is still converted and does not get the fallback.
double NumberArgument(int argc, ScriptValue* args, int i, double fallback) {
    return i < argc ? VLGetReal(args, i) : fallback;
}

// Years 0 to 99 mean the twentieth century: 70 becomes 1970, and 99.9 is lowered to 99 first and
// becomes 1999. Other years, negative ones included, and NaN return unchanged.
double FullYear(double year) {
    if (!std::isnan(year)) {
        const double whole = std::floor(year);
        if (whole >= 0 && whole <= 99) return 1900 + whole;
    }
    return year;
}

// MakeDay x day + MakeTime, NaN when either part is not finite.
double Compose(double year, double month, double date, double h, double m, double s, double ms) {
    const double day = MakeDay(year, month, date);
    const double time = MakeTime(h, m, s, ms);
    if (!std::isfinite(day) || !std::isfinite(time)) return NAN;
    return day * kMsPerDay + time;
}

// The argument count chooses the form: none is the present time, one is a text to parse or a time
// value, and two or more are year, month and so on. Months count from 0; a missing day is 1 and
// missing clock fields are 0.
double TimeOfArguments(int argc, ScriptValue* args) {
    if (argc == 0) return Now();
    if (argc == 1) {
        if (args[0].Kind() == VALUE_STRING) return JS_Date_ParseText(ScriptValue_GetCString(&args[0]));
        return VLGetReal(args, 0);
    }
    const double year = FullYear(VLGetReal(args, 0));
    const double month = VLGetReal(args, 1);
    const double date = NumberArgument(argc, args, 2, 1);
    const double hours = NumberArgument(argc, args, 3, 0);
    const double minutes = NumberArgument(argc, args, 4, 0);
    const double seconds = NumberArgument(argc, args, 5, 0);
    const double ms = NumberArgument(argc, args, 6, 0);
    // Conversions may have thrown, so the numbers read so far mean nothing. The 0 is a placeholder
    // while the exception is pending.
    if (JS_ExceptionPending()) return 0;
    return JS_Date_TimeClip(MakeDate(MakeDay(year, month, date), MakeTime(hours, minutes, seconds, ms)));
}

void DateNow(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) { result = ScriptValue::Real(Now()); }

void DateUTC(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    const double year = FullYear(NumberArgument(argc, args, 0, 0));
    const double t = Compose(year, NumberArgument(argc, args, 1, 0), NumberArgument(argc, args, 2, 1),
                             NumberArgument(argc, args, 3, 0), NumberArgument(argc, args, 4, 0),
                             NumberArgument(argc, args, 5, 0), NumberArgument(argc, args, 6, 0));
    // NaN from Compose passes through JS_Date_TimeClip as NaN, so fields that are not finite give
    // NaN and raise no error.
    result = ScriptValue::Real(JS_Date_TimeClip(t));
}

void DateParse(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    const char* text = argc > 0 ? VLGetString(args, 0) : "";
    result = ScriptValue::Real(JS_Date_ParseText(text ? text : ""));
}

// Reads the time value that JS_Date_Create stored on the object. A missing self, an object without
// that property and a time that JS_Date_ISOText cannot write all end in the same RangeError.
void DateToISOString(ScriptValue& result, CInstance* self, CInstance*, int, ScriptValue*) {
    ScriptValue stored;
    if (self) JS_GetOwnProperty(self, &stored, "[[PrimitiveValue]]");
    std::string text;
    const uint32_t kind = stored.Kind();
    const bool number = kind == VALUE_REAL || kind == VALUE_INT32 || kind == VALUE_INT64;
    if (!number || !JS_Date_ISOText(VLGetReal(&stored, 0), &text)) {
        JS_ThrowRangeError("NoMessage");
        return;
    }
    ScriptValue_SetString(&result, text.c_str());
}

// JS_InitDate installs each name on the prototype. It picks the routine by comparing names, so a
// method built later needs a change in that loop as well as here.
constexpr const char* kPrototypeMethods[] = {
    "toString",
    "toDateString",
    "toTimeString",
    "toLocaleString",
    "toLocaleDateString",
    "toLocaleTimeString",
    "valueOf",
    "getTime",
    "getFullYear",
    "getUTCFullYear",
    "getMonth",
    "getUTCMonth",
    "getDate",
    "getUTCDate",
    "getDay",
    "getUTCDay",
    "getHours",
    "getUTCHours",
    "getMinutes",
    "getUTCMinutes",
    "getSeconds",
    "getUTCSeconds",
    "getMilliseconds",
    "getUTCMilliseconds",
    "getTimezoneOffset",
    "setTime",
    "setMilliseconds",
    "setUTCMilliseconds",
    "setSeconds",
    "setUTCSeconds",
    "setMinutes",
    "setUTCMinutes",
    "setHours",
    "setUTCHours",
    "setDate",
    "setUTCDate",
    "setMonth",
    "setUTCMonth",
    "setFullYear",
    "setUTCFullYear",
    "toUTCString",
    "toISOString",
    "toJSON",
};

}  // namespace

double JS_Date_TimeClip(double t) {
    // 8.64e15 milliseconds are 100 million days, the reach on either side of 1970. NaN and
    // infinities are turned away by the first test.
    if (!std::isfinite(t) || std::fabs(t) > 8.64e15) return NAN;
    return std::floor(t);
}

// Reads year, month, day, time and zone in a fixed order and stops at the first piece that does
// not match, keeping what it has. "1999-05" therefore gives 1 May 1999, 00:00. Text after the
// matched part is ignored, and text without four leading digits gives 0.
double JS_Date_ParseText(const char* text) {
    // Decoding everything first lets the cursor count code points and lets the helpers test the
    // end by index.
    std::vector<uint32_t> points;
    for (const char* at = text ? text : ""; *at;) points.push_back(UTF8_DecodeNext(&at));
    size_t at = 0;
    auto isDigit = [&](size_t i) { return i < points.size() && points[i] >= '0' && points[i] <= '9'; };
    // n digits from the cursor; false (cursor unchanged) when they are not all there.
    auto digits = [&](int n, double* out) {
        double value = 0;
        for (int i = 0; i < n; ++i) {
            if (!isDigit(at + i)) return false;
            value = value * 10 + (points[at + i] - '0');
        }
        // The cursor and the output change together and only once all n digits were seen, so a
        // failed read leaves the default in place.
        at += n;
        *out = value;
        return true;
    };
    auto sign = [&](uint32_t c) {
        if (at < points.size() && points[at] == c) {
            ++at;
            return true;
        }
        return false;
    };
    // The defaults stand for parts the text leaves out; month and day start at 1 because they are
    // kept as written.
    double year = 1970, month = 1, day = 1, hours = 0, minutes = 0, seconds = 0, ms = 0;
    double zoneSign = 0, zoneHours = 0, zoneMinutes = 0;
    if (!digits(4, &year)) return 0;
    // The && chain ties the order together: a part is read only if the ones before it matched. The
    // zone is looked at only after the milliseconds, so a shorter time is taken as UTC.
    if (sign('-') && digits(2, &month) && sign('-') && digits(2, &day) && sign('T') && digits(2, &hours) && sign(':') &&
        digits(2, &minutes) && sign(':') && digits(2, &seconds) && sign('.') && digits(3, &ms)) {
        if (at < points.size() && (points[at] == '+' || points[at] == '-')) {
            zoneSign = points[at] == '+' ? 1 : -1;
            ++at;
            if (!digits(2, &zoneHours)) {
                zoneHours = 0;
            } else if (sign(':') && !digits(2, &zoneMinutes)) {
                zoneMinutes = 0;
            }
        }
    }
    // The text counts months from 1 and MakeDay from 0.
    const double t = Compose(year, month - 1, day, hours, minutes, seconds, ms);
    // The offset is subtracted to get back to UTC: "+02:30" takes away 9,000,000 milliseconds, so
    // 12:00 becomes 09:30. Without a zone, zoneSign is 0 and nothing changes.
    return t - zoneSign * MakeTime(zoneHours, zoneMinutes, 0, 0);
}

// Returns false and leaves out untouched when the time has no text.
bool JS_Date_ISOText(double t, std::string* out) {
    if (!std::isfinite(t)) return false;
    // The year is written as a 32-bit integer: a time whose year is past that has no text.
    const double year = YearFromTime(t);
    if (!(year >= -2147483648.0 && year <= 2147483647.0)) return false;
    // fmod keeps the sign of its first operand, which would give negative fields before 1970. For
    // t = -1 this turns -1 into 999 milliseconds and the other fields into 59, 59 and 23, so the
    // text is 1969-12-31T23:59:59.999Z.
    auto floorMod = [](double a, double b) {
        double r = std::fmod(a, b);
        if (r < 0) r += b;
        return r;
    };
    const double ms = floorMod(t, 1000);
    const double seconds = floorMod(std::floor(t / 1000), 60);
    const double minutes = floorMod(std::floor(t / 60000), 60);
    const double hours = floorMod(std::floor(t / 3600000), 24);
    const double day = DateFromTime(t), month = MonthFromTime(t);
    // The longest 32-bit year takes 11 characters and the rest 20, so the text fits with room to
    // spare.
    char text[96];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", static_cast<int>(year),
                  static_cast<int>(month) + 1, static_cast<int>(day), static_cast<int>(hours),
                  static_cast<int>(minutes), static_cast<int>(seconds), static_cast<int>(ms));
    *out = text;
    return true;
}

void JS_Date_Create(ScriptValue* result, double timeValue) {
    ScriptValue_Clear(result);
    VLObjectBase* date = JS_MakePlainObject(result);
    // JS_InitDate must have run before, as it fills in this prototype. The barrier after the store
    // tells the garbage collector about the new reference.
    date->prototype = g_JSTextPrototypes.date;
    GC_WriteBarrier(date, date->prototype);
    // JS_Object_DefaultValue compares this name to make dates prefer toString when the hint is
    // neither string nor number.
    date->className = "Date";
    ScriptValue value = ScriptValue::Real(timeValue);
    JS_DefineValue(date, "[[PrimitiveValue]]", &value, 0);
}

void JS_Date_Construct(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    // The arguments are evaluated before JS_Date_Create clears result.
    JS_Date_Create(&result, TimeOfArguments(argc, args));
}

void JS_Date_Call(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args) {
    ScriptValue date;
    JS_Date_Construct(date, self, other, argc, args);
    // Only a local value refers to the new date, so it is held on the context stack while the
    // conversion may run script code.
    ContextStackScope keep(date.obj);
    ScriptValue text;
    const int status = F_JS_ToString(&text, &date);
    // On failure result is left as it was, and a thrown exception stays pending for the caller.
    if (status == CONV_DONE) {
        ScriptValue_Clear(&result);
        result = std::move(text);
    }
    ScriptValue_Free(&text);
}

// Builds the prototype first, then the constructor, links them in both directions and publishes
// the constructor last. Both objects are held on the context stack meanwhile, because allocations
// in between could let the collector take them.
void JS_InitDate() {
    ScriptValue prototypeValue;
    VLObjectBase* prototype = JS_MakePlainObject(&prototypeValue);
    ContextStackScope keepPrototype(prototype);  // not reachable from the global object until the end
    prototype->className = "Date";
    g_JSTextPrototypes.date = prototype;
    for (const char* name : kPrototypeMethods) {
        const bool built = std::string(name) == "toISOString";
        JS_AddMethod(prototype, name, built ? DateToISOString : JS_TextUnimplemented, 0,
                     PROP_CONFIGURABLE | PROP_WRITABLE);
    }
    ScriptValue constructorValue;
    CScriptRef* constructor = JS_NewNativeFunction(JS_Date_Call, 7);
    ContextStackScope keepConstructor(constructor);
    constructorValue = JS_ObjectValue(constructor);
    // Calling and constructing take separate routines: Date(...) returns text, new Date(...) the
    // object.
    constructor->construct = JS_Date_Construct;
    JS_AddMethod(constructor, "now", DateNow, 0, 0);
    JS_AddMethod(constructor, "UTC", DateUTC, 7, 0);
    JS_AddMethod(constructor, "parse", DateParse, 0, 0);
    JS_DefineValue(prototype, "constructor", &constructorValue, 0);
    JS_SetInternalSlot(constructor, JS_InternalSlot_Prototype, &prototypeValue, PROP_CONFIGURABLE | PROP_WRITABLE);
    // Without a global object the constructor is built but not registered under its name.
    if (g_GlobalObject) g_GlobalObject->AddObject("Date", constructor, 0);
}
