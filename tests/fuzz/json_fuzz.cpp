// JSON texts (json_decode, ds_map_secure_load and loaders of saved JSON): the text becomes maps and
// lists, which are then printed again.
#include <string>

#include "Files/DataStructures/DsCore.h"
#include "Files/DataStructures/DsJson.h"
#include "Platform/MemoryManager.h"
#include "tests/fuzz/Fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = (Ds_Init(), true);
    (void)ready;
    const std::string text(reinterpret_cast<const char*>(data), size);
    int32_t map = Json_DecodeText(text.c_str());
    char* printed = nullptr;
    if (map >= 0 && DsMap_ToJsonText(map, &printed)) MemoryManager::Free(printed);
    DsMap_FromJsonText(text.c_str());
    Ds_FreeAll();
    return 0;
}

std::vector<FuzzSeed> Fuzz_Seeds() {
    return {
        {"object.json",
         Fuzz_Bytes(R"({ "name": "hero", "hp": 12.5, "items": [ 1, "two", { "three": null } ], "ok": true })")},
        {"array.json", Fuzz_Bytes(R"([ [ 1, 2 ], [ ], { }, "\u00e9\n\"x\"", -0.5e3 ])")},
        {"text.json", Fuzz_Bytes("plain text")},
    };
}
