// Input recordings (-record, -playback) and the running game they drive. An input is a header (the
// random seed, the frames to run past the last record, the form of the body) and a body of either
// form:
//  - events: what a player does, frame by frame (keys, typed characters, mouse buttons, moves and
//    the wheel, and a game controller and a joystick attached to the host). A first run of the game
//    takes the events through the window's input messages and the host's pads while it records;
//    a second run plays the recording back, with the same pad values, and must end as the first
//    did in what the recording and the pads steer: a recording that does not reproduce its run is
//    a fault. Pads are not part of a recording: both runs read them from the host through the
//    runner's own poll.
//  - records: whole frame records, as a route's recording holds them, played back as they are.
// The game's objects read all of it in their step events and have keyboard, key-press, key-release,
// joystick and asynchronous system events; they move, make and destroy instances and draw on
// random numbers.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "Files/Base/InputState.h"
#include "Files/Code/ArgumentFetch.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Code/ScriptValue.h"
#include "Files/Graphics/Window/Window.h"
#include "Files/IO/Gamepad.h"
#include "Files/IO/IO_Input.h"
#include "Files/IO/IO_Record.h"
#include "Files/Run/FrameLoop.h"
#include "Files/Support/Support_Random.h"
#include "Files/Variable/Variable_Globals.h"
#include "host/input/Gamepads.h"
#include "host/os/Os.h"
#include "host/window/Window.h"
#include "tests/fuzz/Fuzz.h"
#include "tests/fuzz/FuzzWorld.h"

namespace {

constexpr size_t kHeaderSize = 8;  // seed (4 bytes), frames past the last record (1), form (1), unused (2)
constexpr uint8_t kFormRecords = 1;
constexpr size_t kMostFrames = 64;  // a longer input plays only its first frames
constexpr uint8_t kMostExtraFrames = 15;
constexpr int kPadButtons = 15;  // the host's controller buttons and axes (host/input/Gamepads.h)
constexpr int kPadAxes = 6;
constexpr int kStickAxes = 4, kStickButtons = 12, kStickHats = 1;

// A small handler: adds one to a global counter.
std::string Count(const std::string& name) {
    return R"(["push.v global.)" + name + R"(", "push.i 1", "conv.i.v", "add.v.v", "pop.v.v global.)" + name + R"("])";
}

// The player moves with the arrow keys, shoots with space (a shot leaves the room and is destroyed),
// jumps to a click, counts wheel turns and typed characters; every step draws a random number. Its
// keyboard, joystick and system events count into globals. (Mouse events run only while a window
// shows the game, and a window per input would load the GL driver each time: the mouse is read by
// the step instead.) The pad object steers with the
// controller's stick and reads the joystick's buttons, axes and hat.
std::string Describe() {
    const char* const kStart = R"({"chunks": [
  {"tag": "GEN8", "project_name": "PlaybackFuzz", "window_width": 64, "window_height": 48, "room_order": [0],
   "last_instance_id": 100003},
  {"tag": "OPTN"},
  {"tag": "TPAG", "page_size": 16, "entries": [
    {"image": {"width": 8, "height": 8, "shape": "rect", "colour": "0xFF30C030"}}]},
  {"tag": "TXTR", "pages": []},
  {"tag": "SPRT", "sprites": [
    {"name": "spr_box", "width": 8, "height": 8, "origin": [4, 4], "frames": [{"page_entry": "TPAG#0"}]}]},
  {"tag": "OBJT", "objects": [
    {"name": "obj_player", "sprite": 0, "events": [{"type": 3, "code_index": 1},
      {"type": 5, "subtype": 37, "code_index": 4}, {"type": 5, "subtype": 1, "code_index": 5},
      {"type": 9, "subtype": 13, "code_index": 6}, {"type": 10, "subtype": 1, "code_index": 7},
      {"type": 5, "subtype": 0, "code_index": 8},
      {"type": 6, "subtype": 16, "code_index": 9}, {"type": 6, "subtype": 21, "code_index": 10},
      {"type": 7, "subtype": 75, "code_index": 11}]},
    {"name": "obj_shot", "sprite": 0, "events": [{"type": 3, "code_index": 2}]},
    {"name": "obj_pad", "events": [{"type": 3, "code_index": 3}]},
    {"name": "obj_keys", "events": [{"type": 3, "code_index": 12}]}]},
  {"tag": "CODE", "entries": [
    {"name": "gml_Room_rm_main_Create", "asm": [
      "push.i 0", "conv.i.v", "pop.v.v global.wheel", "push.i 0", "conv.i.v", "pop.v.v global.typed",
      "push.i 0", "conv.i.v", "pop.v.v global.luck", "push.i 0", "conv.i.v", "pop.v.v global.shots",
      "push.i 0", "conv.i.v", "pop.v.v global.keys",
      "push.i 0", "conv.i.v", "pop.v.v global.sticks", "push.i 0", "conv.i.v", "pop.v.v global.pads",
      "push.i 0", "conv.i.v", "pop.v.v global.systems", "push.i 0", "conv.i.v", "pop.v.v global.hat",
      "push.i 0", "conv.i.v", "pop.v.v global.controls", "push.i 0", "conv.i.v", "pop.v.v global.px",
      "push.i 0", "conv.i.v", "pop.v.v global.py"]},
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
      "done:", "push.v self.x", "push.v self.image_angle", "add.v.v", "pop.v.v global.px",
      "push.v self.y", "push.v self.image_index", "add.v.v", "pop.v.v global.py"]},
    {"name": "gml_Object_obj_shot_Step_0", "asm": [
      "push.v self.y", "push.i 4", "conv.i.v", "sub.v.v", "pop.v.v self.y",
      "push.v self.y", "push.i.e 0", "set.i.v lt", "bf stay",
      "call.i instance_destroy 0", "popz.v",
      "stay:"]},
    {"name": "gml_Object_obj_pad_Step_0", "asm": [
      "push.i 32769", "conv.i.v", "push.i 0", "conv.i.v", "call.i gamepad_button_check 2", "conv.v.b", "bf axis",
      "push.v global.pads", "push.i 1", "conv.i.v", "add.v.v", "pop.v.v global.pads",
      "axis:", "push.i 32785", "conv.i.v", "push.i 0", "conv.i.v", "call.i gamepad_axis_value 2",
      "pop.v.v self.hspeed",
      "push.i 32786", "conv.i.v", "push.i 0", "conv.i.v", "call.i gamepad_axis_value 2",
      "pop.v.v self.vspeed",
      "push.i 32775", "conv.i.v", "push.i 0", "conv.i.v", "call.i gamepad_button_value 2",
      "push.v self.hspeed", "push.i 0", "conv.i.v", "call.i gamepad_set_vibration 3", "popz.v",
      "push.i 0", "conv.i.v", "push.i 4", "conv.i.v", "call.i gamepad_button_check_pressed 2", "conv.v.b", "bf hat",
      "push.v global.pads", "push.i 10", "conv.i.v", "add.v.v", "pop.v.v global.pads",
      "hat:", "push.i 0", "conv.i.v", "push.i 4", "conv.i.v", "call.i gamepad_hat_value 2",
      "push.i 0", "conv.i.v", "push.i 4", "conv.i.v", "call.i gamepad_axis_value 2", "add.v.v",
      "pop.v.v global.hat",
      "push.i 32770", "conv.i.v", "push.i 0", "conv.i.v", "call.i gamepad_button_check_released 2",
      "conv.v.b", "bf stick",
      "push.v global.pads", "push.i 100", "conv.i.v", "add.v.v", "pop.v.v global.pads",
      "stick:", "push.i 1", "conv.i.v", "push.i 4", "conv.i.v", "call.i gamepad_button_check 2", "conv.v.b",
      "bf end", "call.i gamepad_get_device_count 0", "pop.v.v global.sticks",
      "end:"]})";
    std::string text = kStart;
    const char* const counters[] = {"keys", "keys", "keys", "keys", "keys", "sticks", "sticks", "systems"};
    int index = 4;
    for (const char* counter : counters) {
        text += ",\n    {\"name\": \"gml_Object_obj_player_Event_" + std::to_string(index++) +
                "\", \"asm\": " + Count(counter) + "}";
    }
    // The controls object changes the input from scripts: clears it, maps and unmaps keys, presses
    // and releases one, and reads the pads' descriptions and settings.
    text += R"(,
    {"name": "gml_Object_obj_keys_Step_0", "asm": [
      "push.i 27", "conv.i.v", "call.i keyboard_check_pressed 1", "conv.v.b", "bf map",
      "call.i io_clear 0", "popz.v",
      "map:", "push.i 65", "conv.i.v", "call.i keyboard_check_pressed 1", "conv.v.b", "bf unmap",
      "push.i 39", "conv.i.v", "push.i 68", "conv.i.v", "call.i keyboard_set_map 2", "popz.v",
      "unmap:", "push.i 85", "conv.i.v", "call.i keyboard_check_pressed 1", "conv.v.b", "bf press",
      "call.i keyboard_unset_map 0", "popz.v",
      "press:", "push.i 66", "conv.i.v", "call.i keyboard_check_pressed 1", "conv.v.b", "bf release",
      "push.i 32", "conv.i.v", "call.i keyboard_key_press 1", "popz.v",
      "release:", "push.i 66", "conv.i.v", "call.i keyboard_check_released 1", "conv.v.b", "bf clear",
      "push.i 32", "conv.i.v", "call.i keyboard_key_release 1", "popz.v",
      "clear:", "push.i 67", "conv.i.v", "call.i keyboard_check_pressed 1", "conv.v.b", "bf mouse",
      "push.i 37", "conv.i.v", "call.i keyboard_clear 1", "popz.v",
      "mouse:", "push.i 2", "conv.i.v", "call.i mouse_check_button_pressed 1", "conv.v.b", "bf zone",
      "push.i 1", "conv.i.v", "call.i mouse_clear 1", "popz.v",
      "zone:", "push.i 32770", "conv.i.v", "push.i 0", "conv.i.v", "call.i gamepad_button_check_pressed 2",
      "conv.v.b", "bf describe",
      "push.d 0.3", "conv.d.v", "push.i 0", "conv.i.v", "call.i gamepad_set_axis_deadzone 2", "popz.v",
      "describe:", "push.i 0", "conv.i.v", "call.i gamepad_get_description 1", "call.i string_length 1",
      "push.i 4", "conv.i.v", "call.i gamepad_axis_count 1", "add.v.v",
      "push.i 1", "conv.i.v", "push.i 0", "conv.i.v", "call.i device_mouse_check_button_pressed 2", "add.v.v",
      "push.i 68", "conv.i.v", "call.i keyboard_get_map 1", "add.v.v", "pop.v.v global.controls"]})";
    text += R"(]},
  {"tag": "ROOM", "rooms": [{"name": "rm_main", "width": 64, "height": 48, "creation_code": 0,
    "instances": [{"x": 32, "y": 40, "object": 0, "id": 100001}, {"x": 8, "y": 8, "object": 2, "id": 100002},
                  {"x": 0, "y": 0, "object": 3, "id": 100003}]}]}
]})";
    return text;
}

const std::vector<uint8_t>& Game() {
    static const std::vector<uint8_t> game = FuzzWorld_BuildGame(Describe());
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

// One thing a player does. The kind is the high nibble of an event's first byte; the low nibble
// and the bytes that follow are its arguments.
enum EventKind : uint8_t {
    kFrameEnd = 0,      // low nibble: idle frames that follow
    kKeyDown = 1,       // key; low bit: a repeat
    kKeyUp = 2,         // key
    kKeyTap = 3,        // key, down and up in the same frame
    kCharacter = 4,     // low nibble and the byte: a character code up to 0xFFF
    kMouseDown = 5,     // button (low nibble); x, y
    kMouseUp = 6,       // button; x, y
    kMouseMove = 7,     // x, y (signed, doubled)
    kWheel = 8,         // low bit: down
    kPadButton = 9,     // button (low nibble); down when odd
    kPadAxis = 10,      // axis (low nibble); value (2 bytes)
    kStickButton = 11,  // button (low nibble); down when odd
    kStickAxis = 12,    // axis (low nibble); value (2 bytes)
    kStickHat = 13,     // direction bits (low nibble)
    kPadPlug = 14,      // the controller leaves, or comes back
};

struct Event {
    uint8_t kind, low;
    int a, b;
};

// The events of each frame, at most kMostFrames frames.
std::vector<std::vector<Event>> DecodeEvents(const uint8_t* data, size_t size) {
    std::vector<std::vector<Event>> frames(1);
    size_t at = 0;
    auto next = [&]() -> int { return at < size ? data[at++] : 0; };
    while (at < size && frames.size() <= kMostFrames) {
        const uint8_t op = data[at++];
        Event e{uint8_t(op >> 4), uint8_t(op & 15), 0, 0};
        switch (e.kind) {
            case kFrameEnd:
                for (int idle = 0; idle <= e.low && frames.size() <= kMostFrames; ++idle) frames.emplace_back();
                continue;
            case kKeyDown:
            case kKeyUp:
            case kKeyTap:
            case kPadButton:
            case kStickButton: e.a = next(); break;
            case kCharacter: e.a = e.low << 8 | next(); break;
            case kMouseDown:
            case kMouseUp:
                e.a = next();
                e.b = next();
                break;
            case kMouseMove:
                e.a = int8_t(next()) * 2;
                e.b = int8_t(next()) * 2;
                break;
            case kPadAxis:
            case kStickAxis:
                e.a = next();
                e.a = int16_t(e.a | next() << 8);
                break;
            default: break;
        }
        frames.back().push_back(e);
    }
    if (frames.size() > kMostFrames) frames.resize(kMostFrames);
    return frames;
}

// The host's pads: a game controller and a raw joystick with a hat.
struct HostPads {
    int64_t controller = -1, stick = -1;
    bool controllerAttached = false;
};

HostPads& Pads() {
    static HostPads pads;
    return pads;
}

// Both pads attached anew, the controller first, every value at rest, so that each run starts
// alike: a controller pulled out and put back comes after the joystick in the host's list, and the
// legacy joystick functions, which read the n-th device of that list, would read the other pad in
// the next run.
void RestPads() {
    HostPads& pads = Pads();
    if (pads.controllerAttached) HostPads_DetachVirtual(pads.controller);
    if (pads.stick >= 0) HostPads_DetachVirtual(pads.stick);
    pads.controller = HostPads_AttachVirtual(true, 0, 0, 0);
    pads.controllerAttached = pads.controller >= 0;
    pads.stick = HostPads_AttachVirtual(false, kStickAxes, kStickButtons, kStickHats);
    HostPads_Update();
}

// The host's side of one event: pads change on the host; the rest arrives as window messages when
// the run reads the window (recording), and is not read while it plays back.
void Apply(const Event& e, bool messages) {
    HostPads& pads = Pads();
    switch (e.kind) {
        case kKeyDown:
            if (messages) IO_OnKeyDown(e.a, e.low & 1);
            break;
        case kKeyUp:
            if (messages) IO_OnKeyUp(e.a);
            break;
        case kKeyTap:
            if (messages) {
                IO_OnKeyDown(e.a, false);
                IO_OnKeyUp(e.a);
            }
            break;
        case kCharacter:
            if (messages) IO_OnChar(e.a);
            break;
        case kMouseDown:
            if (messages) IO_OnMouseDown(e.low % 4, e.a, e.b);
            break;
        case kMouseUp:
            if (messages) IO_OnMouseUp(e.low % 4, e.a, e.b);
            break;
        case kMouseMove:
            if (messages) IO_OnMouseMove(e.a, e.b);
            break;
        case kWheel:
            if (messages && (e.low & 1)) IO_OnWheelDown();
            if (messages && !(e.low & 1)) IO_OnWheelUp();
            break;
        case kPadButton: HostPads_SetVirtualButton(pads.controller, e.low % kPadButtons, e.a & 1); break;
        case kPadAxis: HostPads_SetVirtualAxis(pads.controller, e.low % kPadAxes, int16_t(e.a)); break;
        case kStickButton: HostPads_SetVirtualButton(pads.stick, e.low % kStickButtons, e.a & 1); break;
        case kStickAxis: HostPads_SetVirtualAxis(pads.stick, e.low % kStickAxes, int16_t(e.a)); break;
        case kStickHat: HostPads_SetVirtualHat(pads.stick, 0, e.low); break;
        case kPadPlug:
            // What the window's device-change message does when a pad comes or goes.
            if (pads.controllerAttached) {
                HostPads_DetachVirtual(pads.controller);
                pads.controllerAttached = false;
            } else {
                pads.controller = HostPads_AttachVirtual(true, 0, 0, 0);
                pads.controllerAttached = pads.controller >= 0;
            }
            if (g_WindowDeviceChangeHook) g_WindowDeviceChangeHook();
            break;
        default: break;
    }
}

// The game's state that the input steers, to compare a recorded run with its playback: what the
// recording holds, and what the pads drive (a recording holds no pads; both runs read the same
// host pads, which start alike in each run).
std::vector<double> Outcome() {
    std::vector<double> values;
    for (const char* name :
         {"wheel", "typed", "luck", "shots", "keys", "px", "py", "sticks", "pads", "systems", "hat", "controls"}) {
        const int32_t slot = Variable_FindGlobalName(name);
        ScriptValue value{};
        if (slot >= 0 && Variable_GlobalGet(100000 + slot, ARRAY_INDEX_NONE, &value))
            values.push_back(VLGetReal(&value, 0));
        else
            values.push_back(-1);
    }
    return values;
}

// Loads the game with the pads taken in, ready to enter its room.
bool LoadGame(uint32_t seed) {
    const std::vector<uint8_t>& game = Game();
    if (!FuzzWorld_LoadGame(game.data(), game.size())) return false;
    g_Window.focus = true;
    g_GamepadServices.gamepadOption = true;
    RestPads();
    Gamepad_Init(true);
    Random_SetSeed(int32_t(seed));
    return true;
}

std::vector<double> Play(const std::vector<std::vector<Event>>& frames, uint32_t seed, bool recording,
                         size_t extraFrames) {
    std::vector<double> outcome;
    if (LoadGame(seed)) {
        IO_SetRecordFileName(RecordFile().c_str());
        (recording ? g_Input.recording : g_Input.playback) = true;
        IO_RecordOpen();
        FuzzWorld_StartGame();
        for (size_t frame = 0; frame < frames.size() + extraFrames; ++frame) {
            if (frame < frames.size())
                for (const Event& e : frames[frame]) Apply(e, recording);
            // Playback reads no pads itself: they are read as the frame reads them when it records.
            if (!recording) Gamepad_Poll();
            Run_FrameBody();
            if (frame + 1 == frames.size()) outcome = Outcome();
        }
        IO_RecordClose();
        g_Input.recording = g_Input.playback = false;
    }
    FuzzWorld_FreeGame();
    return outcome;
}

void PlayEvents(const uint8_t* body, size_t size, uint32_t seed, size_t extraFrames) {
    const std::vector<std::vector<Event>> frames = DecodeEvents(body, size);
    const std::vector<double> recorded = Play(frames, seed, true, 0);
    const std::vector<double> played = Play(frames, seed, false, extraFrames);
    if (recorded != played) {
        std::fprintf(stderr, "the playback of a recording ended otherwise than the recorded run:\n");
        for (size_t i = 0; i < recorded.size() && i < played.size(); ++i)
            std::fprintf(stderr, "  %zu: recorded %g, played %g\n", i, recorded[i], played[i]);
        std::abort();
    }
}

void PlayRecords(const uint8_t* body, size_t size, uint32_t seed, size_t extraFrames) {
    size_t records = size / kIORecordSize;
    if (records > kMostFrames) records = kMostFrames;
    FILE* file = std::fopen(RecordFile().c_str(), "wb");
    if (!file) return;
    std::fwrite(body, 1, records * kIORecordSize, file);
    std::fclose(file);
    // A recording the runner refuses starts no playback; the game still runs its frames.
    Play(std::vector<std::vector<Event>>(records), seed, false, extraFrames);
}

std::vector<uint8_t> Header(uint32_t seed, uint8_t extraFrames, uint8_t form) {
    std::vector<uint8_t> bytes(kHeaderSize);
    for (int i = 0; i < 4; ++i) bytes[i] = uint8_t(seed >> (8 * i));
    bytes[4] = extraFrames;
    bytes[5] = form;
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < kHeaderSize) return 0;
    const uint32_t seed = ReadLE32(data);
    const size_t extraFrames = data[4] % (kMostExtraFrames + 1);
    if (data[5] & kFormRecords)
        PlayRecords(data + kHeaderSize, size - kHeaderSize, seed, extraFrames);
    else
        PlayEvents(data + kHeaderSize, size - kHeaderSize, seed, extraFrames);
    return 0;
}

// Seeds of both forms; frames of both games' routes are kept in tests/fuzz/seeds/playback/.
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
    std::vector<uint8_t> records = Header(1, 0, kFormRecords);
    for (const InputState& frame : {none, typed}) {
        records.resize(records.size() + kIORecordSize);
        IO_RecordEncode(frame, records.data() + records.size() - kIORecordSize);
    }
    // Keys held and tapped, a typed word, a click on the player, the wheel, the pad's face button
    // and stick, the joystick's button and hat, and the controller pulled out and back.
    std::vector<uint8_t> events = Header(2, 3, 0);
    const std::vector<uint8_t> body = {0x10, 37,   0x00, 0x00, 0x20, 37,   0x30, 32,   0x00, 0x40, 'h',  0x40, 'i',
                                       0x40, 8,    0x00, 0x51, 32,   40,   0x00, 0x61, 32,   40,   0x72, 5,    0xF0,
                                       0x80, 0x81, 0x00, 0x90, 1,    0xA0, 0x00, 0x40, 0x00, 0x90, 0,    0x00, 0xB1,
                                       1,    0xC0, 0x00, 0x80, 0xD2, 0x00, 0xB1, 0,    0xD0, 0xE0, 0x00, 0xE0, 0x02};
    events.insert(events.end(), body.begin(), body.end());
    // The controls: keys mapped, unmapped, pressed and cleared by scripts, io_clear, a right click
    // that clears the left button, and the pad's second face button that sets its dead zone.
    std::vector<uint8_t> controls = Header(3, 2, 0);
    const std::vector<uint8_t> steps = {0x30, 65, 0x00, 0x10, 66, 0x00, 0x20, 66,   0x00, 0x30, 67, 0x00,
                                        0x10, 68, 0x01, 0x20, 68, 0x30, 85,   0x00, 0x52, 30,   38, 0x00,
                                        0x62, 30, 38,   0x91, 1,  0x00, 0x91, 0,    0x00, 0x30, 27, 0x00};
    controls.insert(controls.end(), steps.begin(), steps.end());
    return {{"two-frames.rec", records}, {"events.in", events}, {"controls.in", controls}};
}
