#pragma once
// Placeholder art: frames drawn from simple shapes, for test fixtures and the games' stand-in
// data files (which may hold no art taken from anywhere). Pixels are 32-bit words with the bytes
// red, green, blue, alpha in memory, rows from the top.

#include <cstdint>
#include <string>
#include <vector>

struct PlaceholderShape {
    std::string kind = "rectangle";  // "rectangle", "ellipse", "diamond" or "triangle" (apex up)
    uint32_t colour = 0xFFFFFF;      // a script colour: 0xBBGGRR
    uint8_t alpha = 255;
    // The box the shape fills, inclusive; the whole image when not given.
    bool hasBox = false;
    int left = 0, top = 0, right = 0, bottom = 0;
};

// True for a shape kind that Placeholder_Draw knows.
bool Placeholder_KnownKind(const std::string& kind);

// A width x height image, transparent outside the shape.
std::vector<uint32_t> Placeholder_Draw(const PlaceholderShape& shape, int width, int height);
