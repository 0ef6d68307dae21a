#include "Platform/Mutex.h"

#include <cstdlib>
#include <mutex>
#include <new>

namespace {
std::recursive_mutex* Section(void* section) { return static_cast<std::recursive_mutex*>(section); }
}  // namespace

Mutex::Mutex(const char* name) { Init(name); }

Mutex::~Mutex() {
    if (!m_section) return;
    Section(m_section)->~recursive_mutex();
    std::free(m_section);
    m_section = nullptr;
}

void Mutex::Init(const char*) {
    if (m_section) return;
    void* storage = std::malloc(sizeof(std::recursive_mutex));
    if (!storage) std::abort();  // a lock cannot be done without; the process cannot go on
    m_section = new (storage) std::recursive_mutex();
}

bool Mutex::Lock() {
    if (!m_section) Init(nullptr);
    Section(m_section)->lock();
    return true;
}

void Mutex::Unlock() { Section(m_section)->unlock(); }
