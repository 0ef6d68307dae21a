// Ini texts (ini_open from the save area, options.ini beside the data file): parsed, read the way
// start-up reads options.ini, changed and printed again.
#include <string>

#include "Files/File/IniFile.h"
#include "tests/fuzz/Fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    IniFile ini;
    ini.SetText(text.c_str());
    for (const IniSection& section : ini.Sections()) {
        for (const IniKey& key : section.keys) ini.ReadInt(section.name.c_str(), key.key.c_str(), 0);
    }
    ini.ReadString("DEFAULT", "Orientation", "");
    ini.WriteString("DEFAULT", "key", "value");
    ini.DeleteKey("section", "key");
    ini.DeleteSection("DEFAULT");
    std::string printed = ini.Text();
    IniFile again;
    again.SetText(printed.c_str());
    return 0;
}

std::vector<FuzzSeed> Fuzz_Seeds() {
    return {
        {"options.ini",
         Fuzz_Bytes("[DEFAULT]\r\nOrientation=1\r\nDebugOverlay = 0\r\n\r\n[Windows]\r\nKey=\"quoted ; value\"\r\n")},
        {"save.ini", Fuzz_Bytes("; comment\n[player]\nname=Ada\nscore=120\n[ ]\n=\n[level]\n  x  =  -3  \n")},
    };
}
