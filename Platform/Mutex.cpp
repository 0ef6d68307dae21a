#include "Platform/Mutex.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace {

// A re-entrant lock: the holder's tag and how often it took the lock. Taking a free lock or one
// the caller holds costs one atomic operation; a thread that finds it held sleeps on the word (a
// futex) until the holder gives it back, so a long hold costs the waiters no processor time.
struct Section {
    std::atomic<uintptr_t> holder{0};
    std::atomic<uint32_t> waiters{0};
    uint32_t depth = 0;  // read and written by the holder only
};

// A number of the calling thread that no other running thread has: the address of its own
// thread-local byte.
uintptr_t ThreadTag() {
    static thread_local char tag;
    return reinterpret_cast<uintptr_t>(&tag);
}

Section* SectionOf(void* section) { return static_cast<Section*>(section); }

}  // namespace

Mutex::Mutex(const char* name) { Init(name); }

Mutex::~Mutex() {
    if (!m_section) return;
    SectionOf(m_section)->~Section();
    std::free(m_section);
    m_section = nullptr;
}

void Mutex::Init(const char*) {
    if (m_section) return;
    void* storage = std::malloc(sizeof(Section));
    if (!storage) std::abort();  // a lock cannot be done without; the process cannot go on
    m_section = new (storage) Section();
}

bool Mutex::Lock() {
    if (!m_section) Init(nullptr);
    Section& section = *SectionOf(m_section);
    const uintptr_t self = ThreadTag();
    // Only this thread ever stores its own tag, so reading it back needs no ordering.
    if (section.holder.load(std::memory_order_relaxed) == self) {
        ++section.depth;
        return true;
    }
    uintptr_t expected = 0;
    while (
        !section.holder.compare_exchange_weak(expected, self, std::memory_order_acquire, std::memory_order_relaxed)) {
        if (expected != 0) {
            section.waiters.fetch_add(1, std::memory_order_relaxed);
            // Pairs with the fence in Unlock: either the holder sees this waiter, or this wait
            // sees the lock given back and does not sleep.
            std::atomic_thread_fence(std::memory_order_seq_cst);
            section.holder.wait(expected, std::memory_order_relaxed);
            section.waiters.fetch_sub(1, std::memory_order_relaxed);
        }
        expected = 0;
    }
    section.depth = 1;
    return true;
}

void Mutex::Unlock() {
    Section& section = *SectionOf(m_section);
    if (--section.depth != 0) return;
    section.holder.store(0, std::memory_order_release);
    // A waiter counts itself before it sleeps; seq_cst orders this load after the store above for
    // every waiter that counted itself before it.
    std::atomic_thread_fence(std::memory_order_seq_cst);
    if (section.waiters.load(std::memory_order_relaxed) != 0) section.holder.notify_all();
}
