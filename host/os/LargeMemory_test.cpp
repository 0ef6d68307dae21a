/*
 * Checks the large-block allocator against the kernel's own view: MappingFlags reads
 * /proc/self/smaps to see whether a block is mapped and marked for huge pages. The in-use counter
 * is compared with its value at the start, so blocks held elsewhere do not matter.
 */
#include "host/os/LargeMemory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// The flags the system keeps for the mapping that holds the address ("" when none holds it).
std::string MappingFlags(const void* address) {
    std::ifstream maps("/proc/self/smaps");
    const auto at = reinterpret_cast<uintptr_t>(address);
    bool inside = false;
    for (std::string line; std::getline(maps, line);) {
        uintptr_t start = 0, end = 0;
        char dash = 0;
        std::istringstream fields(line);
        // A mapping's header line has its first colon after the first space; a field line such as
        // "VmFlags:" has it before, which tells the two apart.
        if (fields >> std::hex >> start >> dash >> end && dash == '-' && line.find(':') > line.find(' ')) {
            inside = start <= at && at < end;
            continue;
        }
        if (inside && line.rfind("VmFlags:", 0) == 0) return line;
    }
    return "";
}

bool SystemHasHugePages() { return std::ifstream("/sys/kernel/mm/transparent_hugepage/enabled").good(); }

TEST(LargeMemoryTest, BlockIsAlignedZeroedWritableAndAskedForHugePages) {
    const size_t before = HostLargeMemory_InUse();
    // One and a half huge pages, 3 MB, which must be counted as two, 4 MB.
    const size_t bytes = 3 * kHostLargePageBytes / 2;
    auto* block = static_cast<unsigned char*>(HostLargeMemory_Reserve(bytes));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % kHostLargePageBytes, 0u);
    EXPECT_EQ(HostLargeMemory_InUse(), before + 2 * kHostLargePageBytes);
    for (size_t i = 0; i < bytes; i += 4096) EXPECT_EQ(block[i], 0) << i;
    EXPECT_EQ(block[bytes - 1], 0);
    std::memset(block, 0xA5, bytes);
    EXPECT_EQ(block[bytes - 1], 0xA5);
    if (SystemHasHugePages()) EXPECT_NE(MappingFlags(block).find(" hg"), std::string::npos) << MappingFlags(block);
    HostLargeMemory_Release(block, bytes);
    EXPECT_EQ(HostLargeMemory_InUse(), before);
    EXPECT_EQ(MappingFlags(block), "");
}

TEST(LargeMemoryTest, ImpossibleSizesAreRefusedWithoutCounting) {
    const size_t before = HostLargeMemory_InUse();
    // The first three are refused by the size check; 2^60 passes it and fails in mmap, being more
    // than the address space holds.
    for (size_t bytes : {size_t(0), SIZE_MAX, SIZE_MAX / 2, size_t(1) << 60}) {
        EXPECT_EQ(HostLargeMemory_Reserve(bytes), nullptr) << bytes;
    }
    EXPECT_EQ(HostLargeMemory_InUse(), before);
}

}  // namespace
