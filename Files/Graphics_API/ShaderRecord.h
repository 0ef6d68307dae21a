#pragma once
// A game shader's record as the shader table and the back end both see it: its texts, attribute
// names, build error and the handles the back end found in its program. Plain data; the table
// lives in Files/Graphics/Shader.h, the GPU side in Device/ShaderM.h.

#include <cstdint>
#include <string>
#include <vector>

constexpr int kShaderTextSlots = 8;
constexpr int kShaderVertexSlot = 6;
constexpr int kShaderPixelSlot = 7;
constexpr uint32_t kShaderExtensionBit = 0x80000000u;

struct Shader {
    int32_t index = -1;
    std::string name;
    int32_t type = 0;
    std::string sources[kShaderTextSlots];
    bool hasSource[kShaderTextSlots] = {};
    bool hasError = false;
    std::string error;       // why the back end could not build it
    int32_t errorStage = 0;  // 0 vertex, 1 pixel
    std::vector<std::string> attributes;
    int32_t deviceShader = -1;
    int32_t baseTextureStage = -1;  // sampler stage of zd_BaseTexture
    int32_t matricesHandle = -1;
    int32_t lightDirectionHandle = -1;
    int32_t lightPosRangeHandle = -1;
    int32_t lightColourHandle = -1;
    int32_t ambientHandle = -1;
    int32_t lightingEnabledHandle = -1;
};
