#pragma once
// Key codes, helpers and save texts that the second game's tests share, each defined once: the
// tests of this folder are built together into one program.

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "Files/Code/ScriptValue.h"

// Key codes as the runner's keyboard functions take them.
inline constexpr int kEscape = 27, kUp = 38, kDown = 40, kF4 = 115;

// A number as scripts pass it.
inline ScriptValue R(double value) { return ScriptValue::Real(value); }

// A pixel's channels, each 0-255.
struct Rgba {
    int r, g, b, a;
};

// The save file of a new game left from the main menu. The runner's ini file keeps sections and keys
// newest first: one save into a fresh save area lists them in the reverse of the order written; a
// second save reads that file back and writes them in the order written.
inline constexpr char kFreshSave[] =
    "[settings]\r\nlightDelay=\"3.000000\"\r\nresHeight=\"1080.000000\"\r\nresWidth=\"1920.000000\"\r\n"
    "[special]\r\nquenmar=\"0.000000\"\r\n"
    "[1]\r\nG=\"0.000000\"\r\nF=\"0.000000\"\r\nE=\"0.000000\"\r\nD=\"0.000000\"\r\nC=\"0.000000\"\r\n"
    "B=\"0.000000\"\r\nA=\"0.000000\"\r\n[2]\r\nt=\"0.000000\"\r\nz=\"0.000000\"\r\nR=\"4.000000\"\r\n";
inline constexpr char kSavedAgain[] =
    "[2]\r\nR=\"4.000000\"\r\nz=\"0.000000\"\r\nt=\"0.000000\"\r\n"
    "[1]\r\nA=\"0.000000\"\r\nB=\"0.000000\"\r\nC=\"0.000000\"\r\nD=\"0.000000\"\r\nE=\"0.000000\"\r\n"
    "F=\"0.000000\"\r\nG=\"0.000000\"\r\n[special]\r\nquenmar=\"0.000000\"\r\n"
    "[settings]\r\nresWidth=\"1920.000000\"\r\nresHeight=\"1080.000000\"\r\nlightDelay=\"3.000000\"\r\n";

// A file's whole text, empty when it cannot be read.
inline std::string ReadText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}
