#pragma once
// Small images for the image harnesses' seed corpora, made with the same libraries that read them.
#include <cstdint>
#include <vector>

// A width x height RGBA picture with a few colours and some transparency.
std::vector<uint8_t> FuzzImage_Pixels(int width, int height);
std::vector<uint8_t> FuzzImage_PNG(int width, int height);
std::vector<uint8_t> FuzzImage_GIF(int width, int height, bool interlaced);
std::vector<uint8_t> FuzzImage_JPEG(int width, int height, bool progressive);
