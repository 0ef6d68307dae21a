#pragma once
// Bit words that descriptions and dumps may spell as names ("show_cursor") besides numbers.

#include <cstdint>
#include <string>
#include <vector>

struct NamedBit {
    const char* name;
    uint32_t bit;
};

// ORs the named bits; an unknown name throws a BuildError that names `where`.
uint32_t NamedBits_Parse(const std::vector<std::string>& names, const NamedBit* table, int count,
                         const std::string& where);
// "0x00000024 (keep_aspect show_cursor)"
std::string NamedBits_Describe(uint32_t word, const NamedBit* table, int count);
