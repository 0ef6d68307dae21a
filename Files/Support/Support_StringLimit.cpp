#include "Files/Support/Support_StringLimit.h"

#include "Files/Base/ErrorReport.h"

bool String_LengthAllowed(uint64_t bytes) {
    if (bytes <= kStringMaxBytes) return true;
    // The memory manager's line for a request it cannot serve, for the bytes and the NUL.
    Error_Fatal("Memory allocation failed: Attempting to allocate %llu bytes\n",
                static_cast<unsigned long long>(bytes < UINT64_MAX ? bytes + 1 : bytes));
    return false;
}
