#pragma once
// The runner's one lock type: a re-entrant lock whose storage comes from the C heap, never from
// the memory manager, so that the allocator's own lock can be made with it.

class Mutex {
public:
    // Leaves the lock unmade; Init makes it (used for locks created lazily in static storage).
    Mutex() = default;
    // The name documents the lock's role at the call site; it is not stored.
    explicit Mutex(const char* name);
    ~Mutex();
    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;

    void Init(const char* name);
    // Waits while another thread holds the lock; the holder may lock again. Returns true.
    bool Lock();
    void Unlock();

private:
    void* m_section = nullptr;
};

// Holds a mutex for a scope.
class MutexLock {
public:
    explicit MutexLock(Mutex& mutex) : m_mutex(mutex) { m_mutex.Lock(); }
    ~MutexLock() { m_mutex.Unlock(); }
    MutexLock(const MutexLock&) = delete;
    MutexLock& operator=(const MutexLock&) = delete;

private:
    Mutex& m_mutex;
};
