// The Sound area's named constants: the audio falloff models, systems and channel layouts.
#include "Files/Base/AreaModule.h"
#include "Files/Sound/Sound_Module.h"

namespace {

const ConstantRow kRows[] = {
    {"audio_falloff_none", 0},
    {"audio_falloff_inverse_distance", 1},
    {"audio_falloff_inverse_distance_clamped", 2},
    {"audio_falloff_linear_distance", 3},
    {"audio_falloff_linear_distance_clamped", 4},
    {"audio_falloff_exponent_distance", 5},
    {"audio_falloff_exponent_distance_clamped", 6},
    {"audio_old_system", 0},
    {"audio_new_system", 1},
    {"audio_mono", 0},
    {"audio_stereo", 1},
    {"audio_3d", 2},
};

}  // namespace

extern const ConstantTable Sound_Constants = kRows;
