#pragma once
// Restoring a module global to its start-up value. The first call for a global keeps a copy of the
// value it finds; every call puts that copy back. An area's reset therefore restores exactly what
// the program started with, as long as it first runs before anything changed the global (the test
// programs call every reset once when they start). Only for globals that own nothing: a copy of a
// table that owns its entries would free them twice.

#include <cstring>
#include <type_traits>

template <typename T, typename Tag>
void StartUpValue_Restore(T& global, Tag) {
    if constexpr (std::is_array_v<T>) {
        static_assert(std::is_trivially_copyable_v<T>);
        static T startUp;
        static const bool taken = (std::memcpy(&startUp, &global, sizeof(T)), true);
        (void)taken;
        std::memcpy(&global, &startUp, sizeof(T));
    } else {
        static const T startUp = global;
        global = startUp;
    }
}

// Each use keeps a copy of its own (the lambda's type tells them apart).
#define RESTORE_START_UP(global) StartUpValue_Restore(global, [] {})
