/*
 * Exercises the virtual key table from loading and hit testing through to drawing and saving. A
 * map stands in for options.ini and a queue of numbers for the saved-game buffer. Touches are made
 * by sending mouse messages, and each Frame call copies the touch table and then updates the
 * input, so key states are checked between frames. The fixture resets the input state before each
 * test, which is why slot numbers can be predicted.
 */
#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <string>

#include "Files/IO/IO_VirtualKeys.h"
#include "Files/IO/InputTestSupport.h"

namespace {

class FakeIni : public IniReader {
public:
    std::map<std::string, std::string> values;  // "SECTION/KEY" -> text
    void Set(const std::string& section, const std::string& key, const std::string& v) {
        values[section + "/" + key] = v;
    }
    int ReadInt(const char* section, const char* key, int fallback) const override {
        auto it = values.find(std::string(section) + "/" + key);
        // Text that is not a number makes std::stoi throw, so numeric settings in a test must hold
        // digits.
        return it == values.end() ? fallback : std::stoi(it->second);
    }
    std::string ReadString(const char* section, const char* key, const char* fallback) const override {
        auto it = values.find(std::string(section) + "/" + key);
        return it == values.end() ? fallback : it->second;
    }
};

// Each write takes one queue element whatever its width, so sizes here count values, not bytes,
// and a read of the wrong width is not noticed.
class Buffer : public SaveWriter, public SaveReader {
public:
    std::deque<int32_t> values;
    void WriteInt16(int16_t v) override { values.push_back(v); }
    void WriteInt32(int32_t v) override { values.push_back(v); }
    bool ReadInt16(int16_t* v) override { return Take(v); }
    bool ReadInt32(int32_t* v) override { return Take(v); }
    // Reading removes the value, so a buffer can be read once; tests that need it again take a
    // copy.
    template <typename T>
    bool Take(T* v) {
        if (values.empty()) return false;
        *v = T(values.front());
        values.pop_front();
        return true;
    }
};

class VirtualKeys : public ::testing::Test {
protected:
    void SetUp() override { ResetInput(); }
    // The touch follows the pointer, so the pointer moves there first.
    void Touch(bool down, int x, int y) {
        Mouse(HostMessageKind::MouseMove, 0, x, y);
        Mouse(down ? HostMessageKind::MouseDown : HostMessageKind::MouseUp, 1, x, y);
    }
};

TEST_F(VirtualKeys, OptionsIniKeysActAsKeysUnderATouch) {
    FakeIni ini;
    ini.Set("IO_VIRTUAL_BUTTONS", "NUM_BUTTONS", "3");
    ini.Set("IO_BUTTON_0", "X", "10");
    ini.Set("IO_BUTTON_0", "Y", "10");
    ini.Set("IO_BUTTON_0", "W", "50");
    ini.Set("IO_BUTTON_0", "H", "50");
    ini.Set("IO_BUTTON_0", "KEY", "VK_LEFT");
    ini.Set("IO_BUTTON_1", "KEY", "A");
    // An MB_ name under KEY gives key 0, so the BUTTON entry decides: MB_RIGHT is 2.
    ini.Set("IO_BUTTON_2", "KEY", "MB_LEFT");
    ini.Set("IO_BUTTON_2", "BUTTON", "MB_RIGHT");
    IO_LoadVirtualKeys(ini);
    const VirtualKey* table = IO_VirtualKeyTable();
    EXPECT_EQ(table[0].key, 37);
    EXPECT_EQ(table[0].x2, 60);
    EXPECT_EQ(table[1].key, 65);
    EXPECT_EQ(table[2].key, 0);
    EXPECT_EQ(table[2].button, 2);
    EXPECT_EQ(table[0].flags, kVirtualKeyActive);  // hidden keys still react

    // The point lies inside button 0, which covers 10 to 59 on both axes. Buttons 1 and 2 have no
    // size, so no point can hit them.
    Touch(true, 20, 20);
    std::string seen;
    for (int frame = 0; frame < 3; ++frame) {
        Frame();
        // Pressed is tested before down, so a frame with both set would show as P.
        seen += IO_KeyPressed(37) ? 'P' : IO_KeyDown(37) ? 'D' : '-';
    }
    Touch(false, 20, 20);
    Frame();
    seen += IO_KeyReleased(37) ? 'R' : '-';
    Frame();
    seen += IO_KeyDown(37) || IO_KeyReleased(37) ? '?' : '-';
    // Pressed once, down for two frames, released once, then nothing.
    EXPECT_EQ(seen, "PDDR-");
}

TEST_F(VirtualKeys, OnlyTheFirstThirtyTwoSlotsCanBeHit) {
    // These take slots 0 to 39, which pushes the key under the touch to slot 40, past the 32 bits
    // of the hit mask.
    for (int i = 0; i < 40; ++i) IO_VirtualKeyAdd(1000, 1000, 1, 1, 'A');  // far from the touch
    ASSERT_EQ(IO_VirtualKeyAdd(0, 0, 100, 100, 'Z'), 41);                  // slot 40
    Touch(true, 5, 5);
    Frame();
    EXPECT_FALSE(IO_KeyPressed('Z') || IO_KeyDown('Z'));
    IO_VirtualKeyDelete(32);  // slot 31 becomes free and is the last one that can be hit
    ASSERT_EQ(IO_VirtualKeyAdd(0, 0, 100, 100, 'Y'), 32);
    // The touch has been held since before this key existed, but bit 31 was clear in the last
    // update, so the first hit counts as a press.
    Frame();
    EXPECT_TRUE(IO_KeyPressed('Y'));
}

TEST_F(VirtualKeys, AFullTableRefusesQuietlyAndARoomChangeClearsEverything) {
    for (int i = 0; i < kVirtualKeyCount; ++i) ASSERT_EQ(IO_VirtualKeyAdd(0, 0, 1, 1, 'K'), i + 1);
    EXPECT_EQ(IO_VirtualKeyAdd(0, 0, 1, 1, 'K'), -1);
    IO_VirtualKeyClearAll();
    // With all flags cleared the search starts over at slot 0.
    EXPECT_EQ(IO_VirtualKeyAlloc(), 0);
}

TEST_F(VirtualKeys, ShownKeysBecomeTwoWhiteTrianglesInWindowSpace) {
    IO_VirtualKeyShow(IO_VirtualKeyAdd(10, 20, 30, 40, 'S'));
    IO_VirtualKeyAdd(0, 0, 5, 5, 'H');  // hidden: not drawn
    // The offset of 50 leaves 300 - 2 * 50 = 200 pixels across and the full 200 down. The shown
    // key's corners are therefore (70, 40) and (130, 120).
    std::vector<VirtualKeyVertex> v = IO_VirtualKeyTriangles(100, 100, 300, 200, 50, 0);
    ASSERT_EQ(v.size(), 6u);
    EXPECT_FLOAT_EQ(v[0].x, 10.0f / 100 * 200 + 50);
    EXPECT_FLOAT_EQ(v[0].y, 20.0f / 100 * 200);
    EXPECT_FLOAT_EQ(v[2].x, 40.0f / 100 * 200 + 50);
    EXPECT_FLOAT_EQ(v[2].y, 60.0f / 100 * 200);
    EXPECT_EQ(v[3].colour, 0xFFFFFFFFu);
    EXPECT_FLOAT_EQ(v[5].z, 0.5f);
}

TEST_F(VirtualKeys, SavedPieceRoundTripsAndDamagedPiecesLeaveTheTable) {
    IO_VirtualKeyAdd(1, 2, 3, 4, 'V');
    Buffer saved;
    IO_WriteVirtualKeys(saved);
    // Version and count, then 12 values for each of 128 slots: 1538 in all.
    EXPECT_EQ(saved.values.size(), 2u + kVirtualKeyCount * 12);
    // Emptying the table first proves that the values checked below come from the read.
    IO_VirtualKeyClearAll();
    Buffer copy = saved;
    ASSERT_TRUE(IO_ReadVirtualKeys(copy));
    EXPECT_EQ(IO_VirtualKeyTable()[0].key, 'V');
    EXPECT_EQ(IO_VirtualKeyTable()[0].x2, 4);

    Buffer wrongVersion = saved, tooMany = saved, cut = saved;
    wrongVersion.values[0] = 851;
    tooMany.values[1] = 200;
    // 100 values hold the two header values, eight whole records and two values of the ninth. The
    // read thus fails after good records, including the active key in slot 0, and the check below
    // shows that none of them reached the table.
    cut.values.resize(100);
    IO_VirtualKeyClearAll();
    for (Buffer* damaged : {&wrongVersion, &tooMany, &cut}) {
        EXPECT_FALSE(IO_ReadVirtualKeys(*damaged));
        EXPECT_EQ(IO_VirtualKeyTable()[0].flags, 0);
    }
}

}  // namespace
