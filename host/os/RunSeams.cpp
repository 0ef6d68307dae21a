/*
 * Turns environment variables into the settings of a test run, then tracks that run's clock and
 * frame count. HostTestSeams_Read parses each variable on its own: an unusable value leaves its
 * default, and the list and range variables also record themselves as bad. The first use of
 * HostTestSeams_State stores the result in one process-wide state, which the other functions
 * share. The main loop reports each finished frame to HostTestSeams_FrameDone, which moves the
 * fixed clock on and says when to stop.
 */
#include "host/os/RunSeams.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// A whole decimal number from the environment, or false when unset or not a number.
bool ReadEnvironmentNumber(const char* name, long long* out) {
    const char* text = std::getenv(name);
    if (!text || !*text) return false;
    char* end = nullptr;
    // strtoll reports overflow only through errno, which it never clears. Text left after the
    // digits also fails, so "12x" is refused rather than read as 12.
    errno = 0;
    long long value = std::strtoll(text, &end, 10);
    if (errno != 0 || *end != '\0') return false;
    *out = value;
    return true;
}

// "A@B,C@D..." (pairs joined by `separator`) or "A,B..." (single numbers, no separator): false when
// any item is not of that shape.
bool ReadEnvironmentList(const char* text, char separator, std::vector<std::pair<long long, long long>>* out) {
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
            // A comma at the very end is accepted, as the loop then stops; "3,,5" fails because no
            // digits follow the first comma.
            ++p;
        } else if (*p != '\0') {
            return false;
        }
    }
    return true;
}

}  // namespace

HostTestSeams HostTestSeams_Read() {
    HostTestSeams seams;
    const char* clock = std::getenv("RUNNER_TEST_CLOCK");
    seams.fixedClock = clock && std::strcmp(clock, "fixed") == 0;
    long long number = 0;
    if (ReadEnvironmentNumber("RUNNER_TEST_SEED", &number)) {
        seams.seedFixed = true;
        // A negative seed wraps around: -1 becomes 4294967295.
        seams.seed = static_cast<uint32_t>(number);
    }
    if (ReadEnvironmentNumber("RUNNER_TEST_FRAMES", &number) && number > 0) seams.frameLimit = number;
    const char* audio = std::getenv("RUNNER_TEST_AUDIO");
    if (audio && std::strcmp(audio, "null") == 0) {
        seams.audio = HostAudioSeam::Null;
    } else if (audio && std::strncmp(audio, "wav:", 4) == 0 && audio[4] != '\0') {
        seams.audio = HostAudioSeam::WavFile;
        seams.audioFile = audio + 4;
    }
    std::vector<std::pair<long long, long long>> items;
    if (const char* gotos = std::getenv("RUNNER_TEST_GOTO")) {
        if (ReadEnvironmentList(gotos, '@', &items)) {
            for (const auto& item : items) {
                seams.roomChanges.push_back({static_cast<int32_t>(item.first), static_cast<int64_t>(item.second)});
            }
        } else {
            seams.badSeam = std::string("RUNNER_TEST_GOTO=") + gotos;
        }
    }
    // The reader appends and leaves what it parsed before a bad item, so room pairs must not reach
    // the shot list.
    items.clear();
    if (const char* shots = std::getenv("RUNNER_TEST_SHOTS")) {
        if (ReadEnvironmentList(shots, 0, &items)) {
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
            // ReadEnvironmentList accepts empty text and a trailing comma, so both are ruled out
            // first. "-5-9" parses as -5 and 9 and then fails the lower bound.
            bool good = length > 0 && pixels[length - 1] != ',' && ReadEnvironmentList(pixels, '-', &ranges);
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

HostTestSeamState& HostTestSeams_State() {
    static HostTestSeamState state{HostTestSeams_Read()};
    return state;
}

const HostTestSeams& HostTestSeams_Get() { return HostTestSeams_State().seams; }

int64_t HostTestClock_Now() { return HostTestSeams_State().clock.load(); }

void HostTestClock_Advance(int64_t microseconds) {
    // The clock never runs backwards here: zero and negative sleeps are dropped.
    if (microseconds > 0) HostTestSeams_State().clock += microseconds;
}

bool HostTestSeams_FrameDone(int32_t frameRate) {
    HostTestSeamState& state = HostTestSeams_State();
    if (state.seams.fixedClock) {
        // Whole microseconds, rounded down: 60 frames a second gives 16666. A rate below 1 counts
        // as 60, which also avoids dividing by zero.
        int64_t period = 1000000 / (frameRate >= 1 ? frameRate : 60);
        int64_t now = state.clock.load();
        // With the last frame ending at 1000000, a clock at 1001000 is raised to 1016666, while
        // one at 1036666 stays.
        if (now < state.lastFrameEnd + period) state.clock = state.lastFrameEnd + period;
        state.lastFrameEnd = state.clock.load();
    }
    ++state.frames;
    return state.seams.frameLimit > 0 && state.frames >= state.seams.frameLimit;
}

int64_t HostTestSeams_FrameCount() { return HostTestSeams_State().frames; }

bool HostTestSeams_PixelsDrawnIn(int64_t frame) {
    const HostTestSeams& seams = HostTestSeams_Get();
    if (!seams.pixelsLimited) return true;
    for (const auto& [first, last] : seams.pixelRanges) {
        if (frame >= first && frame <= last) return true;
    }
    // "none" sets the limit without any range, so every frame ends up here.
    return false;
}
