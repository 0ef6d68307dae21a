#pragma once
// The live for-in iterators by handle. A for-in value holds its iterator's handle, not its
// address: the loop's code keeps copies of the value on its stack, and a copy used after the
// delete (deleted again, or read on) must find nothing instead of freed memory. Handles count up
// and are never reused.

#include <cstdint>
#include <memory>

class CPropertyIterator;

// Keeps the iterator and answers its handle.
uint64_t JS_ForIn_Add(std::unique_ptr<CPropertyIterator> iterator);
// The iterator behind a handle; null once it was deleted.
CPropertyIterator* JS_ForIn_Find(uint64_t handle);
// Frees the iterator behind a handle; a handle already gone is no error.
void JS_ForIn_Delete(uint64_t handle);
// Frees every iterator a loop left undeleted (one that an exception or a game end left).
void JS_ForIn_Reset();
