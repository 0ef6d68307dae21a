// The second game's lights on a 1920 x 1080 view: 20, 60 and 138 lights (the main level's mix of
// kinds and ranges) over 50, 200 and 400 box casters, half of them static and the other half moving
// every frame. For 240 frames the world shadow map is composed every third frame (the game's
// lightUpdateFrameDelay) and drawn over a picture in every frame. Prints the main thread's CPU time
// of a composite, the wall-clock time of a composite with the GPU's work waited for, and the traces
// a composite computes.
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Files/Object/Function_Instance.h"
#include "Files/Object/Instance.h"
#include "Files/Run/FrameLoop.h"
#include "Files/Runner/CommandLine.h"
#include "Files/IO/IO_Input.h"
#include "Files/Run/RoomFlow.h"
#include "Files/Runner/RunState.h"
#include "Files/Runner/StartUp.h"
#include "games/second/lights/LightCode.h"
#include "host/os/Os.h"
#include "bench/support/Usage.h"

using namespace secondgame;
using namespace secondgame::lights;

namespace {

using Script = ScriptValue* (*)(CInstance*, CInstance*, ScriptValue*, int, ScriptValue**);

ScriptValue R(double value) { return ScriptValue::Real(value); }

ScriptValue Run(Script script, std::vector<ScriptValue> arguments) {
    std::vector<ScriptValue*> pointers;
    for (ScriptValue& value : arguments) pointers.push_back(&value);
    ScriptValue result = R(0);
    script(nullptr, nullptr, &result, static_cast<int>(pointers.size()), pointers.data());
    for (ScriptValue& value : arguments) ScriptValue_Free(&value);
    return result;
}

ScriptValue Builtin(Builtin function, std::vector<ScriptValue> arguments) {
    std::vector<ScriptValue*> pointers;
    for (ScriptValue& value : arguments) pointers.push_back(&value);
    ScriptValue result;
    Function_CallByIndex(nullptr, nullptr, &result, static_cast<int>(pointers.size()), g_builtinEntries[function].index,
                         pointers.data());
    for (ScriptValue& value : arguments) ScriptValue_Free(&value);
    return result;
}

double CpuMs() {
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

double WallMs() {
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

struct Mover {
    CInstance* caster;
    double x, y;
};

void SetBox(CInstance* caster, double x, double y, double side) {
    ScriptValue polygon;
    const ScriptValue count = R(4);
    ScriptValue_SetElement(&polygon, &count, 0);
    const double corners[4][2] = {{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}};
    for (int i = 0; i < 4; ++i) {
        ScriptValue point = MakeArray({corners[i][0], corners[i][1]});
        ScriptValue_SetElement(&polygon, &point, i + 1);
        ScriptValue_Free(&point);
    }
    Slot(caster, VAR_polygon) = std::move(polygon);
    Slot(caster, VAR_cached_polygon_area) = MakeArray({x, y, x + side, y + side});
}

// Moving casters have their box recomputed by the polygon helpers every composite.
bool g_moving = true;

// One world with the given population; the figures of its 80 composites.
void Measure(int lights, int casters) {
    ScriptValue ignored = Run(zsl_Script_lighting_global, {});
    ScriptValue_Free(&ignored);
    ignored = Run(zsl_Script_lighting_update_camera, {R(0), R(0), R(1920), R(1080)});
    // The main level's rooms are larger than the view: lights and casters spread over 3 x 2 views.
    srand(7);
    auto random = [](double low, double high) { return low + (high - low) * (rand() / double(RAND_MAX)); };
    for (int i = 0; i < lights; ++i) {
        const double x = random(-1920, 3840), y = random(-1080, 2160);
        const double range =
            i % 10 == 0 ? random(800, 1500) : random(100, 600);  // a few lights share the view-sized map
        ScriptValue light;
        switch (i % 10) {
            case 7:
            case 8:
                light = Run(zsl_Script_light_create_spot,
                            {R(x), R(y), R(512), R(4294967295.0), R(range), R(1.3), R(45), R(random(0, 360))});
                break;
            case 9:
                light = Run(zsl_Script_light_create_area,
                            {R(x), R(y), R(512), R(4278386602.0), R(range), R(1.3), R(256), R(random(0, 360))});
                break;
            default:
                light = Run(zsl_Script_light_create_point, {R(x), R(y), R(512), R(4294967295.0), R(range), R(1.3)});
        }
        ScriptValue added = Run(zsl_Script_light_add_to_world, {light});
        ScriptValue_Free(&added);
    }
    std::vector<Mover> movers;
    for (int i = 0; i < casters; ++i) {
        const double x = random(-1920, 3840), y = random(-1080, 2160);
        CInstance* caster = Instance_Create(obj::obj_shadow_caster, static_cast<float>(x), static_cast<float>(y));
        Slot(caster, VAR_shadow_length) = R(32000);
        Slot(caster, VAR_flags) = ScriptValue::Int64(i % 2 == 0 || !g_moving ? CASTER_FLAG_STATIC : 0);
        Slot(caster, VAR_outside_active_camera) = R(0);
        SetBox(caster, x, y, 48);
        if (i % 2 && g_moving) movers.push_back({caster, x, y});
    }
    // The collision query needs masks the test casters lack: every light walks all casters.
    Global(VAR_shadowCastersCullByCollisionMask) = R(0);
    ScriptValue picture = Builtin(FN_surface_create, {R(1920), R(1080)});
    std::vector<double> cpu, wall, traces;
    for (int frame = 0; frame < 240; ++frame) {
        for (Mover& m : movers) {
            m.x += (frame % 2 ? 1 : -1);
            SetBox(m.caster, m.x, m.y, 48);
        }
        if (frame % 3 == 0) {
            const double c0 = CpuMs(), w0 = WallMs();
            ScriptValue done = Run(zsl_Script_composite_shadow_map, {Global(VAR_worldLights)});
            const double c1 = CpuMs();
            // Reading a pixel back waits for the GPU's work on the map.
            ScriptValue read;
            {
                int32_t index = -1;
                Function_Find("surface_getpixel", &index);
                ScriptValue args[] = {Global(VAR_worldShadowMap), R(0), R(0)};
                ScriptValue* pointers[] = {&args[0], &args[1], &args[2]};
                Function_CallByIndex(nullptr, nullptr, &read, 3, index, pointers);
            }
            const double w1 = WallMs();
            ScriptValue_Free(&read);
            ScriptValue_Free(&done);
            cpu.push_back(c1 - c0);
            wall.push_back(w1 - w0);
            traces.push_back(ScriptValue_ToReal(Global(VAR_worldActiveShadowCasters)));
        }
        ScriptValue target = Builtin(FN_surface_set_target, {picture});
        ScriptValue drawn = Run(zsl_Script_draw_shadow_map, {R(0), R(0)});
        ScriptValue reset = Builtin(FN_surface_reset_target, {});
        for (ScriptValue* v : {&target, &drawn, &reset}) ScriptValue_Free(v);
    }
    std::printf("%4d lights %4d casters: composite CPU %7.2f ms (median), wall with GPU %7.2f ms, traces %6.0f\n",
                lights, casters, Median(cpu), Median(wall), Median(traces));
    // Take the scene down for the next population.
    ignored = Run(zsl_Script_lighting_free, {});
    ScriptValue freed = Builtin(FN_surface_free, {picture});
    ScriptValue_Free(&freed);
    Instance_DestroyTarget(nullptr, nullptr, obj::obj_shadow_caster, false);
    Run_Frame();
}

}  // namespace

int main(int argc, char** argv) {
    if (bench::HelpAsked(argc, argv, "bench-second-lights [FILE|- LIGHTS CASTERS]")) return 0;
    std::filesystem::path file = argc > 1 && std::string(argv[1]) != "-"
                                     ? argv[1]
                                     : std::filesystem::path(RUNNER_BUILD_DIR) / "second" / "second.win";
    setenv("RUNNER_TEST_CLOCK", "fixed", 1);
    setenv("RUNNER_TEST_SEED", "1", 1);
    setenv("RUNNER_TEST_AUDIO", "null", 1);
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    CommandLine_Parse({argv[0], "-noerrors", "-game", file.string()});
    if (!Runner_PreStart() || !Runner_StartUp(SecondGame_FillLinkRecord)) {
        std::fprintf(stderr, "bench-second-lights: the game did not start on %s\n", file.c_str());
        return 1;
    }
    for (int i = 0; i < 2; ++i) Run_Frame();
    for (int32_t i = 0; i < CountPlaceholders(); ++i)
        if (std::string(PlaceholderName(i)) == "zsl_Script_polygon_get_area") g_moving = false;
    if (!g_moving) std::printf("(polygon_get_area is not written yet: every caster is static)\n");
    std::printf("second game lights, 1920 x 1080 view, a composite every 3rd of 240 frames:\n");
    if (argc > 3) {
        Measure(std::atoi(argv[2]), std::atoi(argv[3]));
    } else {
        for (int lights : {20, 60, 138})
            for (int casters : {50, 200, 400}) Measure(lights, casters);
    }
    std::printf("target: with 138 lights and 200 casters a composite's CPU time under 16.7 ms\n");
    // The runner is taken down as a game's end does, before the program's own statics go.
    Run_EndGame();
    IO_End();
    Window_PostQuit();
    Runner_Shutdown();
    Runner_ResetGameState();
    return 0;
}
