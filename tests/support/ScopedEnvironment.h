/*
 * Saves the variable's old value on construction and restores it on destruction, so nested scopes
 * on one name unwind in order. A null value unsets the variable.
 */
#pragma once
// Sets an environment variable for one test and puts the old value back.

#include <cstdlib>
#include <string>

class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const char* value) : m_name(name) {
        if (const char* old = std::getenv(name)) m_old = old, m_had = true;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnvironment() {
        if (m_had)
            setenv(m_name.c_str(), m_old.c_str(), 1);
        else
            unsetenv(m_name.c_str());
    }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    std::string m_name, m_old;
    // Tells a variable that was set but empty from one that was not set.
    bool m_had = false;
};
