#pragma once
// For the particle tests: the console and error reports captured, a fixed random seed, the
// "Particle.." built-ins registered, and calls of built-ins by name with numbers.

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <string>

#include "Files/Base/Console.h"
#include "Files/Base/ErrorReport.h"
#include "Files/Code/BuiltinCallTesting.h"
#include "Files/Particle/ParticleSystem.h"
#include "Files/Particle/ParticleTypes.h"
#include "Files/Runner/Functions.h"
#include "Files/Support/Support_Random.h"

class ParticleConsole : public tagIConsole {
public:
    void Output(const char* format, ...) override {
        char line[2048];
        va_list args;
        va_start(args, format);
        std::vsnprintf(line, sizeof line, format, args);
        va_end(args);
        text += line;
    }
    std::string text;
};

class ParticleTest : public RealArgumentBuiltinTest {
protected:
    void SetUp() override {
        Function_RegisterGroup("Particle..", true);
        savedRelease_ = ReleaseConsole;
        savedOutput_ = OutputConsole;
        ReleaseConsole = &console_;
        OutputConsole = &console_;
        g_Headless = true;
        Random_SetSeed(7);
    }
    void TearDown() override {
        ReleaseConsole = savedRelease_;
        OutputConsole = savedOutput_;
    }

    // How many times the console shows the text.
    int Count(const std::string& text) const {
        int n = 0;
        for (size_t at = console_.text.find(text); at != std::string::npos; at = console_.text.find(text, at + 1)) ++n;
        return n;
    }
    static const Particle& At(int32_t s, int32_t i) { return ParticleSystem_Get(s)->particles[i]; }

    ParticleConsole console_;

private:
    tagIConsole* savedRelease_ = nullptr;
    tagIConsole* savedOutput_ = nullptr;
};
