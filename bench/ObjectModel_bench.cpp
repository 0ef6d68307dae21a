// The object model's default sort (no comparison function): 20,000 equal numbers, where every
// partition of the sort's quicksort leaves all values on one side, next to random numbers and
// random short texts of the same count. Each figure is the best of several rounds.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "Files/Code/ScriptValue.h"
#include "Files/javascript/JS_Array.h"

namespace {

double SortMilliseconds(const std::vector<ScriptValue>& input, int rounds) {
    double best = 1e300;
    for (int round = 0; round < rounds; ++round) {
        std::vector<ScriptValue> values = input;
        const auto start = std::chrono::steady_clock::now();
        JS_Array_QuickSort(values.data(), 0, static_cast<int32_t>(values.size()) - 1, nullptr,
                           JS_Array_SortCompareDefault);
        const auto end = std::chrono::steady_clock::now();
        best = std::min(best, std::chrono::duration<double, std::milli>(end - start).count());
        for (ScriptValue& value : values) ScriptValue_Free(&value);
    }
    return best;
}

}  // namespace

int main() {
    constexpr int kCount = 20000;
    constexpr int kRounds = 5;
    constexpr double kTargetMilliseconds = 100;
    std::mt19937 random(7);

    std::vector<ScriptValue> equal(kCount, ScriptValue::Real(7));
    std::vector<ScriptValue> numbers;
    std::uniform_real_distribution<double> real(-1e6, 1e6);
    for (int i = 0; i < kCount; ++i) numbers.push_back(ScriptValue::Real(real(random)));
    std::vector<ScriptValue> texts(kCount);
    std::uniform_int_distribution<int> letter('a', 'z');
    for (ScriptValue& value : texts) {
        std::string text;
        for (int i = 0; i < 6; ++i) text += static_cast<char>(letter(random));
        ScriptValue_SetString(&value, text.c_str());
    }

    const double equalTime = SortMilliseconds(equal, kRounds);
    std::printf("default sort of %d equal numbers: %.2f ms (target < %.0f ms: %s)\n", kCount, equalTime,
                kTargetMilliseconds, equalTime < kTargetMilliseconds ? "met" : "missed");
    std::printf("default sort of %d random numbers: %.2f ms\n", kCount, SortMilliseconds(numbers, kRounds));
    std::printf("default sort of %d random six-letter texts: %.2f ms\n", kCount, SortMilliseconds(texts, kRounds));
    for (ScriptValue& value : texts) ScriptValue_Free(&value);
    return 0;
}
