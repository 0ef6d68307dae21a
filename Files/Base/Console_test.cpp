/*
 * Runs the real console objects and reads back what reached their files, standard output and
 * standard error. The destinations are process-wide settings, so the tests that name an output
 * file clear it again before they end. The error stream is tested on its own, since it writes only
 * to memory.
 */
#include "Files/Base/Console.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "Files/Base/CapturedConsole.h"
#include "host/os/Log.h"
#include "host/os/Os.h"

namespace {

// A file of its own for each test process: tests run in parallel.
std::string TempPath(const char* name) {
    return ::testing::TempDir() + name + "_" + std::to_string(HostOs_ProcessId()) + ".txt";
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

TEST(Console, DebugOutputFileGetsEveryLineAndLongLinesAreCut) {
    std::string path = TempPath("console_debug");
    // The console opens its file in append mode, so text left by an earlier run would be counted
    // too.
    std::remove(path.c_str());
    Console_SetDebugOutputFile(path.c_str());
    DebugConsole->Output("Create Error Form\n");
    std::string longText(5000, 'x');
    DebugConsole->Output("%s", longText.c_str());
    // A null format returns before any formatting, so it adds nothing to the file.
    DebugConsole->Output(nullptr);
    // A null path also points DebugConsole back at the discarding console, which swallows the next
    // line.
    Console_SetDebugOutputFile(nullptr);
    DebugConsole->Output("discarded\n");

    std::string written = ReadFile(path);
    ASSERT_EQ(written.rfind("Create Error Form\n", 0), 0u);
    // The line buffer holds 4096 bytes including the NUL, so 4095 of the 5000 characters remain.
    EXPECT_EQ(written.size(), std::string("Create Error Form\n").size() + 4095);
    std::remove(path.c_str());
}

TEST(Console, ErrStreamGrowsPastItsFirstBlock) {
    TErrStreamConsole stream;
    std::string chunk(10000, 'a');
    // Each chunk fits the 16384-byte line buffer. The eleventh needs 110002 bytes, more than the
    // initial 102400, and forces the first reallocation.
    for (int i = 0; i < 15; ++i) stream.Output("%s", chunk.c_str());
    EXPECT_EQ(stream.Length(), 150000u);
    EXPECT_EQ(std::string(stream.Text()).size(), 150000u);
}

TEST(Console, LineEndsFoldOnStandardOutputButNotInTheOutputFile) {
    std::string path = TempPath("console_output");
    std::remove(path.c_str());
    Console_SetOutputFile(path.c_str());
    g_OutputDebugString = true;
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    OutputConsole->Output("a\r\nb\n\rc\r%d\n", 7);
    std::string printed = ::testing::internal::GetCapturedStdout();
    std::string debugString = ::testing::internal::GetCapturedStderr();
    g_OutputDebugString = false;
    Console_SetOutputFile(nullptr);

    // The lone CR before the 7 has no LF beside it, so folding keeps it.
    EXPECT_EQ(printed, "a\nb\nc\r7\n");
    EXPECT_EQ(ReadFile(path), "a\r\nb\n\rc\r7\n");
    EXPECT_EQ(debugString, "a\r\nb\n\rc\r7\n");
    std::remove(path.c_str());
}

// The host layer's warnings (a video driver that failed, a window that could not be made) go
// wherever the release console goes at the time, without any start-up step of a test's own.
TEST(Console, HostLinesGoToTheReleaseConsoleOfTheMoment) {
    ConsoleCapture collecting(ReleaseConsole);
    HostLog_Write("Video start failed (%s), using the offscreen driver\n", "no display");
    EXPECT_EQ(collecting.text, "Video start failed (no display), using the offscreen driver\n");
}

}  // namespace
