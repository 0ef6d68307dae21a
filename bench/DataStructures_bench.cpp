// Rates of the data structures' hot paths next to the standard containers doing the same work:
// map insert and lookup by real and by string keys, list append and indexed read; then json_decode
// and json_encode of ever larger objects, whose time per member should not grow with the size.
#include <algorithm>
#include <chrono>
#include <malloc.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "bench/support/OneProcessor.h"
#include "bench/support/ProcessorTime.h"
#include "Files/DataStructures/DsCore.h"
#include "Files/DataStructures/DsJson.h"
#include "Files/DataStructures/DsList.h"
#include "Files/DataStructures/DsMap.h"
#include "Platform/MemoryManager.h"
#include "bench/support/Usage.h"

namespace {

volatile double g_sink;

// Every figure is the best of several rounds: other programs share the machine, and the best round
// is the one they disturbed least. Small sizes get more rounds so that each figure covers about
// the same amount of work.
constexpr int kWorkPerFigure = 2000000;
constexpr int kMinRounds = 5;
constexpr int kJsonWorkPerFigure = 1000000;  // members decoded and encoded for each JSON figure

int RoundsFor(int count) { return std::max(kMinRounds, kWorkPerFigure / count); }

// Processor time on the one processor the benchmark stays on (bench/support).
template <typename F>
double Seconds(F&& work) {
    return bench::ProcessorSecondsOf(work);
}

// Every round's time of each phase, of one container: the best of them is the figure, and the
// rounds taken in turn with the other container give the ratio's spread.
struct Rounds {
    std::vector<double> fill, read;
    double Fill() const { return fill.empty() ? 0 : *std::min_element(fill.begin(), fill.end()); }
    double Read() const { return read.empty() ? 0 : *std::min_element(read.begin(), read.end()); }
};
using Best = Rounds;

void Keep(double* best, double seconds) { *best = std::min(*best, seconds); }
void Keep(std::vector<double>* rounds, double seconds) { rounds->push_back(seconds); }

// Read loops sum into a local: summing into a captured variable would make the compiler keep it
// in memory wherever a loop may leave early, and time that rather than the container.

// Runs a round of each container in turn, each in its own scope so that one never runs while the
// other holds its memory, and alternates which goes first: the heap one finds is then the same.
template <typename Ours, typename Standard>
void TakeTurns(int rounds, Best* ours, Best* standard, Ours&& roundOfOurs, Standard&& roundOfStandard) {
    for (int round = 0; round < rounds; ++round) {
        if (round % 2 == 0) {
            roundOfOurs(ours);
            roundOfStandard(standard);
        } else {
            roundOfStandard(standard);
            roundOfOurs(ours);
        }
    }
}

void Report(const char* what, int count, const std::vector<double>& ours, const std::vector<double>& standard) {
    const double best = *std::min_element(ours.begin(), ours.end());
    const double bestStandard = *std::min_element(standard.begin(), standard.end());
    const bench::Spread spread = bench::RatioSpread(ours, standard);
    std::printf("%-34s %9d ops  ds %12.0f ops/s  std %12.0f ops/s  (ds takes %.2fx std's time; rounds %.2f-%.2fx)\n",
                what, count, count / best, count / bestStandard, best / bestStandard, spread.low, spread.high);
}

void ReportMap(const char* keys, int count, const Best& ours, const Best& standard) {
    char label[64];
    std::snprintf(label, sizeof label, "map insert, %s keys (%d)", keys, count);
    Report(label, count, ours.fill, standard.fill);
    std::snprintf(label, sizeof label, "map lookup, %s keys (%d)", keys, count);
    Report(label, count, ours.read, standard.read);
}

void MapsByRealKey(int count) {
    Best ours, standard;
    double sum = 0;
    TakeTurns(
        RoundsFor(count), &ours, &standard,
        [&](Best* best) {
            CDS_Map map;
            Keep(&best->fill, Seconds([&] {
                for (int i = 0; i < count; ++i) map.Add(ScriptValue::Real(i), ScriptValue::Real(i));
            }));
            Keep(&best->read, Seconds([&] {
                double local = 0;
                for (int i = 0; i < count; ++i) local += map.FindEntry(ScriptValue::Real(i))->value.real;
                sum += local;
            }));
        },
        [&](Best* best) {
            std::unordered_map<double, double> map;
            Keep(&best->fill, Seconds([&] {
                for (int i = 0; i < count; ++i) map.emplace(i, i);
            }));
            Keep(&best->read, Seconds([&] {
                double local = 0;
                for (int i = 0; i < count; ++i) local += map.find(i)->second;
                sum += local;
            }));
        });
    g_sink = sum;
    ReportMap("real", count, ours, standard);
}

void MapsByStringKey(int count) {
    std::vector<ScriptValue> keys(count);
    std::vector<std::string> names(count);
    for (int i = 0; i < count; ++i) {
        names[i] = "key" + std::to_string(i);
        ScriptValue_InitString(&keys[i], names[i].c_str());
    }
    Best ours, standard;
    double sum = 0;
    TakeTurns(
        RoundsFor(count), &ours, &standard,
        [&](Best* best) {
            CDS_Map map;
            Keep(&best->fill, Seconds([&] {
                for (int i = 0; i < count; ++i) map.Add(keys[i], ScriptValue::Real(i));
            }));
            Keep(&best->read, Seconds([&] {
                double local = 0;
                for (int i = 0; i < count; ++i) local += map.FindEntry(keys[i])->value.real;
                sum += local;
            }));
        },
        [&](Best* best) {
            std::unordered_map<std::string, double> map;
            Keep(&best->fill, Seconds([&] {
                for (int i = 0; i < count; ++i) map.emplace(names[i], i);
            }));
            Keep(&best->read, Seconds([&] {
                double local = 0;
                for (int i = 0; i < count; ++i) local += map.find(names[i])->second;
                sum += local;
            }));
        });
    g_sink = sum;
    ReportMap("string", count, ours, standard);
    for (ScriptValue& key : keys) ScriptValue_Free(&key);
}

void Lists(int count) {
    Best ours, standard;
    double sum = 0;
    TakeTurns(
        2 * kMinRounds, &ours, &standard,
        [&](Best* best) {
            CDS_List list;
            Keep(&best->fill, Seconds([&] {
                for (int i = 0; i < count; ++i) list.Add(ScriptValue::Real(i));
            }));
            Keep(&best->read, Seconds([&] {
                double local = 0;
                for (int i = 0; i < count; ++i) local += list.Get(i)->real;
                sum += local;
            }));
        },
        [&](Best* best) {
            std::vector<ScriptValue> list;
            Keep(&best->fill, Seconds([&] {
                for (int i = 0; i < count; ++i) list.push_back(ScriptValue::Real(i));
            }));
            Keep(&best->read, Seconds([&] {
                double local = 0;
                for (int i = 0; i < count; ++i) local += list[i].real;
                sum += local;
            }));
        });
    g_sink = sum;
    Report("list append", count, ours.fill, standard.fill);
    Report("list index", count, ours.read, standard.read);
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

// Returns the nanoseconds per member of decoding and of encoding. Each size gets about the same
// amount of work (a small object more rounds), so that the small figure is no less settled than the
// large ones: with five rounds of a few milliseconds each it swung by half from run to run.
void Json(int members, double* decodePerMember, double* encodePerMember) {
    const std::string text = JsonObjectText(members);
    double decode = 1e30, encode = 1e30;
    const int rounds = std::max(kMinRounds, kJsonWorkPerFigure / members);
    for (int round = 0; round < rounds; ++round) {
        int32_t index = -1;
        Keep(&decode, Seconds([&] { index = Json_DecodeText(text.c_str()); }));
        char* encoded = nullptr;
        Keep(&encode, Seconds([&] { DsMap_ToJsonText(index, &encoded); }));
        g_sink = encoded ? static_cast<double>(std::char_traits<char>::length(encoded)) : 0;
        Mem_Free(encoded);
        DsMap_Destroy(index);
    }
    *decodePerMember = decode * 1e9 / members;
    *encodePerMember = encode * 1e9 / members;
    std::printf(
        "json_decode / json_encode (%d members)  decode %9.1f ms  %7.1f ns/member   encode %9.1f ms  %7.1f "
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

int main(int argc, char** argv) {
    if (bench::HelpAsked(argc, argv, "bench_datastructures [json [MEMBERS] | list]")) return 0;
    // The C library serves a large block from fresh pages when its size passes a threshold that it
    // moves to the size of the last such block freed, so of two containers whose blocks differ by a
    // few bytes one always gets reused memory and the other pays page faults on every round. A
    // fixed threshold gives both the same heap.
    mallopt(M_MMAP_THRESHOLD, 256 << 20);
    mallopt(M_TRIM_THRESHOLD, 512 << 20);
    // `bench_datastructures json [MEMBERS]`: the JSON figures alone, or one size of them (for a profiler).
    if (argc > 1 && std::strcmp(argv[1], "json") == 0) {
        double decode = 0, encode = 0;
        if (argc > 2)
            Json(std::max(1, std::atoi(argv[2])), &decode, &encode);
        else
            JsonGrowth();
        return 0;
    }
    // `bench_datastructures list`: the list figures alone (for a profiler).
    if (argc > 1 && std::strcmp(argv[1], "list") == 0) {
        Lists(1000000);
        return 0;
    }
    if (const int cpu = bench::StayOnThisProcessor(); cpu >= 0) std::printf("on processor %d\n", cpu);
    std::printf(
        "Data structures against the standard containers, processor time, best of several rounds taken in turn "
        "(maps keep 256 buckets for their order and an index that grows for lookup)\n");
    for (int count : {1000, 10000, 100000}) MapsByRealKey(count);
    for (int count : {1000, 10000, 100000}) MapsByStringKey(count);
    Lists(1000000);
    JsonGrowth();
    return 0;
}
