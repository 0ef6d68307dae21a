/*
 * Keeps argument type access within bounds and sizes the child lists, so that each slot a count
 * adds holds an empty object, not a null pointer.
 */
#include "Files/Extension/Extension_Class.h"

#include <cstdio>

#include "Files/Support/Support_Random.h"

int32_t CExtensionFunction::ArgumentType(int32_t index) const {
    return index >= 0 && index < kExtensionArgumentTypes ? argumentTypes[index] : 2;
}

void CExtensionFunction::SetArgumentType(int32_t index, int32_t type) {
    if (index >= 0 && index < kExtensionArgumentTypes) argumentTypes[index] = type;
}

void CExtensionFile::SetFunctionCount(int32_t count) {
    const size_t n = count > 0 ? static_cast<size_t>(count) : 0;
    // Slots below the old size keep their objects; a smaller count destroys those cut off, and a
    // negative one empties the list.
    const size_t old = functions.size();
    functions.resize(n);
    for (size_t i = old; i < n; ++i) functions[i] = std::make_unique<CExtensionFunction>();
}

CExtensionPackage::CExtensionPackage() {
    char placeholder[32];
    // Stays the name when the chunk gives the package none.
    std::snprintf(placeholder, sizeof placeholder, "temp%u", Random_IRandom(999));
    name = placeholder;
}

void CExtensionPackage::SetFileCount(int32_t count) {
    const size_t n = count > 0 ? static_cast<size_t>(count) : 0;
    const size_t old = files.size();
    files.resize(n);
    for (size_t i = old; i < n; ++i) files[i] = std::make_unique<CExtensionFile>();
}
