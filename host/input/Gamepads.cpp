/*
 * Keeps SDL joystick and controller handles in one map keyed by SDL's instance id, and turns their
 * state into pad readings. Listing the attached devices refreshes the map, opening newcomers and
 * dropping devices that left. Reading and rumble only look an id up, so a device must have been
 * opened by an earlier call. HostPads_Read returns the values of SDL's last update, so something
 * must pump SDL or call HostPads_Update between reads. The map has no lock, so calls must not
 * overlap between threads.
 */
#include "host/input/Gamepads.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <map>

namespace {

// A stored entry has a joystick handle, while controller stays null for a device that is read raw.
// SDL counts opens, so each handle needs its own close.
struct OpenDevice {
    SDL_Joystick* joystick = nullptr;
    SDL_GameController* controller = nullptr;
};

bool g_started = false;
std::map<SDL_JoystickID, OpenDevice> g_open;

// Resetting the struct to nulls makes a second Close on the same entry do nothing.
void Close(OpenDevice& device) {
    if (device.controller) SDL_GameControllerClose(device.controller);
    if (device.joystick) SDL_JoystickClose(device.joystick);
    device = {};
}

// The pointer leads into the map. Inserting other devices leaves it valid; erasing this one does
// not.
OpenDevice* Find(int64_t id) {
    auto found = g_open.find(static_cast<SDL_JoystickID>(id));
    return found == g_open.end() ? nullptr : &found->second;
}

// SDL's device indices shift as devices come and go, so the index is searched afresh from the id
// and should not be kept.
int DeviceIndexOf(int64_t id) {
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
        if (SDL_JoystickGetDeviceInstanceID(i) == id) return i;
    }
    return -1;
}

// Opens the device at the index unless it is open already.
OpenDevice* OpenAt(int index) {
    const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(index);
    // A negative id means the index names no device any more.
    if (id < 0) return nullptr;
    if (OpenDevice* open = Find(id)) return open;
    OpenDevice device;
    // A failed controller open is tolerated: the device is then kept as a raw joystick.
    if (SDL_IsGameController(index)) device.controller = SDL_GameControllerOpen(index);
    device.joystick = SDL_JoystickOpen(index);
    // Later code uses the joystick handle without a null check, so an entry without one is not
    // stored.
    if (!device.joystick) {
        Close(device);
        return nullptr;
    }
    return &(g_open[id] = device);
}

// Maps -32768 to -1, 16384 to 0.5 and 32767 to just under 1.
float Unit(Sint16 value) { return std::clamp(static_cast<float>(value) / 32768.0f, -1.0f, 1.0f); }

}  // namespace

// After a failure g_started stays false, so the next call tries again.
bool HostPads_Init() {
    if (g_started) return true;
    // Lets joystick input arrive while the window has no focus; set before the subsystem starts.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    g_started = SDL_InitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER) == 0;
    return g_started;
}

bool HostPads_Available() { return g_started; }

// Handles are closed while the subsystems still run, and the quit matches the one successful init.
void HostPads_Shutdown() {
    for (auto& [id, device] : g_open) Close(device);
    g_open.clear();
    if (g_started) SDL_QuitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER);
    g_started = false;
}

std::vector<HostPadInfo> HostPads_Attached() {
    std::vector<HostPadInfo> devices;
    if (!g_started) return devices;
    // Refreshes SDL's view of what is attached before the stale entries are looked for.
    SDL_JoystickUpdate();
    for (auto it = g_open.begin(); it != g_open.end();) {
        if (!SDL_JoystickGetAttached(it->second.joystick)) {
            Close(it->second);
            // erase returns the next entry, which keeps the loop valid while it removes.
            it = g_open.erase(it);
        } else {
            ++it;
        }
    }
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
        OpenDevice* device = OpenAt(i);
        if (!device) continue;
        HostPadInfo info;
        info.id = SDL_JoystickInstanceID(device->joystick);
        info.controller = device->controller != nullptr;
        const char* name =
            device->controller ? SDL_GameControllerName(device->controller) : SDL_JoystickName(device->joystick);
        info.name = name ? name : "";
        // 32 hexadecimal digits and the terminating NUL.
        char guid[33] = {};
        SDL_JoystickGetGUIDString(SDL_JoystickGetGUID(device->joystick), guid, sizeof guid);
        info.guid = guid;
        info.buttons = SDL_JoystickNumButtons(device->joystick);
        info.axes = SDL_JoystickNumAxes(device->joystick);
        info.hats = SDL_JoystickNumHats(device->joystick);
        devices.push_back(info);
    }
    return devices;
}

// False leaves out untouched. That includes a device that is attached but was not opened yet.
bool HostPads_Read(int64_t id, HostPadReading& out) {
    OpenDevice* device = Find(id);
    if (!device || !SDL_JoystickGetAttached(device->joystick)) return false;
    if (SDL_GameController* pad = device->controller) {
        // The position in this table is the pad slot. Slots 10 and 11 are invalid because SDL
        // reports triggers as axes; they are filled after the loop.
        static constexpr SDL_GameControllerButton kLayout[kHostPadButtons] = {
            SDL_CONTROLLER_BUTTON_DPAD_UP,
            SDL_CONTROLLER_BUTTON_DPAD_DOWN,
            SDL_CONTROLLER_BUTTON_DPAD_LEFT,
            SDL_CONTROLLER_BUTTON_DPAD_RIGHT,
            SDL_CONTROLLER_BUTTON_START,
            SDL_CONTROLLER_BUTTON_BACK,
            SDL_CONTROLLER_BUTTON_LEFTSTICK,
            SDL_CONTROLLER_BUTTON_RIGHTSTICK,
            SDL_CONTROLLER_BUTTON_LEFTSHOULDER,
            SDL_CONTROLLER_BUTTON_RIGHTSHOULDER,
            SDL_CONTROLLER_BUTTON_INVALID,
            SDL_CONTROLLER_BUTTON_INVALID,
            SDL_CONTROLLER_BUTTON_A,
            SDL_CONTROLLER_BUTTON_B,
            SDL_CONTROLLER_BUTTON_X,
            SDL_CONTROLLER_BUTTON_Y,
        };
        out.buttons.assign(kHostPadButtons, 0.0f);
        for (int i = 0; i < kHostPadButtons; ++i) {
            if (kLayout[i] != SDL_CONTROLLER_BUTTON_INVALID)
                out.buttons[i] = SDL_GameControllerGetButton(pad, kLayout[i]) ? 1.0f : 0.0f;
        }
        out.buttons[10] = Unit(SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERLEFT));
        out.buttons[11] = Unit(SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERRIGHT));
        // Stick y grows downwards here and upwards in the pad layout.
        out.axes = {Unit(SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTX)),
                    -Unit(SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTY)),
                    Unit(SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_RIGHTX)),
                    -Unit(SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_RIGHTY))};
        // The d-pad is already in buttons 0..3; clearing removes hats left from an earlier raw
        // reading.
        out.hats.clear();
        return true;
    }
    SDL_Joystick* stick = device->joystick;
    // SDL returns a negative count on error, which would become a huge size without the max.
    out.buttons.resize(static_cast<size_t>(std::max(0, SDL_JoystickNumButtons(stick))));
    for (size_t i = 0; i < out.buttons.size(); ++i) out.buttons[i] = SDL_JoystickGetButton(stick, int(i)) ? 1.0f : 0.0f;
    out.axes.resize(static_cast<size_t>(std::max(0, SDL_JoystickNumAxes(stick))));
    for (size_t i = 0; i < out.axes.size(); ++i) out.axes[i] = Unit(SDL_JoystickGetAxis(stick, int(i)));
    out.hats.resize(static_cast<size_t>(std::max(0, SDL_JoystickNumHats(stick))));
    // Keeps the four direction bits, so up and right together read 3.
    for (size_t i = 0; i < out.hats.size(); ++i) out.hats[i] = SDL_JoystickGetHat(stick, int(i)) & 15;
    return true;
}

void HostPads_Rumble(int64_t id, float left, float right) {
    OpenDevice* device = Find(id);
    if (!device || !device->controller) return;
    // Clamping comes first, so the product fits 16 bits: 0.5 gives 32767 and 2.0 gives 65535.
    auto motor = [](float v) { return static_cast<Uint16>(std::clamp(v, 0.0f, 1.0f) * 65535.0f); };
    // The effect ends after 100 ms, so lasting vibration needs repeated calls.
    SDL_GameControllerRumble(device->controller, motor(left), motor(right), 100);
}

// Add mappings before the device is opened: OpenAt returns a stored entry as it is, so a joystick
// opened raw stays raw while attached.
int HostPads_AddPlatformMappings(const std::string& text) {
    if (!g_started || text.empty()) return 0;
    SDL_RWops* stream = SDL_RWFromConstMem(text.data(), static_cast<int>(text.size()));
    // The 1 makes SDL close the stream; an error result of -1 is reported as 0.
    const int added = stream ? SDL_GameControllerAddMappingsFromRW(stream, 1) : 0;
    return std::max(0, added);
}

// The index is SDL's current position, not the stable id, so it may name another device after a
// change.
bool HostJoystick_Read(int index, HostJoystickState& out) {
    if (!g_started) return false;
    SDL_JoystickUpdate();
    if (index < 0 || index >= SDL_NumJoysticks()) return false;
    OpenDevice* device = OpenAt(index);
    if (!device) return false;
    SDL_Joystick* stick = device->joystick;
    const char* name = SDL_JoystickName(stick);
    // Starting from the defaults leaves missing axes at the centre value 32768 and the hat at -1.
    out = HostJoystickState{};
    out.name = name ? name : "";
    out.axes = SDL_JoystickNumAxes(stick);
    out.buttons = SDL_JoystickNumButtons(stick);
    out.hats = SDL_JoystickNumHats(stick);
    // Shifts the signed range: -32768 becomes 0, rest becomes 32768 and 32767 becomes 65535.
    for (int a = 0; a < 6 && a < out.axes; ++a)
        out.position[a] = static_cast<uint32_t>(SDL_JoystickGetAxis(stick, a) + 32768);
    for (int b = 0; b < 32 && b < out.buttons; ++b) {
        if (SDL_JoystickGetButton(stick, b)) out.buttonMask |= 1u << b;
    }
    if (out.hats > 0) {
        // Only the first hat counts. Each step is 45 degrees, so right and down is 135 degrees, or
        // 13500.
        switch (SDL_JoystickGetHat(stick, 0)) {
            case SDL_HAT_UP: out.pov = 0; break;
            case SDL_HAT_RIGHTUP: out.pov = 4500; break;
            case SDL_HAT_RIGHT: out.pov = 9000; break;
            case SDL_HAT_RIGHTDOWN: out.pov = 13500; break;
            case SDL_HAT_DOWN: out.pov = 18000; break;
            case SDL_HAT_LEFTDOWN: out.pov = 22500; break;
            case SDL_HAT_LEFT: out.pov = 27000; break;
            case SDL_HAT_LEFTUP: out.pov = 31500; break;
            default: out.pov = -1; break;
        }
    }
    return true;
}

// For a controller the caller's counts are ignored. The device is attached but not opened here.
int64_t HostPads_AttachVirtual(bool controller, int axes, int buttons, int hats) {
    if (!HostPads_Init()) return -1;
    const int index = controller ? SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 6, 15, 0)
                                 : SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_UNKNOWN, axes, buttons, hats);
    if (index < 0) return -1;
    return SDL_JoystickGetDeviceInstanceID(index);
}

// An open handle stays in the map until the next HostPads_Attached finds the device gone.
bool HostPads_DetachVirtual(int64_t id) {
    const int index = DeviceIndexOf(id);
    return index >= 0 && SDL_JoystickDetachVirtual(index) == 0;
}

namespace {
// Opens the device on first use, since SDL sets virtual values through an open handle. The handle
// is shared with the readers.
SDL_Joystick* VirtualStick(int64_t id) {
    if (OpenDevice* device = Find(id)) return device->joystick;
    const int index = DeviceIndexOf(id);
    OpenDevice* device = index >= 0 ? OpenAt(index) : nullptr;
    return device ? device->joystick : nullptr;
}
}  // namespace

// An unknown id is ignored. The new value shows in readings only after an SDL update.
void HostPads_SetVirtualButton(int64_t id, int button, bool down) {
    if (SDL_Joystick* stick = VirtualStick(id)) SDL_JoystickSetVirtualButton(stick, button, down ? 1 : 0);
}

void HostPads_SetVirtualAxis(int64_t id, int axis, int16_t value) {
    if (SDL_Joystick* stick = VirtualStick(id)) SDL_JoystickSetVirtualAxis(stick, axis, value);
}

void HostPads_SetVirtualHat(int64_t id, int hat, int bits) {
    if (SDL_Joystick* stick = VirtualStick(id)) SDL_JoystickSetVirtualHat(stick, hat, static_cast<Uint8>(bits));
}

void HostPads_Update() {
    if (g_started) SDL_JoystickUpdate();
}
