/*
 * Steps the game-speed timer and derives the frame loop's target rate from it or from the current
 * room's speed.
 */
#include "Files/Base/FrameState.h"

#include "Files/Base/CurrentRoom.h"
#include "Platform/Timing.h"

FrameTimer g_GameSpeed;
FrameClock g_FrameClock;
FrameSettings g_FrameSettings;

namespace {

constexpr int64_t kMicrosPerSecond = 1000000;

}  // namespace

void FrameTimer::SetFPS(double framesPerSecond) {
    rate = framesPerSecond;
    total = 0;
    lastStamp = rate > 0 ? Timing_Time() : 0;
    lastDelta = 0;
    paused = false;
}

void FrameTimer::Tick() {
    // A set rate advances by a computed step, not by real time: at 60 it is 1000000 / 60 = 16666
    // microseconds, the fraction dropped.
    int64_t stamp = rate > 0 ? lastStamp + static_cast<int64_t>(kMicrosPerSecond / rate) : Timing_Time();
    lastDelta = stamp - lastStamp;
    if (!paused) total += lastDelta;
    lastStamp = stamp;
}

double FrameTimer::GetFPS() const {
    if (rate > 0) return rate;
    if (lastDelta > 0) return static_cast<double>(kMicrosPerSecond) / static_cast<double>(lastDelta);
    return 30;
}

int32_t Frame_TargetRate(bool newerModel) {
    if (newerModel) {
        double fps = g_GameSpeed.GetFPS();
        // Cut to a whole number, 59.94 giving 59; anything below 1 becomes 1.
        return fps >= 1 ? static_cast<int32_t>(fps) : 1;
    }
    return Room_SpeedOrDefault();
}
