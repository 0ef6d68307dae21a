#pragma once
// Embedded images (the EMBI chunk): named texture-page entries that the runner draws itself, such
// as the particle shapes "pt_shape_pixel" … "pt_shape_snow".

#include <cstdint>
#include <vector>

class ChunkReader;
struct TexturePageEntry;

struct EmbeddedImage {
    const char* name = nullptr;  // in the game data; null when the file gives none
    uint32_t entryOffset = 0;    // file offset of its TPAG record; 0 for none
};

// The images of an EMBI chunk in file order; a version other than 1 gives none. False when the
// chunk is damaged.
bool EmbeddedImage_Parse(ChunkReader& chunk, std::vector<EmbeddedImage>& images, uint32_t* version);
// Builds the image table; false (and nothing built) unless the version is 1.
bool EmbeddedImage_Load(ChunkReader& chunk);
// With `substring` false the first image whose name equals `name`; with it true the first whose
// name contains `name`. Null for a null name or no match.
const EmbeddedImage* EmbeddedImage_Find(const char* name, bool substring);
// The image's page entry (looked up in the TPAG table, whichever chunk came first); null when none.
TexturePageEntry* EmbeddedImage_Entry(const EmbeddedImage* image);
int EmbeddedImage_Count();
void EmbeddedImage_Reset();
