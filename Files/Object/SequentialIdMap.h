#pragma once
// Maps keyed by the ids the runner hands out one after another (instances, layer elements). The
// passes that read them (a room's end, the deletion of marked instances) go in id order, so the
// hash keeps each run of 1,024 consecutive ids in consecutive slots and scatters the runs over
// the table: such a pass reads the table in order instead of at random. Within a table of 2^b
// slots the slot is still a one-to-one function of the key's low b bits, as under a plain
// multiplicative hash, so no keys collide that would not have collided there.

#include <cstdint>

#include "Platform/Hash.h"

struct SequentialIdKey {
    using Key = int32_t;
    static uint32_t Hash(int32_t key) {
        const uint32_t bits = static_cast<uint32_t>(key);
        return HashMap_StoredHash((bits & 1023u) | (((bits >> 10) * 0x9E3779B1u) << 10));
    }
};

template <typename V>
using SequentialIdMap = HashMap<SequentialIdKey, V>;
