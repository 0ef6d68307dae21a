// Writes an input recording, in the runner's own record format, from a short text that says which
// keys are held in which frames (see data/input.txt):
//   e2e-recording INPUT.txt OUTPUT.rec
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Files/IO/IO_Input.h"
#include "Files/IO/IO_Record.h"

namespace {

// Both ends count as held and frames are numbered from 1, so the release falls on frame to + 1.
struct HeldKey {
    int code, from, to;
};

// Stops at the first line it cannot read and returns false with the reason in error. The frames
// and key lines may come in any order, and a later frames line replaces an earlier one.
bool ReadScript(const char* path, int* frames, std::vector<HeldKey>* keys, std::string* error) {
    std::ifstream in(path);
    if (!in) {
        *error = std::string("cannot read ") + path;
        return false;
    }
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        std::istringstream words(line);
        std::string word;
        if (!(words >> word) || word[0] == '#') continue;
        HeldKey key{};
        // Stays false for an unknown first word, so a misspelt line is an error and is not
        // skipped.
        bool ok = false;
        if (word == "frames") {
            ok = static_cast<bool>(words >> *frames) && *frames > 0;
        } else if (word == "key") {
            // main indexes the key arrays of the state with this code and checks nothing itself,
            // so the range has to be enforced here.
            ok = (words >> key.code >> key.from >> key.to) && key.code > 0 && key.code < kIOKeyCount && key.from >= 1 &&
                 key.to >= key.from;
            if (ok) keys->push_back(key);
        }
        if (!ok) {
            *error = std::string(path) + ":" + std::to_string(number) + ": cannot read \"" + line + "\"";
            return false;
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && (std::strcmp(argv[1], "-h") == 0 || std::strcmp(argv[1], "--help") == 0)) {
        std::fputs(
            "usage: e2e-recording INPUT.txt OUTPUT.rec\n  writes the input recording that INPUT.txt describes (keys "
            "held in which frames)\n",
            stdout);
        return 0;
    }
    if (argc != 3) {
        std::fprintf(stderr, "usage: e2e-recording INPUT.txt OUTPUT.rec\n");
        return 2;
    }
    int frames = 0;
    std::vector<HeldKey> keys;
    std::string error;
    if (!ReadScript(argv[1], &frames, &keys, &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    std::vector<uint8_t> bytes;
    // Kept outside the loop because the state is cleared for each frame, while the last key
    // pressed must carry over to frames with no new press.
    int lastKey = 0;
    for (int frame = 1; frame <= frames; ++frame) {
        static InputState state;
        std::memset(&state, 0, sizeof state);
        for (const HeldKey& key : keys) {
            // A key may be held more than once: each span adds to the others.
            bool down = frame >= key.from && frame <= key.to;
            // With a span of 3 to 5, the key is pressed in frame 3, down in 3, 4 and 5, and
            // released in 6. If the recording has only 5 frames, no release is written.
            state.keyDown[key.code] = state.keyDown[key.code] || down;
            state.keyPressed[key.code] = state.keyPressed[key.code] || frame == key.from;
            state.keyReleased[key.code] = state.keyReleased[key.code] || frame == key.to + 1;
            // When several keys are held, the one listed last in the text wins; with none held it
            // stays 0.
            if (down) state.currentKey = key.code;
            if (frame == key.from) lastKey = key.code;
        }
        state.lastKey = lastKey;
        uint8_t record[kIORecordSize];
        IO_RecordEncode(state, record);
        bytes.insert(bytes.end(), record, record + kIORecordSize);
    }
    // Written beside the target and renamed, so a failed write leaves no half recording.
    std::string temporary = std::string(argv[2]) + ".tmp";
    std::ofstream out(temporary, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.close();
    // One test covers opening, writing and closing, since a failed stream stays failed. It comes
    // after close because buffered bytes may be written only then.
    if (!out || std::rename(temporary.c_str(), argv[2]) != 0) {
        std::fprintf(stderr, "cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
