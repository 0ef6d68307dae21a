// Input recordings (-playback): a recording's frame records are played, one a frame, into a small
// running game whose step events read what a recording drives (keys held, pressed and released, the
// typed text and the last character, mouse buttons, the wheel and the mouse position) and act on it
// (moving, making and destroying instances, drawing on random numbers). An input is a header (the
// random seed, and the frames to run past the last record) followed by whole frame records, as a
// route's recording holds them; the records go through the playback file as -playback reads them.

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "Files/Base/InputState.h"
#include "Files/IO/IO_Record.h"
#include "Files/Run/FrameLoop.h"
#include "Files/Support/Support_Random.h"
#include "tests/fuzz/Fuzz.h"
#include "tests/fuzz/FuzzWorld.h"
#include "host/os/Os.h"

namespace {

constexpr size_t kHeaderSize = 8;    // seed (4 bytes), frames past the last record (1), unused (3)
constexpr size_t kMostRecords = 64;  // a longer input plays only its first records
constexpr uint8_t kMostExtraFrames = 15;

// The player moves with the arrow keys, shoots with space (a shot leaves the room and is destroyed),
// jumps to a click, counts wheel turns and typed characters; every step draws a random number.
const char* const kGame = R"({"chunks": [
  {"tag": "GEN8", "project_name": "PlaybackFuzz", "window_width": 64, "window_height": 48, "room_order": [0],
   "last_instance_id": 100001},
  {"tag": "OPTN"},
  {"tag": "OBJT", "objects": [
    {"name": "obj_player", "events": [{"type": 3, "code_index": 1}]},
    {"name": "obj_shot", "events": [{"type": 3, "code_index": 2}]}]},
  {"tag": "CODE", "entries": [
    {"name": "gml_Room_rm_main_Create", "asm": [
      "push.i 0", "conv.i.v", "pop.v.v global.wheel", "push.i 0", "conv.i.v", "pop.v.v global.typed",
      "push.i 0", "conv.i.v", "pop.v.v global.luck"]},
    {"name": "gml_Object_obj_player_Step_0", "asm": [
      "push.i 37", "conv.i.v", "call.i keyboard_check 1", "conv.v.b", "bf right",
      "push.v self.x", "push.i 2", "conv.i.v", "sub.v.v", "pop.v.v self.x",
      "right:", "push.i 39", "conv.i.v", "call.i keyboard_check 1", "conv.v.b", "bf up",
      "push.v self.x", "push.i 2", "conv.i.v", "add.v.v", "pop.v.v self.x",
      "up:", "push.i 38", "conv.i.v", "call.i keyboard_check_released 1", "conv.v.b", "bf shoot",
      "push.v self.y", "push.i 3", "conv.i.v", "sub.v.v", "pop.v.v self.y",
      "shoot:", "push.i 32", "conv.i.v", "call.i keyboard_check_pressed 1", "conv.v.b", "bf click",
      "push.i 1", "conv.i.v", "push.i 0", "conv.i.v", "push.v self.y", "push.v self.x",
      "call.i instance_create_depth 4", "popz.v",
      "click:", "push.i 1", "conv.i.v", "call.i mouse_check_button_pressed 1", "conv.v.b", "bf held",
      "push.i 0", "conv.i.v", "call.i device_mouse_x 1", "pop.v.v self.x",
      "push.i 0", "conv.i.v", "call.i device_mouse_y 1", "pop.v.v self.y",
      "held:", "push.i 2", "conv.i.v", "call.i mouse_check_button 1", "conv.v.b", "bf wheel",
      "push.v self.mouse_x", "push.v self.mouse_y", "add.v.v", "pop.v.v self.image_angle",
      "wheel:", "call.i mouse_wheel_up 0", "conv.v.b", "bf down",
      "push.v global.wheel", "push.i 1", "conv.i.v", "add.v.v", "pop.v.v global.wheel",
      "down:", "call.i mouse_wheel_down 0", "conv.v.b", "bf text",
      "push.v global.wheel", "push.i 1", "conv.i.v", "sub.v.v", "pop.v.v global.wheel",
      "text:", "push.v self.keyboard_string", "call.i string_length 1", "pop.v.v global.typed",
      "push.v global.typed", "push.i.e 8", "set.i.v gt", "bf last",
      "push.s \"\"", "conv.s.v", "pop.v.v self.keyboard_string",
      "last:", "push.v self.keyboard_lastchar", "call.i ord 1", "push.v self.keyboard_key", "add.v.v",
      "pop.v.v self.image_index",
      "push.i 3", "conv.i.v", "call.i irandom 1", "pop.v.v global.luck",
      "push.v global.luck", "push.i.e 2", "set.i.v eq", "bf done",
      "push.i 1", "conv.i.v", "call.i instance_number 1", "pop.v.v global.shots",
      "done:"]},
    {"name": "gml_Object_obj_shot_Step_0", "asm": [
      "push.v self.y", "push.i 4", "conv.i.v", "sub.v.v", "pop.v.v self.y",
      "push.v self.y", "push.i.e 0", "set.i.v lt", "bf stay",
      "call.i instance_destroy 0", "popz.v",
      "stay:"]}]},
  {"tag": "ROOM", "rooms": [{"name": "rm_main", "width": 64, "height": 48, "creation_code": 0,
    "instances": [{"x": 32, "y": 40, "object": 0, "id": 100001}]}]}
]})";

const std::vector<uint8_t>& Game() {
    static const std::vector<uint8_t> game = FuzzWorld_BuildGame(kGame);
    return game;
}

std::string RecordFile() {
    static const std::string path = (std::filesystem::temp_directory_path() /
                                     ("runner-fuzz-playback-" + std::to_string(HostOs_ProcessId()) + ".rec"))
                                        .string();
    return path;
}

uint32_t ReadLE32(const uint8_t* at) {
    return uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24;
}

// A seed input from frames of a recording: the header, then the records.
std::vector<uint8_t> Input(uint32_t seed, uint8_t extraFrames, const std::vector<InputState>& frames) {
    std::vector<uint8_t> bytes(kHeaderSize + frames.size() * kIORecordSize);
    for (int i = 0; i < 4; ++i) bytes[i] = uint8_t(seed >> (8 * i));
    bytes[4] = extraFrames;
    for (size_t i = 0; i < frames.size(); ++i)
        IO_RecordEncode(frames[i], bytes.data() + kHeaderSize + i * kIORecordSize);
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < kHeaderSize) return 0;
    const uint32_t seed = ReadLE32(data);
    const int extraFrames = data[4] % (kMostExtraFrames + 1);
    size_t records = (size - kHeaderSize) / kIORecordSize;
    if (records > kMostRecords) records = kMostRecords;
    {
        FILE* file = std::fopen(RecordFile().c_str(), "wb");
        if (!file) return 0;
        std::fwrite(data + kHeaderSize, 1, records * kIORecordSize, file);
        std::fclose(file);
    }
    const std::vector<uint8_t>& game = Game();
    if (FuzzWorld_LoadGame(game.data(), game.size())) {
        Random_SetSeed(int32_t(seed));
        IO_SetRecordFileName(RecordFile().c_str());
        g_Input.playback = true;
        // A recording the runner refuses starts no playback; the game still runs its frames.
        IO_RecordOpen();
        FuzzWorld_StartGame();
        for (size_t frame = 0; frame < records + size_t(extraFrames); ++frame) Run_FrameBody();
        IO_RecordClose();
        g_Input.playback = false;
    }
    FuzzWorld_FreeGame();
    return 0;
}

// The seeds beside this one are frames of both games' routes, in tests/fuzz/seeds/playback/.
std::vector<FuzzSeed> Fuzz_Seeds() {
    InputState none;
    std::memset(&none, 0, sizeof none);
    InputState typed = none;
    typed.mouseX = 120;
    typed.mouseY = 45;
    typed.keyDown[65] = 1;
    typed.lastKey = 65;
    typed.lastChar = 'a';
    typed.keyboardString[0] = 'a';
    return {{"two-frames.rec", Input(1, 0, {none, typed})}};
}
