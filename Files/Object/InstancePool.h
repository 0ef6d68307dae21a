#pragma once
// Where instance records live. Passes over the room (the collision pass above all) reach records in
// the order of the room's space, not of their creation; in slabs of huge pages that walk costs a few
// address translations where scattered 4 KB pages cost one a record. Each slab is one huge page and
// goes back to the system once its last record is freed (one slab with room is kept for the next
// instance). Sanitized builds take records from the heap, so that its checks see them.

#include <cstddef>

void* InstancePool_Allocate(size_t bytes);
void InstancePool_Free(void* record, size_t bytes);
// Slabs held from the system; for tests.
size_t InstancePool_Slabs();
