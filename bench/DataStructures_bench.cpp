// Rates of the data structures' hot paths next to the standard containers doing the same work:
// map insert and lookup by real and by string keys, list append and indexed read; then json_decode
// and json_encode of ever larger objects, whose time per member should not grow with the size.
#include <chrono>
#include <cstdio>
#include <string>
#include <unordered_map>
#include <vector>

#include "Files/DataStructures/DsCore.h"
#include "Files/DataStructures/DsJson.h"
#include "Files/DataStructures/DsList.h"
#include "Files/DataStructures/DsMap.h"
#include "Platform/MemoryManager.h"

namespace {

volatile double g_sink;

template <typename F>
double Seconds(F&& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void Report(const char* what, int count, double ours, double standard) {
    std::printf("%-34s %9d ops  ds %12.0f ops/s  std %12.0f ops/s  (std is %.1fx)\n", what, count, count / ours,
                count / standard, ours / standard);
}

void MapsByRealKey(int count) {
    CDS_Map map;
    std::unordered_map<double, double> standard;
    const double insertOurs = Seconds([&] {
        for (int i = 0; i < count; ++i) map.Add(ScriptValue::Real(i), ScriptValue::Real(i));
    });
    const double insertStd = Seconds([&] {
        for (int i = 0; i < count; ++i) standard.emplace(i, i);
    });
    double sum = 0;
    const double findOurs = Seconds([&] {
        for (int i = 0; i < count; ++i) sum += map.FindEntry(ScriptValue::Real(i))->value.real;
    });
    const double findStd = Seconds([&] {
        for (int i = 0; i < count; ++i) sum += standard.find(i)->second;
    });
    g_sink = sum;
    char label[64];
    std::snprintf(label, sizeof label, "map insert, real keys (%d)", count);
    Report(label, count, insertOurs, insertStd);
    std::snprintf(label, sizeof label, "map lookup, real keys (%d)", count);
    Report(label, count, findOurs, findStd);
}

void MapsByStringKey(int count) {
    std::vector<ScriptValue> keys(count);
    std::vector<std::string> names(count);
    for (int i = 0; i < count; ++i) {
        names[i] = "key" + std::to_string(i);
        ScriptValue_InitString(&keys[i], names[i].c_str());
    }
    CDS_Map map;
    std::unordered_map<std::string, double> standard;
    const double insertOurs = Seconds([&] {
        for (int i = 0; i < count; ++i) map.Add(keys[i], ScriptValue::Real(i));
    });
    const double insertStd = Seconds([&] {
        for (int i = 0; i < count; ++i) standard.emplace(names[i], i);
    });
    double sum = 0;
    const double findOurs = Seconds([&] {
        for (int i = 0; i < count; ++i) sum += map.FindEntry(keys[i])->value.real;
    });
    const double findStd = Seconds([&] {
        for (int i = 0; i < count; ++i) sum += standard.find(names[i])->second;
    });
    g_sink = sum;
    char label[64];
    std::snprintf(label, sizeof label, "map insert, string keys (%d)", count);
    Report(label, count, insertOurs, insertStd);
    std::snprintf(label, sizeof label, "map lookup, string keys (%d)", count);
    Report(label, count, findOurs, findStd);
    for (ScriptValue& key : keys) ScriptValue_Free(&key);
}

void Lists(int count) {
    CDS_List list;
    std::vector<ScriptValue> standard;
    const double appendOurs = Seconds([&] {
        for (int i = 0; i < count; ++i) list.Add(ScriptValue::Real(i));
    });
    const double appendStd = Seconds([&] {
        for (int i = 0; i < count; ++i) standard.push_back(ScriptValue::Real(i));
    });
    double sum = 0;
    const double indexOurs = Seconds([&] {
        for (int i = 0; i < count; ++i) sum += list.Get(i)->real;
    });
    const double indexStd = Seconds([&] {
        for (int i = 0; i < count; ++i) sum += standard[i].real;
    });
    g_sink = sum;
    Report("list append", count, appendOurs, appendStd);
    Report("list index", count, indexOurs, indexStd);
}

// An object of `members` members, alternately numbers and strings, as json_decode receives it.
std::string JsonObjectText(int members) {
    std::string text = "{";
    for (int i = 0; i < members; ++i) {
        text += i ? ", \"member" : " \"member";
        text += std::to_string(i);
        text += (i % 2) ? "\": \"text " + std::to_string(i) + "\"" : "\": " + std::to_string(i) + ".5";
    }
    text += " }";
    return text;
}

// Returns the nanoseconds per member of decoding and of encoding.
void Json(int members, double* decodePerMember, double* encodePerMember) {
    const std::string text = JsonObjectText(members);
    int32_t index = -1;
    const double decode = Seconds([&] { index = Json_DecodeText(text.c_str()); });
    char* encoded = nullptr;
    const double encode = Seconds([&] { DsMap_ToJsonText(index, &encoded); });
    g_sink = encoded ? static_cast<double>(std::char_traits<char>::length(encoded)) : 0;
    Mem_Free(encoded);
    DsMap_Destroy(index);
    *decodePerMember = decode * 1e9 / members;
    *encodePerMember = encode * 1e9 / members;
    std::printf("json_decode / json_encode (%d members)  decode %9.1f ms  %7.1f ns/member   encode %9.1f ms  %7.1f "
                "ns/member\n",
                members, decode * 1e3, *decodePerMember, encode * 1e3, *encodePerMember);
}

void JsonGrowth() {
    double decodeSmall = 0, encodeSmall = 0, decode = 0, encode = 0;
    Json(10000, &decodeSmall, &encodeSmall);
    Json(100000, &decode, &encode);
    Json(200000, &decode, &encode);
    std::printf("json time per member at 200000 / at 10000: decode %.2fx  encode %.2fx\n", decode / decodeSmall,
                encode / encodeSmall);
}

}  // namespace

int main() {
    std::printf("Data structures against the standard containers (maps keep 256 buckets and never rehash)\n");
    for (int count : {1000, 10000, 100000}) MapsByRealKey(count);
    for (int count : {1000, 10000, 100000}) MapsByStringKey(count);
    Lists(1000000);
    JsonGrowth();
    return 0;
}
