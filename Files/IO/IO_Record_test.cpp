/*
 * Checks recording and playback through real files in a temporary folder. A test either records
 * live frames and reads them back, or builds the bytes by hand with the encoder, damages them and
 * watches playback refuse them. The offsets in the tests are written out as numbers, so a change
 * to the record layout fails here even if the encoder and decoder still agree with each other.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Files/IO/InputTestSupport.h"
#include "host/fs/HostFiles.h"

namespace {

namespace fs = std::filesystem;

class InputRecording : public ::testing::Test {
protected:
    void SetUp() override {
        // A folder of its own keeps one test from finding the recording of another.
        dir_ = HostFs_MakeUniqueFolder("/tmp/input-record-");
        path_ = dir_ + "/input.rec";
        ResetInput();
    }
    void TearDown() override {
        // Input is shut down first, so the recording is closed before its folder is removed.
        IO_End();
        fs::remove_all(dir_);
    }

    // Sets the name and the flag as the command line would. A failed ASSERT leaves only this
    // helper, not the test that called it.
    void StartRecording() {
        IO_SetRecordFileName(path_.c_str());
        g_Input.recording = true;
        ASSERT_TRUE(IO_RecordOpen());
    }
    // Returns the result instead of asserting it, because some tests expect a refusal. The name
    // and flag go in after the reset, so it cannot undo them.
    bool StartPlayback() {
        ResetInput();
        IO_SetRecordFileName(path_.c_str());
        g_Input.playback = true;
        return IO_RecordOpen();
    }
    void WriteBytes(const std::vector<uint8_t>& bytes) {
        // The temporary stream closes at the end of the statement, so the bytes are in the file
        // before playback opens it.
        std::ofstream(path_, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
    }
    std::vector<uint8_t> ReadBytes() {
        std::ifstream in(path_, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    std::string dir_, path_;
};

int32_t Int32At(const std::vector<uint8_t>& b, size_t at) {
    // The top byte is cast before its shift, since a value of 0x80 or more would not fit a signed
    // int.
    return int32_t(b[at] | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t(b[at + 3]) << 24);
}

// Frame one holds the press, frame two only the held key, and frame three the release, the typed
// character and the mouse position. The three key tables begin 256 bytes apart, at 4112, 4368 and
// 4624.
TEST_F(InputRecording, WritesOneFixedSizeRecordPerFrameAtTheDocumentedOffsets) {
    StartRecording();
    Key('D', true);
    Frame();
    Frame();
    Mouse(HostMessageKind::MouseMove, 0, 300, 200);
    Key('D', false);
    Char('x');
    Frame();
    IO_End();
    std::vector<uint8_t> b = ReadBytes();
    ASSERT_EQ(b.size(), 3 * kIORecordSize);
    const uint8_t* first = b.data();
    const uint8_t* third = b.data() + 2 * kIORecordSize;
    EXPECT_EQ(Int32At(b, 4104), 'D');                      // lastKey
    EXPECT_EQ(first[4112 + 'D'], 1);                       // keyDown
    EXPECT_EQ(first[4624 + 'D'], 1);                       // keyPressed
    EXPECT_EQ(third[4368 + 'D'], 1);                       // keyReleased
    EXPECT_EQ(Int32At(b, 2 * kIORecordSize + 4), 'x');     // keyboardString[0]
    EXPECT_EQ(Int32At(b, 2 * kIORecordSize + 5078), 300);  // mouseX
    EXPECT_EQ(Int32At(b, 2 * kIORecordSize + 5082), 200);  // mouseY
}

TEST_F(InputRecording, PlaybackReproducesEachFrameAndIgnoresRealInput) {
    StartRecording();
    // K is sent down twice in a row, yet playback must show a single pressed edge, in the second
    // frame.
    const bool held[] = {false, true, true, false, false};
    std::vector<std::vector<bool>> seen(2);
    for (bool h : held) {
        Key('K', h);
        Frame();
        seen[0].push_back(Keyboard_Check('K'));
    }
    // Adds a sixth record whose text is "a"; the loop below plays only the first five.
    Char('a');
    Frame();
    IO_End();

    ASSERT_TRUE(StartPlayback());
    std::vector<bool> pressed;
    for (size_t i = 0; i < std::size(held); ++i) {
        Key('J', true);  // real keys change only the pending side
        Frame();
        seen[1].push_back(Keyboard_Check('K'));
        pressed.push_back(Keyboard_CheckPressed('K'));
        EXPECT_FALSE(Keyboard_Check('J'));
    }
    EXPECT_EQ(seen[0], seen[1]);
    EXPECT_EQ(pressed, (std::vector<bool>{false, true, false, false, false}));
    // This Frame plays the sixth record, so the text is the recorded "a" and the live 'b' stays
    // out.
    Char('b');
    Frame();
    EXPECT_EQ(IO_GetKeyboardString(), "a");
    // An exhausted file leaves the last recorded state for the rest of the run.
    Frame();
    EXPECT_EQ(IO_GetKeyboardString(), "a");
    // J was never released and is still down on the pending side, so this shows that live input
    // does not take over when the file runs out.
    EXPECT_FALSE(Keyboard_Check('J'));
}

TEST_F(InputRecording, DamagedOrForeignFilesAreRefusedWithoutReadingPastTheirEnd) {
    InputState clean{};
    std::vector<uint8_t> record(kIORecordSize);
    // An encoded empty state is a valid record, so each variant below fails only for the damage
    // done to it.
    IO_RecordEncode(clean, record.data());

    std::vector<uint8_t> truncated = record;
    truncated.resize(kIORecordSize + 100, 0);           // one whole record, then a piece
    // Its length is right, so it gets past the size test; the first text character reads as
    // 0x41414141, far above the Unicode limit.
    std::vector<uint8_t> foreign(kIORecordSize, 0x41);  // text, not flags
    std::vector<uint8_t> badFlag = record;
    badFlag[4112 + 65] = 7;
    std::vector<uint8_t> unterminated = record;
    // Fills all 1025 characters, bytes 4 to 4103, with a valid code, so the missing terminator is
    // the only fault.
    for (size_t i = 0; i < 1025; ++i) unterminated[4 + 4 * i] = 'a';

    for (const auto& bytes : {truncated, foreign, badFlag, unterminated}) {
        WriteBytes(bytes);
        EXPECT_FALSE(StartPlayback());
        EXPECT_FALSE(IO_RecordIsOpen());
        Frame();  // playback with no file: no input, and no crash
        EXPECT_FALSE(Keyboard_Check(1));
    }
}

// Opening checks only the first record, so this file is accepted and the damage comes to light
// when the second frame is read.
TEST_F(InputRecording, ADamagedRecordLaterInTheFileStopsPlaybackThere) {
    InputState s{};
    s.keyDown['P'] = 1;
    std::vector<uint8_t> bytes(2 * kIORecordSize);
    IO_RecordEncode(s, bytes.data());
    IO_RecordEncode(s, bytes.data() + kIORecordSize);
    bytes[kIORecordSize + 4880] = 9;  // lastButton of device 0 out of range
    WriteBytes(bytes);
    ASSERT_TRUE(StartPlayback());
    Frame();
    EXPECT_TRUE(Keyboard_Check('P'));
    Frame();
    EXPECT_FALSE(IO_RecordIsOpen());
    // The damaged 9 was never applied: a refused record leaves the state of the frame before.
    EXPECT_EQ(IO_MouseLastButton(0), 0);
}

// Opening does not create folders, so the missing parent makes it fail. The recording flag stays
// set, and the frame update has to cope with that flag and no file.
TEST_F(InputRecording, AFileThatCannotBeCreatedRecordsNothing) {
    IO_SetRecordFileName((dir_ + "/missing/dir/input.rec").c_str());
    g_Input.recording = true;
    EXPECT_FALSE(IO_RecordOpen());
    Key('A', true);
    Frame();
    EXPECT_TRUE(Keyboard_Check('A'));  // normal window input goes on
}

}  // namespace
