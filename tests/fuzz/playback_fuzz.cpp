// Input recordings (-playback): every whole frame record is decoded into the input state, as
// playback does frame by frame.
#include <cstring>

#include "Files/IO/IO_Input.h"
#include "Files/IO/IO_Record.h"
#include "tests/fuzz/Fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static InputState state;
    for (size_t at = 0; at + kIORecordSize <= size; at += kIORecordSize) {
        const char* why = nullptr;
        if (!IO_RecordDecode(data + at, state, &why)) break;
    }
    return 0;
}

std::vector<FuzzSeed> Fuzz_Seeds() {
    static InputState state;
    std::memset(&state, 0, sizeof state);
    std::vector<uint8_t> two(kIORecordSize * 2);
    IO_RecordEncode(state, two.data());
    state.mouseX = 120;
    state.mouseY = 45;
    state.keyDown[65] = 1;
    state.lastKey = 65;
    state.lastChar = 'a';
    IO_RecordEncode(state, two.data() + kIORecordSize);
    return {{"two-frames.rec", two}};
}
