#pragma once
// The longest string the runner makes. A string keeps its length in a signed 32-bit word and its
// builders their capacity, the NUL included, in another; a string that would be longer is refused
// before anything is allocated, as the memory manager refuses a request it cannot serve.

#include <climits>
#include <cstdint>

constexpr uint64_t kStringMaxBytes = INT32_MAX - 1;  // without the NUL

// True when a string of `bytes` bytes may be made; otherwise the allocation failure is reported
// (the memory manager's line for the bytes and the NUL, a fatal error) and the caller makes none.
bool String_LengthAllowed(uint64_t bytes);
