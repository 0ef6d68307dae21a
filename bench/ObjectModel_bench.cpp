// Array.prototype.sort on 20,000 values: equal numbers, equal numbers with one different value at
// the end, ascending, descending and random numbers, each with the default comparison (by text), a
// script comparison function `return a - b` run by the interpreter and a built-in one
// (Math.atan2); then random six-letter texts with the default comparison, which a number
// comparison must not cost more than. Each figure is the best of several rounds, against the
// 100 ms target, with the comparisons the sort made (about 257,000 is the least any sort of 20,000
// values in random order can make). Then 40,000 calls of Array.prototype.unshift, one value
// each, on one Array (under a second; each call moves the elements up by one).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "bench/support/OneProcessor.h"
#include "bench/support/ProcessorTime.h"
#include "Files/Code/Code_Main.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Code/GarbageCollector.h"
#include "Files/Code/ScriptValue.h"
#include "Files/Interpreter/VM_Cells.h"
#include "Files/Interpreter/VM_Exec.h"
#include "Files/Runner/ModuleReset.h"
#include "Files/Script/Script_Main.h"
#include "Files/javascript/JS_ArraySort.h"
#include "Files/javascript/JS_Internal.h"
#include "Files/javascript/JS_Object.h"
#include "Files/javascript/JS_Standard.h"
#include "Files/javascript/Function_JSInternal.h"
#include "bench/support/Usage.h"

namespace {

using namespace vm;

constexpr int kCount = 20000;
constexpr double kTargetMilliseconds = 100;
constexpr int kUnshifts = 40000;

uint32_t Word(uint32_t opcode, uint32_t t1 = 0, uint32_t t2 = 0, uint32_t low16 = 0) {
    return opcode << 24 | t2 << 20 | t1 << 16 | (low16 & 0xFFFF);
}

// A script function value for `function (a, b) { return a - b; }`, as the interpreter makes it.
ScriptValue SubtractingFunction(std::vector<uint32_t>& words) {
    words = {Word(0xC0, kVariable, 0, 0xFFF3),
             0xA0000000u,  // push argument0
             Word(0xC0, kVariable, 0, 0xFFF3),
             0xA0000000u | 1u,                  // push argument1
             Word(0x0D, kVariable, kVariable),  // sub
             Word(0x9C, kVariable)};            // ret
    auto* unit = new CCode(-1, 0);
    unit->name = "gml_Script_subtract";
    unit->argumentsCount = 2;
    Code_SetBytecode(unit, reinterpret_cast<const uint8_t*>(words.data()), static_cast<int32_t>(words.size() * 4), 4);
    const int32_t script = Script_Add("subtract", -1);
    Script_GetByIndex(script)->code = unit;
    ScriptValue id = ScriptValue::Real(FUNCTION_SCRIPT_BASE + script), function;
    F_JS_ScriptRef(function, nullptr, nullptr, 1, &id);
    return function;
}

// The best of the rounds' processor milliseconds; each round's in `each` when given.
double SortMilliseconds(const std::vector<ScriptValue>& input, const ScriptValue* comparefn, int rounds,
                        std::vector<double>* each = nullptr) {
    double best = 1e300;
    for (int round = 0; round < rounds; ++round) {
        std::vector<ScriptValue> values = input;
        int code = 0;
        const double ms = 1e3 * bench::ProcessorSecondsOf([&] {
                              code = JS_Array_Sort(values.data(), static_cast<uint32_t>(values.size()), comparefn,
                                                   comparefn ? JS_Array_SortCompareFn : JS_Array_SortCompareDefault);
                          });
        if (code != 0) std::printf("(sort stopped with %d)\n", code);
        best = std::min(best, ms);
        if (each) each->push_back(ms);
        for (ScriptValue& value : values) ScriptValue_Free(&value);
    }
    return best;
}

// Seconds of `count` calls of unshift(i) on an empty Array.
double UnshiftSeconds(int count) {
    ScriptValue array, unshift;
    JS_NewArrayObject(&array, nullptr, nullptr, 0, nullptr);
    ContextStackScope keep(array.obj);
    JS_Get(array.obj, &unshift, "unshift");
    const double seconds = bench::ProcessorSecondsOf([&] {
        for (int i = 0; i < count; ++i) {
            ScriptValue value = ScriptValue::Real(i), result;
            JS_CallFunction(array.obj, &result, static_cast<CScriptRef*>(unshift.obj), 1, &value);
        }
    });
    if (static_cast<int>(JS_ElementStore(array.obj)->slotCount) != count) std::printf("(unshift lost elements)\n");
    ScriptValue_Free(&unshift);
    return seconds;
}

std::vector<ScriptValue> Numbers(const std::vector<double>& numbers) {
    std::vector<ScriptValue> values;
    for (double n : numbers) values.push_back(ScriptValue::Real(n));
    return values;
}

}  // namespace

int main(int argc, char** argv) {
    if (bench::HelpAsked(argc, argv, "bench_objmodel")) return 0;
    Runner_ResetAll();
    Variable_InitNameTables(4, 4, 0);
    Variable_SetObjectModel(true);
    VM_Install();
    g_GlobalObject = VLObjectBase_Alloc(1, VALUE_UNSET, false);
    JS_SetOrdinary(g_GlobalObject, "global");
    JS_InitStandardObjects();
    std::setvbuf(stdout, nullptr, _IOLBF, 0);

    std::vector<uint32_t> words;
    ScriptValue subtract = SubtractingFunction(words);
    ScriptValue math, atan2;
    JS_Get(g_GlobalObject, &math, "Math");
    JS_Get(math.obj, &atan2, "atan2");
    g_GlobalObject->AddValue("benchSubtract", &subtract, 0);

    std::mt19937 random(7);
    std::uniform_real_distribution<double> real(-1e6, 1e6);
    std::vector<double> equal(kCount, 7), oneDifferent(kCount, 7), ascending, descending, shuffled;
    oneDifferent.back() = 3;
    for (int i = 0; i < kCount; ++i) {
        ascending.push_back(i);
        descending.push_back(kCount - i);
        shuffled.push_back(real(random));
    }
    const struct {
        const char* what;
        const std::vector<double>& numbers;
    } inputs[] = {{"equal", equal},
                  {"one different", oneDifferent},
                  {"ascending", ascending},
                  {"descending", descending},
                  {"random", shuffled}};
    const struct {
        const char* what;
        const ScriptValue* comparefn;
        int rounds;
    } comparisons[] = {{"default", nullptr, 5}, {"script (a - b)", &subtract, 3}, {"built-in Math.atan2", &atan2, 3}};

    if (const int cpu = bench::StayOnThisProcessor(); cpu >= 0) std::printf("on processor %d\n", cpu);
    std::printf("sort of %d values, processor time, best of several rounds (target < %.0f ms each)\n", kCount,
                kTargetMilliseconds);
    std::printf("%-14s %-20s %10s %12s\n", "input", "comparison", "ms", "comparisons");
    double worst = 0;
    for (const auto& comparison : comparisons) {
        for (const auto& input : inputs) {
            const std::vector<ScriptValue> values = Numbers(input.numbers);
            const double ms = SortMilliseconds(values, comparison.comparefn, comparison.rounds);
            worst = std::max(worst, ms);
            std::printf("%-14s %-20s %10.2f %12llu\n", input.what, comparison.what, ms,
                        static_cast<unsigned long long>(JS_Array_LastSortComparisons()));
        }
    }
    std::vector<ScriptValue> texts(kCount);
    std::uniform_int_distribution<int> letter('a', 'z');
    for (ScriptValue& value : texts) {
        std::string text;
        for (int i = 0; i < 6; ++i) text += static_cast<char>(letter(random));
        ScriptValue_SetString(&value, text.c_str());
    }
    // Numbers and texts take turns, so that each pair of rounds meets the same machine.
    std::vector<double> numberRounds, textRounds;
    double numberTime = 1e300, textTime = 1e300;
    const std::vector<ScriptValue> numbers = Numbers(shuffled);
    for (int round = 0; round < 5; ++round) {
        numberTime = std::min(numberTime, SortMilliseconds(numbers, nullptr, 1, &numberRounds));
        textTime = std::min(textTime, SortMilliseconds(texts, nullptr, 1, &textRounds));
    }
    const bench::Spread spread = bench::RatioSpread(numberRounds, textRounds);
    std::printf(
        "random numbers, default: %.2f ms; random six-letter texts, default: %.2f ms (numbers %.2f x texts; rounds "
        "%.2f-%.2fx)\n",
        numberTime, textTime, numberTime / textTime, spread.low, spread.high);
    for (ScriptValue& value : texts) ScriptValue_Free(&value);
    std::printf("slowest sort: %.2f ms (%s)\n", worst, worst < kTargetMilliseconds ? "target met" : "target MISSED");
    const double unshiftSeconds = UnshiftSeconds(kUnshifts);
    std::printf("%d unshifts of one value: %.3f s (%s a second)\n", kUnshifts, unshiftSeconds,
                unshiftSeconds < 1.0 ? "within" : "OVER");
    return 0;
}
