// Vector sprite data (sprite records of the data file and ".vls" files from the save area): read,
// then the shapes' point test run over what was read.
#include <string>

#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/VectorData.h"
#include "Files/Sprite/VectorTesting.h"
#include "tests/fuzz/Fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The first byte says how many frame entries the sprite has.
    const int entries = size > 0 ? data[0] % 4 : 0;
    VectorData parsed;
    std::string reason;
    if (size > 0 && VectorData_Read(data + 1, size - 1, entries, parsed, &reason)) {
        for (const VectorItem& item : parsed.items) {
            for (const VectorSubshape& sub : item.subshapes) {
                for (const VectorFillStyle& fill : sub.fills) {
                    int w = 0, h = 0;
                    VectorGradient_Texels(fill, &w, &h);
                }
            }
        }
    }
    CSprite sprite;
    if (size > 0 && sprite.LoadVectorData(data + 1, size - 1, 0, 0)) {
        for (const VectorItem& item : sprite.vectorData->items)
            sprite.ShapeContainsPoint(item.id, 0, 0, 30, 2, 1, 3, 4);
    }
    return 0;
}

std::vector<FuzzSeed> Fuzz_Seeds() {
    std::vector<FuzzSeed> seeds;
    for (int version : {4, 6, 8}) {
        VectorWords w;
        w.Header(version).I(1).RectShape(version, 1, 0xFF0000FFu, 0, 0, 10, 8);
        w.Timeline(2, 10, 8).Frame(1).Object(0, 1, 0).Frame(1).Object(0, 2, 3);
        std::vector<uint8_t> bytes = {1};
        bytes.insert(bytes.end(), w.Bytes(), w.Bytes() + w.Size());
        seeds.push_back({"rectangle-v" + std::to_string(version) + ".bin", bytes});
    }
    return seeds;
}
