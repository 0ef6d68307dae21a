/*
 * Reads the embedded-image chunk into one table shared by the whole program and looks images up in
 * it by name. Loading replaces the table, and a failed load leaves it empty. Page entries are
 * resolved on request from the stored file offset.
 */
#include "Files/Graphics/EmbeddedImage.h"

#include <cstring>
#include <vector>

#include "Files/Graphics/TexturePages.h"
#include "Files/File/GameFileReader.h"

namespace {

std::vector<EmbeddedImage>& Images() {
    static std::vector<EmbeddedImage> images;
    return images;
}

}  // namespace

bool EmbeddedImage_Parse(ChunkReader& chunk, std::vector<EmbeddedImage>& images, uint32_t* version) {
    images.clear();
    uint32_t v = chunk.U32(0);
    if (version) *version = v;
    // An unknown version is not damage: the list stays empty and the result reflects only the
    // reader's state.
    if (v != 1) return !chunk.Failed();
    uint32_t count = chunk.U32(4);
    if (!chunk.CheckCount(8, count, 8, "embedded images")) return false;
    images.assign(count, EmbeddedImage{});
    for (uint32_t i = 0; i < count; ++i) {
        // Records are 8 bytes long and start at offset 8, so image 2 has its name offset at 24 and
        // its entry offset at 28.
        images[i].name = chunk.Text(chunk.U32(8 + 8 * i));
        images[i].entryOffset = chunk.U32(12 + 8 * i);
    }
    return !chunk.Failed();
}

bool EmbeddedImage_Load(ChunkReader& chunk) {
    Images().clear();
    std::vector<EmbeddedImage> images;
    uint32_t version = 0;
    if (!EmbeddedImage_Parse(chunk, images, &version) || version != 1) return false;
    Images() = std::move(images);
    return true;
}

const EmbeddedImage* EmbeddedImage_Find(const char* name, bool substring) {
    if (!name) return nullptr;
    for (const EmbeddedImage& image : Images()) {
        if (!image.name) continue;
        bool match = substring ? std::strstr(image.name, name) != nullptr : std::strcmp(image.name, name) == 0;
        if (match) return &image;
    }
    return nullptr;
}

TexturePageEntry* EmbeddedImage_Entry(const EmbeddedImage* image) {
    return image && image->entryOffset ? TexturePage_AtFileOffset(image->entryOffset) : nullptr;
}

int EmbeddedImage_Count() { return static_cast<int>(Images().size()); }

void EmbeddedImage_Reset() { Images().clear(); }
