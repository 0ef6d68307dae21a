/*
 * Converts between lists of bit names and a 32-bit word by linear search of a table the caller
 * passes with its length.
 */
#include "tools/gamedata/NamedBits.h"

#include <cstdio>

#include "tools/gamedata/FormWriter.h"

uint32_t NamedBits_Parse(const std::vector<std::string>& names, const NamedBit* table, int count,
                         const std::string& where) {
    uint32_t word = 0;
    for (const std::string& name : names) {
        int i = 0;
        while (i < count && name != table[i].name) ++i;
        if (i == count) throw BuildError(where + ": unknown bit name \"" + name + "\"");
        word |= table[i].bit;
    }
    return word;
}

std::string NamedBits_Describe(uint32_t word, const NamedBit* table, int count) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "0x%08x", word);
    std::string names;
    for (int i = 0; i < count; ++i) {
        // A bit that no table entry covers shows only in the hex, and an entry of several bits is
        // named when one of them is set.
        if (word & table[i].bit) names += (names.empty() ? "" : " ") + std::string(table[i].name);
    }
    return names.empty() ? hex : std::string(hex) + " (" + names + ")";
}
