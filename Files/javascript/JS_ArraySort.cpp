// Array.prototype.sort's comparisons and the merge sort that calls them.
//
// The sort first walks the input for runs (in order, or strictly in reverse order, which it turns
// round), extends short runs to kMinRun values by binary insertion, then merges neighbouring runs
// pass by pass. Each merge first asks whether its two runs are already in order. Every step moves
// values as whole cells and stops at once on a comparison's failure code, so the values are never
// lost or doubled, whatever the comparison answers.
#include "Files/javascript/JS_ArraySort.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "Files/javascript/JS_Exception.h"
#include "Files/javascript/JS_NumberText.h"
#include "Files/javascript/JS_Object.h"
#include "Files/javascript/JS_Standard.h"

namespace {

constexpr size_t kMinRun = 16;

uint64_t s_comparisons = 0;

bool Stops(int answer) { return answer == JS_SORT_EXCEPTION || answer == JS_SORT_FAILED; }

template <typename Item>
void MoveItems(Item* to, const Item* from, size_t count) {
    std::memmove(static_cast<void*>(to), static_cast<const void*>(from), count * sizeof(Item));
}

template <typename Item>
void Reverse(Item* items, size_t count) {
    Item held;
    for (size_t a = 0, b = count - 1; a < b; ++a, --b) {
        MoveItems(&held, &items[a], 1);
        MoveItems(&items[a], &items[b], 1);
        MoveItems(&items[b], &held, 1);
    }
}

// compare(x, y) < 0: x goes before y. Any other answer keeps the order the values came in.
template <typename Item, typename Compare>
class MergeSorter {
public:
    MergeSorter(Item* items, size_t count, Compare compare)
        : m_items(items), m_count(count), m_compare(compare), m_scratch(count) {}

    int Sort() {
        std::vector<size_t> ends;
        for (size_t start = 0; start < m_count;) {
            size_t end = 0;
            if (const int code = FindRun(start, &end)) return code;
            ends.push_back(end);
            start = end;
        }
        while (ends.size() > 1) {
            size_t merged = 0, lo = 0;
            for (size_t i = 0; i < ends.size(); i += 2) {
                if (i + 1 < ends.size()) {
                    if (const int code = Merge(lo, ends[i], ends[i + 1])) return code;
                    lo = ends[i + 1];
                }
                ends[merged++] = i + 1 < ends.size() ? ends[i + 1] : ends[i];
            }
            ends.resize(merged);
        }
        return 0;
    }

private:
    int Ask(const Item& x, const Item& y) {
        ++s_comparisons;
        const int answer = m_compare(x, y);
        return Stops(answer) ? answer : answer < 0 ? -1 : 0;
    }

    // The run that starts at `start`, at least kMinRun long unless the input ends first.
    int FindRun(size_t start, size_t* end) {
        size_t at = start + 1;
        if (at < m_count) {
            int answer = Ask(m_items[at], m_items[at - 1]);
            if (Stops(answer)) return answer;
            const bool reversed = answer < 0;
            for (++at; at < m_count; ++at) {
                answer = Ask(m_items[at], m_items[at - 1]);
                if (Stops(answer)) return answer;
                if ((answer < 0) != reversed) break;
            }
            // Strictly in reverse order: no two of these compare equal, so turning them round
            // keeps the sort stable.
            if (reversed) Reverse(&m_items[start], at - start);
        }
        const size_t wanted = start + kMinRun < m_count ? start + kMinRun : m_count;
        for (; at < wanted; ++at) {
            if (const int code = Insert(start, at)) return code;
        }
        *end = at;
        return 0;
    }

    // Moves m_items[at] into the sorted m_items[lo..at), after every value it does not go before.
    int Insert(size_t lo, size_t at) {
        size_t left = lo, right = at;
        while (left < right) {
            const size_t middle = left + (right - left) / 2;
            const int answer = Ask(m_items[at], m_items[middle]);
            if (Stops(answer)) return answer;
            if (answer < 0) {
                right = middle;
            } else {
                left = middle + 1;
            }
        }
        if (left == at) return 0;
        Item held;
        MoveItems(&held, &m_items[at], 1);
        MoveItems(&m_items[left + 1], &m_items[left], at - left);
        MoveItems(&m_items[left], &held, 1);
        return 0;
    }

    // Merges the sorted runs [lo, mid) and [mid, hi). The left run waits in the scratch cells; a
    // stop puts what is left of it back into the gap, which is exactly its size.
    int Merge(size_t lo, size_t mid, size_t hi) {
        int answer = Ask(m_items[mid], m_items[mid - 1]);
        if (Stops(answer) || answer >= 0) return Stops(answer) ? answer : 0;
        const size_t leftCount = mid - lo;
        Item* left = m_scratch.data();
        MoveItems(left, &m_items[lo], leftCount);
        size_t i = 0, j = mid, k = lo;
        int code = 0;
        while (i < leftCount && j < hi) {
            answer = Ask(m_items[j], left[i]);
            if (Stops(answer)) {
                code = answer;
                break;
            }
            if (answer < 0) {
                MoveItems(&m_items[k++], &m_items[j++], 1);
            } else {
                MoveItems(&m_items[k++], &left[i++], 1);
            }
        }
        MoveItems(&m_items[k], &left[i], leftCount - i);
        return code;
    }

    Item* m_items;
    size_t m_count;
    Compare m_compare;
    std::vector<Item> m_scratch;
};

template <typename Item, typename Compare>
int MergeSort(Item* items, size_t count, Compare compare) {
    if (count < 2) return 0;
    return MergeSorter<Item, Compare>(items, count, compare).Sort();
}

double NumberOf(const ScriptValue& value) {
    switch (value.Kind()) {
        case VALUE_INT32: return value.v32;
        case VALUE_INT64: return static_cast<double>(value.v64);
        default: return value.real;
    }
}

bool IsNumberKind(uint32_t kind) { return kind == VALUE_REAL || kind == VALUE_INT32 || kind == VALUE_INT64; }

// The text ToString gives a number, a text, a bool or null, without making a string: numbers are
// written into the buffer given (at least 32 bytes). Null for any other kind.
const char* PlainText(const ScriptValue* value, char* buffer, size_t size) {
    switch (value->Kind()) {
        case VALUE_REAL:
        case VALUE_INT32:
        case VALUE_INT64: {
            const double x = NumberOf(*value);
            if (std::isnan(x)) return "NaN";
            if (std::isinf(x)) return x > 0 ? "Infinity" : "-Infinity";
            if (x == 0.0) return "0";
            return Dtoa_FormatShortest(buffer, &x, 0, size) ? buffer : nullptr;
        }
        case VALUE_STRING: {
            const char* text = ScriptValue_GetCString(value);
            return text ? text : "";
        }
        case VALUE_BOOL: return value->real != 0.0 ? "true" : "false";
        case VALUE_NULL: return "null";
        default: return nullptr;
    }
}

int TextOrder(const char* x, const char* y) {
    const int order = std::strcmp(x, y);  // strcmp compares unsigned bytes
    return order < 0 ? -1 : order > 0 ? 1 : 0;
}

// A value with the text the default comparison orders it by (null for undefined, which goes
// last) and the text's first eight bytes as a number whose order is theirs, so that most
// comparisons read neither text.
struct KeyedValue {
    const char* text;
    uint64_t head;
    ScriptValue value;
};

uint64_t HeadOf(const char* text) {
    uint64_t head = 0;
    for (int i = 0; i < 8; ++i) {
        const auto byte = static_cast<unsigned char>(*text);
        head |= static_cast<uint64_t>(byte) << (56 - 8 * i);
        if (byte == 0) break;
        ++text;
    }
    return head;
}

int KeyedOrder(const KeyedValue& x, const KeyedValue& y) {
    if (!x.text) return 1;
    if (!y.text) return -1;
    if (x.head != y.head) return x.head < y.head ? -1 : 1;
    // The same first eight bytes: the texts are equal when they end among them.
    if ((x.head & 0xFF) == 0) return 0;
    return TextOrder(x.text + 8, y.text + 8);
}

constexpr size_t kNumberTextSize = 32;

// The default comparison of values whose texts need no script code (numbers, texts, bools, null,
// undefined): each text is made once, not once for every comparison it takes part in, so a
// number costs what a text costs. False, with nothing moved, when some value is of another kind.
bool SortPlainByText(ScriptValue* values, uint32_t count, int* code) {
    size_t numbers = 0;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t kind = values[i].Kind();
        if (IsNumberKind(kind)) {
            ++numbers;
        } else if (kind != VALUE_STRING && kind != VALUE_BOOL && kind != VALUE_NULL && kind != VALUE_UNDEFINED) {
            return false;
        }
    }
    std::vector<char> numberTexts(numbers * kNumberTextSize);
    std::vector<KeyedValue> keyed(count);
    char* next = numberTexts.data();
    for (uint32_t i = 0; i < count; ++i) {
        keyed[i].value = values[i];
        if (values[i].Kind() == VALUE_UNDEFINED) {
            keyed[i].text = nullptr;
            keyed[i].head = 0;
            continue;
        }
        const bool number = IsNumberKind(values[i].Kind());
        keyed[i].text = PlainText(&values[i], next, kNumberTextSize);
        if (!keyed[i].text) return false;
        keyed[i].head = HeadOf(keyed[i].text);
        if (number) next += kNumberTextSize;
    }
    *code = MergeSort(keyed.data(), count, KeyedOrder);
    for (uint32_t i = 0; i < count; ++i) MoveItems(&values[i], &keyed[i].value, 1);
    return true;
}

}  // namespace

int JS_Array_SortCompareDefault(const ScriptValue*, const ScriptValue* x, const ScriptValue* y) {
    if (x->Kind() == VALUE_UNDEFINED) return 1;
    if (y->Kind() == VALUE_UNDEFINED) return -1;
    // Two equal numbers have the same text (NaN's included); plain values are compared by their
    // texts without making strings.
    if (IsNumberKind(x->Kind()) && IsNumberKind(y->Kind())) {
        const double a = NumberOf(*x), b = NumberOf(*y);
        if (a == b || (std::isnan(a) && std::isnan(b))) return 0;
    }
    char xBuffer[kNumberTextSize], yBuffer[kNumberTextSize];
    const char* xText = PlainText(x, xBuffer, sizeof xBuffer);
    const char* yText = xText ? PlainText(y, yBuffer, sizeof yBuffer) : nullptr;
    if (xText && yText) return TextOrder(xText, yText);
    ScriptValue a, b;
    int status = F_JS_ToString(&a, x);
    if (status == CONV_DONE) status = F_JS_ToString(&b, y);
    int answer = 0;
    if (status == CONV_FAILED) {
        answer = JS_SORT_FAILED;
    } else if (status == CONV_EXCEPTION) {
        answer = JS_SORT_EXCEPTION;
    } else {
        const char* p = ScriptValue_GetCString(&a);
        const char* q = ScriptValue_GetCString(&b);
        answer = TextOrder(p ? p : "", q ? q : "");
    }
    ScriptValue_Free(&a);
    ScriptValue_Free(&b);
    return answer;
}

int JS_Array_SortCompareFn(const ScriptValue* comparefn, const ScriptValue* x, const ScriptValue* y) {
    if (!JS_IsFunctionObject(comparefn)) return JS_SORT_FAILED;
    ScriptValue call[2] = {*x, *y};
    ScriptValue answer;
    const int status = JS_CallFunction(nullptr, &answer, static_cast<CScriptRef*>(comparefn->obj), 2, call);
    ScriptValue_Free(&call[0]);
    ScriptValue_Free(&call[1]);
    if (status == 2) {
        ScriptValue_Free(&answer);
        return JS_SORT_EXCEPTION;
    }
    ScriptValue number;
    double n = 0;
    if (F_JS_ToNumber(&number, &answer) == CONV_DONE) n = std::trunc(NumberOf(number));
    ScriptValue_Free(&answer);
    ScriptValue_Free(&number);
    if (JS_Unwinding()) return JS_SORT_EXCEPTION;
    return n < 0 ? -1 : n > 0 ? 1 : 0;
}

int JS_Array_Sort(ScriptValue* values, uint32_t count, const ScriptValue* comparefn, JS_SortCompare compare) {
    s_comparisons = 0;
    int code = 0;
    if (compare == JS_Array_SortCompareDefault && SortPlainByText(values, count, &code)) return code;
    return MergeSort(values, count, [comparefn, compare](const ScriptValue& x, const ScriptValue& y) {
        return compare(comparefn, &x, &y);
    });
}

uint64_t JS_Array_LastSortComparisons() { return s_comparisons; }
