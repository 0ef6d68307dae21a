/*
 * Saves the input state of each frame as a fixed-size record and reads such records back in place
 * of live input. IO_RecordOpen picks the direction from the flags in g_Input and leaves the file
 * in g_file, which the per-frame write and read calls share. Encode and Decode must walk the same
 * fields in the same order, since the file has no header or field names. Decoding checks a record
 * completely before it touches the state, and a bad record closes the file, which ends playback.
 */
#include "Files/IO/IO_Record.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "Files/Base/Console.h"
#include "Files/IO/IO_Input.h"

namespace {

// Null means nothing is open; the frame calls test this before doing any work.
FILE* g_file = nullptr;
// Stays set after closing, so a file can be reopened or named in a message.
std::string g_fileName;

// Little-endian field writer and reader over one record.
struct Writer {
    // Moves on with each field and is not checked against the end, so the fields written must add
    // up to exactly kIORecordSize.
    uint8_t* p;
    void Int32(int32_t v) {
        // Going through unsigned makes the shifts well defined for negative values: -23 is stored
        // as E9 FF FF FF.
        uint32_t u = uint32_t(v);
        for (int i = 0; i < 4; ++i) *p++ = uint8_t(u >> (8 * i));
    }
    void Bytes(const void* src, size_t n) {
        std::memcpy(p, src, n);
        p += n;
    }
};

struct Reader {
    const uint8_t* p;
    int32_t Int32() {
        uint32_t u = 0;
        // Each byte is widened before the shift, so a high top byte does not overflow a signed
        // int.
        for (int i = 0; i < 4; ++i) u |= uint32_t(*p++) << (8 * i);
        return int32_t(u);
    }
    void Bytes(void* dst, size_t n) {
        std::memcpy(dst, p, n);
        p += n;
    }
};

// Flags are stored as raw bytes, so any value above 1 shows that the data is not a frame record.
bool FlagsValid(const uint8_t* flags, size_t n) {
    for (size_t i = 0; i < n; ++i)
        if (flags[i] > 1) return false;
    return true;
}

// Closing clears g_file, so later frame reads return at once and the message appears once per
// file.
void Refuse(const char* why) {
    ReleaseConsole->Output("Input playback file %s refused: %s\n", g_fileName.c_str(), why);
    IO_RecordClose();
}

}  // namespace

// Null counts as an empty name, which IO_RecordOpen turns down.
void IO_SetRecordFileName(const char* utf8Path) { g_fileName = utf8Path ? utf8Path : ""; }
const char* IO_RecordFileName() { return g_fileName.c_str(); }

// The order here is the file format. The last character takes bytes 0 to 3, the text starts at 4
// and the last key sits at 4104, so adding or moving a field shifts all that follow and breaks
// existing recordings.
void IO_RecordEncode(const InputState& s, uint8_t out[kIORecordSize]) {
    Writer w{out};
    w.Int32(s.lastChar);
    // The whole array is written however short the text is; this keeps every record the same size.
    for (uint32_t c : s.keyboardString) w.Int32(int32_t(c));
    w.Int32(s.lastKey);
    w.Int32(s.currentKey);
    w.Bytes(s.keyDown, kIOKeyCount);
    w.Bytes(s.keyReleased, kIOKeyCount);
    w.Bytes(s.keyPressed, kIOKeyCount);
    for (int32_t v : s.lastButton) w.Int32(v);
    for (int32_t v : s.button) w.Int32(v);
    w.Bytes(s.buttonDown, sizeof s.buttonDown);
    w.Bytes(s.buttonReleased, sizeof s.buttonReleased);
    w.Bytes(s.buttonPressed, sizeof s.buttonPressed);
    w.Bytes(s.wheelUp, kIODeviceCount);
    w.Bytes(s.wheelDown, kIODeviceCount);
    w.Int32(s.cursorScreen[0]);
    w.Int32(s.cursorScreen[1]);
    w.Int32(s.mouseX);
    w.Int32(s.mouseY);
}

// Every value is checked before any is applied, so a foreign file changes nothing.
bool IO_RecordDecode(const uint8_t in[kIORecordSize], InputState& s, const char** why) {
    // Starting from a copy keeps what the record does not hold, such as the recording and playback
    // flags, and lets a failure return with s untouched.
    InputState t = s;
    Reader r{in};
    t.lastChar = r.Int32();
    bool terminated = false;
    for (uint32_t& c : t.keyboardString) {
        c = uint32_t(r.Int32());
        // One zero anywhere in the array is enough to end the text.
        if (c == 0) terminated = true;
        // The value is compared as unsigned, so a negative number in the file becomes a huge one
        // and fails here too.
        if (c > 0x10FFFF) {
            *why = "a character code is out of range";
            return false;
        }
    }
    if (!terminated) {
        *why = "the typed text is not terminated";
        return false;
    }
    t.lastKey = r.Int32();
    t.currentKey = r.Int32();
    r.Bytes(t.keyDown, kIOKeyCount);
    r.Bytes(t.keyReleased, kIOKeyCount);
    r.Bytes(t.keyPressed, kIOKeyCount);
    for (int32_t& v : t.lastButton) v = r.Int32();
    for (int32_t& v : t.button) v = r.Int32();
    r.Bytes(t.buttonDown, sizeof t.buttonDown);
    r.Bytes(t.buttonReleased, sizeof t.buttonReleased);
    r.Bytes(t.buttonPressed, sizeof t.buttonPressed);
    r.Bytes(t.wheelUp, kIODeviceCount);
    r.Bytes(t.wheelDown, kIODeviceCount);
    t.cursorScreen[0] = r.Int32();
    t.cursorScreen[1] = r.Int32();
    t.mouseX = r.Int32();
    t.mouseY = r.Int32();

    // The button tables are two-dimensional, so they are checked as one run of bytes from their
    // first element.
    bool flagsOk = FlagsValid(t.keyDown, kIOKeyCount) && FlagsValid(t.keyReleased, kIOKeyCount) &&
                   FlagsValid(t.keyPressed, kIOKeyCount) && FlagsValid(&t.buttonDown[0][0], sizeof t.buttonDown) &&
                   FlagsValid(&t.buttonReleased[0][0], sizeof t.buttonReleased) &&
                   FlagsValid(&t.buttonPressed[0][0], sizeof t.buttonPressed) &&
                   FlagsValid(t.wheelUp, kIODeviceCount) && FlagsValid(t.wheelDown, kIODeviceCount);
    if (!flagsOk) {
        *why = "a key or button flag is not 0 or 1";
        return false;
    }
    for (int d = 0; d < kIODeviceCount; ++d) {
        // The upper bound is inclusive because buttons count from 1 and 0 means none: with three
        // buttons, 0 to 3 pass and 4 fails.
        if (t.button[d] < 0 || t.button[d] > kIOButtonCount || t.lastButton[d] < 0 ||
            t.lastButton[d] > kIOButtonCount) {
            *why = "a mouse button number is out of range";
            return false;
        }
    }
    // The only write to the caller's state, reached after every check has passed.
    s = t;
    return true;
}

// Any file already open is closed first, so a second call starts again from the beginning. False
// comes back when neither flag is set, no name was given, or the file cannot be used.
bool IO_RecordOpen() {
    IO_RecordClose();
    InputState& s = g_Input;
    if ((!s.recording && !s.playback) || g_fileName.empty()) return false;
    if (s.playback) {
        // With both flags set, this keeps the run from also counting as a recording.
        s.recording = false;
        g_file = std::fopen(g_fileName.c_str(), "rb");
        if (!g_file) {
            ReleaseConsole->Output("Unable to open input playback file %s\n", g_fileName.c_str());
            return false;
        }
        // The file is nothing but whole records; anything else was cut short or is not ours.
        long size = -1;
        // A failed seek leaves -1 and a failed ftell returns it, so one test below catches both.
        if (std::fseek(g_file, 0, SEEK_END) == 0) size = std::ftell(g_file);
        std::fseek(g_file, 0, SEEK_SET);
        // 5186 bytes would leave 100 over and be refused. An empty file passes, as 0 is a multiple
        // of any size, and then plays back nothing.
        if (size < 0 || size % long(kIORecordSize) != 0) {
            Refuse("its length is not a whole number of frame records");
            return false;
        }
        // Check the first record now, so a foreign file is refused before the game starts.
        uint8_t record[kIORecordSize];
        // Decoding into a copy keeps the first record out of g_Input until its frame comes.
        InputState probe = s;
        const char* why = "";
        if (size > 0 &&
            (std::fread(record, 1, kIORecordSize, g_file) != kIORecordSize || !IO_RecordDecode(record, probe, &why))) {
            Refuse(why);
            return false;
        }
        // The check consumed the first record; without going back, playback would start at the
        // second.
        std::fseek(g_file, 0, SEEK_SET);
    } else {
        // This mode empties an existing file, so an earlier recording under the same name is lost.
        g_file = std::fopen(g_fileName.c_str(), "w+b");
        if (!g_file) {
            ReleaseConsole->Output("Unable to create input record file %s\n", g_fileName.c_str());
            return false;
        }
    }
    std::setvbuf(g_file, nullptr, _IONBF, 0);
    return true;
}

// Does nothing when no file is open, so opening and refusing can both call it without asking.
void IO_RecordClose() {
    if (g_file) std::fclose(g_file);
    g_file = nullptr;
}

bool IO_RecordIsOpen() { return g_file != nullptr; }

// Stores g_Input as it stands, so it belongs after the frame's state is complete.
void IO_RecordWriteFrame() {
    if (!g_file) return;
    uint8_t record[kIORecordSize];
    IO_RecordEncode(g_Input, record);
    std::fwrite(record, 1, kIORecordSize, g_file);
    std::fflush(g_file);
}

bool IO_PlaybackReadFrame() {
    if (!g_file) return false;
    uint8_t record[kIORecordSize];
    // Counting in single bytes tells a clean end (0) from a record cut short (1 to kIORecordSize -
    // 1).
    size_t got = std::fread(record, 1, kIORecordSize, g_file);
    if (got == 0) return false;  // exhausted: the last record's state stays
    const char* why = "the last frame record is cut short";
    // The length is tested first, so a partly filled buffer is never decoded and the preset reason
    // stands; otherwise the decoder supplies its own.
    if (got != kIORecordSize || !IO_RecordDecode(record, g_Input, &why)) {
        Refuse(why);
        return false;
    }
    // The script-visible mouse position follows the recorded one, so clicks replay where they were.
    g_Input.deviceX[0] = g_Input.mouseX;
    g_Input.deviceY[0] = g_Input.mouseY;
    return true;
}
