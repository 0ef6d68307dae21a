/*
 * SetUp builds a unique root folder holding a game and a data folder, points the process at them
 * and swaps the three global console pointers for one capturing console. TearDown puts the
 * pointers and the current folder back, then deletes the root. All of this is process-wide state,
 * so a derived fixture calls this SetUp before its own steps and this TearDown after them.
 */
#pragma once
// A fresh game folder and save area per test: the current folder is the game's bundle, the save
// area lives under a temporary XDG_DATA_HOME, and console lines are captured.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdarg>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "Files/Base/Console.h"
#include "Files/File/LoadSave.h"
#include "host/fs/HostFiles.h"
#include "Files/Base/CapturedConsole.h"

class SandboxTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = HostFs_MakeUniqueFolder("/tmp/storage-test-");
        // With an empty root the paths below would become "/game" and "/data"; the fatal assertion
        // returns before anything is created there.
        ASSERT_FALSE(root.empty());
        game = root + "/game";
        dataHome = root + "/data";
        std::filesystem::create_directories(game);
        std::filesystem::create_directories(dataHome);
        setenv("XDG_DATA_HOME", dataHome.c_str(), 1);
        previousCwd = std::filesystem::current_path();
        std::filesystem::current_path(game);
        previousRelease = ReleaseConsole;
        previousOutput = OutputConsole;
        previousDebug = DebugConsole;
        ReleaseConsole = &console;
        OutputConsole = &console;
        DebugConsole = &console;
        LoadSave_SetSandboxDisabled(false);
        LoadSave_SetParentSaveDirectory(nullptr);
        LoadSave_SetProjectName("TestGame");
        LoadSave_SetGameDirectory(game.c_str());
    }

    void TearDown() override {
        ReleaseConsole = previousRelease;
        OutputConsole = previousOutput;
        DebugConsole = previousDebug;
        std::filesystem::current_path(previousCwd);
        // The overload with an error code keeps a failed removal from throwing out of TearDown.
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }

    std::string SaveDir() const { return dataHome + "/TestGame/"; }

    static void WriteFile(const std::string& path, const std::string& bytes) {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
    }

    static std::string ReadFile(const std::string& path) {
        // A file that can't be opened reads as an empty string; use Exists to tell the two apart.
        std::ifstream in(path, std::ios::binary);
        std::stringstream all;
        all << in.rdbuf();
        return all.str();
    }

    static bool Exists(const std::string& path) { return std::filesystem::exists(path); }

    size_t Count(const std::string& needle) const {
        size_t n = 0;
        // Steps by the needle's length, so matches don't overlap: "aa" counts twice in "aaaa". The
        // needle must not be empty.
        for (size_t at = 0; (at = console.text.find(needle, at)) != std::string::npos; at += needle.size()) ++n;
        return n;
    }

    std::string root, game, dataHome;
    std::filesystem::path previousCwd;
    CapturedConsole console;
    tagIConsole* previousRelease = nullptr;
    tagIConsole* previousOutput = nullptr;
    tagIConsole* previousDebug = nullptr;
};
