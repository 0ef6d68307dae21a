#include "host/testing/TestSeams.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The fixed clock starts at one second so that 0 never stands for "no time yet".
constexpr int64_t kClockStart = 1000000;
std::atomic<int64_t> g_clock{kClockStart};
int64_t g_lastFrameEnd = kClockStart;
int64_t g_frames = 0;

// A whole decimal number from the environment, or false when unset or not a number.
bool ReadNumber(const char* name, long long* out) {
    const char* text = std::getenv(name);
    if (!text || !*text) return false;
    char* end = nullptr;
    errno = 0;
    long long value = std::strtoll(text, &end, 10);
    if (errno != 0 || *end != '\0') return false;
    *out = value;
    return true;
}

// "A@B,C@D..." (pairs joined by `separator`) or "A,B..." (single numbers, no separator): false when
// any item is not of that shape.
bool ReadList(const char* text, char separator, std::vector<std::pair<long long, long long>>* out) {
    const char* p = text;
    while (*p) {
        char* end = nullptr;
        errno = 0;
        const long long first = std::strtoll(p, &end, 10);
        if (errno != 0 || end == p) return false;
        long long second = 0;
        p = end;
        if (separator) {
            if (*p != separator) return false;
            errno = 0;
            second = std::strtoll(p + 1, &end, 10);
            if (errno != 0 || end == p + 1) return false;
            p = end;
        }
        out->push_back({first, second});
        if (*p == ',') {
            ++p;
        } else if (*p != '\0') {
            return false;
        }
    }
    return true;
}

HostTestSeams FromEnvironment() {
    HostTestSeams seams;
    const char* clock = std::getenv("RUNNER_TEST_CLOCK");
    seams.fixedClock = clock && std::strcmp(clock, "fixed") == 0;
    long long number = 0;
    if (ReadNumber("RUNNER_TEST_SEED", &number)) {
        seams.seedFixed = true;
        seams.seed = static_cast<uint32_t>(number);
    }
    if (ReadNumber("RUNNER_TEST_FRAMES", &number) && number > 0) seams.frameLimit = number;
    const char* audio = std::getenv("RUNNER_TEST_AUDIO");
    if (audio && std::strcmp(audio, "null") == 0) {
        seams.audio = HostAudioSeam::Null;
    } else if (audio && std::strncmp(audio, "wav:", 4) == 0 && audio[4] != '\0') {
        seams.audio = HostAudioSeam::WavFile;
        seams.audioFile = audio + 4;
    }
    std::vector<std::pair<long long, long long>> items;
    if (const char* gotos = std::getenv("RUNNER_TEST_GOTO")) {
        if (ReadList(gotos, '@', &items)) {
            for (const auto& item : items) {
                seams.roomChanges.push_back({static_cast<int32_t>(item.first), static_cast<int64_t>(item.second)});
            }
        } else {
            seams.badSeam = std::string("RUNNER_TEST_GOTO=") + gotos;
        }
    }
    items.clear();
    if (const char* shots = std::getenv("RUNNER_TEST_SHOTS")) {
        if (ReadList(shots, 0, &items)) {
            for (const auto& item : items) seams.shotFrames.push_back(static_cast<int64_t>(item.first));
        } else {
            seams.badSeam = std::string("RUNNER_TEST_SHOTS=") + shots;
        }
    }
    if (const char* pixels = std::getenv("RUNNER_TEST_PIXELS")) {
        if (std::strcmp(pixels, "none") == 0) {
            seams.pixelsLimited = true;
        } else {
            // Ranges "FIRST-LAST,...", each with 1 <= FIRST <= LAST; no empty list, no trailing comma.
            const size_t length = std::strlen(pixels);
            std::vector<std::pair<long long, long long>> ranges;
            bool good = length > 0 && pixels[length - 1] != ',' && ReadList(pixels, '-', &ranges);
            for (const auto& [first, last] : ranges) good = good && first >= 1 && last >= first;
            if (good) {
                seams.pixelsLimited = true;
                for (const auto& [first, last] : ranges) seams.pixelRanges.push_back({first, last});
            } else {
                seams.badSeam = std::string("RUNNER_TEST_PIXELS=") + pixels;
            }
        }
    }
    const char* rooms = std::getenv("RUNNER_TEST_ROOMS");
    seams.traceRooms = rooms && std::strcmp(rooms, "trace") == 0;
    const char* collect = std::getenv("RUNNER_TEST_COLLECT");
    seams.collectEveryAllocation = collect && std::strcmp(collect, "every-allocation") == 0;
    if (const char* authority = std::getenv("RUNNER_TEST_HTTPS_CA")) seams.httpsAuthority = authority;
    return seams;
}

// Any thread may read the clock, so the first read is a thread-safe static initialisation.
HostTestSeams& Seams() {
    static HostTestSeams seams = FromEnvironment();
    return seams;
}

}  // namespace

const HostTestSeams& HostTestSeams_Get() { return Seams(); }

void HostTestSeams_Reload() {
    Seams() = FromEnvironment();
    g_clock = kClockStart;
    g_lastFrameEnd = kClockStart;
    g_frames = 0;
}

int64_t HostTestClock_Now() { return g_clock.load(); }

void HostTestClock_Advance(int64_t microseconds) {
    if (microseconds > 0) g_clock += microseconds;
}

bool HostTestSeams_FrameDone(int32_t frameRate) {
    const HostTestSeams& seams = HostTestSeams_Get();
    if (seams.fixedClock) {
        int64_t period = 1000000 / (frameRate >= 1 ? frameRate : 60);
        int64_t now = g_clock.load();
        if (now < g_lastFrameEnd + period) g_clock = g_lastFrameEnd + period;
        g_lastFrameEnd = g_clock.load();
    }
    ++g_frames;
    return seams.frameLimit > 0 && g_frames >= seams.frameLimit;
}

int64_t HostTestSeams_FrameCount() { return g_frames; }

bool HostTestSeams_PixelsDrawnIn(int64_t frame) {
    const HostTestSeams& seams = HostTestSeams_Get();
    if (!seams.pixelsLimited) return true;
    for (const auto& [first, last] : seams.pixelRanges) {
        if (frame >= first && frame <= last) return true;
    }
    return false;
}
