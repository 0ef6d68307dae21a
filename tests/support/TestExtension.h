#pragma once
// The native test library (tests/ext/, built as build/testext/libtestext.so) placed in a game
// folder the way a game ships it.

#include <filesystem>

// Copies the library into the folder as `fileName` (a test failure when it was not built).
void TestExtension_Install(const std::filesystem::path& folder, const char* fileName = "libtestext.so");
