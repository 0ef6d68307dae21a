/*
 * Keeps the gamepad slots and answers queries on their buttons, axes and hats. A rescan ties
 * attached host devices to free records and releases those of devices that left; the poll then
 * moves each reading into its record, keeping the previous values so that presses and releases can
 * be told apart. Controllers occupy the low slots and joysticks the pool above them, whose free
 * records are tracked separately. Gamepad_Init must create the slots before a rescan or poll has
 * an effect, and the mapping database must be loaded before joysticks are taken in for their GUIDs
 * to find a mapping.
 */
#include "Files/IO/Gamepad.h"

#include <algorithm>
#include <cmath>

#include "Files/Base/Console.h"
#include "Files/DataStructures/DsMap.h"
#include "Files/IO/AsyncEvents.h"
#include "host/input/Gamepads.h"

GamepadServices g_GamepadServices;

namespace {

// A record's position equals its slot number. The records are held by pointer, so what
// Gamepad_Slot returns stays valid until Gamepad_Shutdown.
std::vector<std::unique_ptr<GamepadDevice>> g_slots;
// Pool records freed by lost joysticks are handed out first (the last one freed first).
std::vector<int> g_freePool;

bool WindowActive() { return !g_GamepadServices.windowActive || g_GamepadServices.windowActive(); }

bool ControllersRead() { return g_GamepadServices.gamepadOption && HostPads_Available(); }

// Detaches the device and makes the record available again. Pool entries count from the first
// joystick slot, so slot 6 goes back as 2; controller slots are found by scanning for device -1
// and need no entry.
void FreeRecord(GamepadDevice& pad) {
    pad.SetConnected(false);
    pad.description.clear();
    pad.device = -1;
    if (pad.slot >= kControllerSlots) g_freePool.push_back(pad.slot - kControllerSlots);
}

// Gives a new device a record, or ignores it when none is free. The connection is set last, so the
// record already has its device and description when the event is posted.
void TakeIn(const HostPadInfo& info) {
    if (info.controller) {
        if (!ControllersRead()) return;
        for (int s = 0; s < kControllerSlots && s < Gamepad_SlotCount(); ++s) {
            GamepadDevice& pad = *g_slots[s];
            if (pad.device >= 0) continue;
            pad.device = info.id;
            pad.description = info.name;
            pad.SetConnected(true);
            return;
        }
        return;
    }
    // Without joysticks only the controller slots exist, so there is no pool to draw from.
    if (Gamepad_SlotCount() <= kControllerSlots || g_freePool.empty()) return;
    GamepadDevice& pad = *g_slots[kControllerSlots + g_freePool.back()];
    g_freePool.pop_back();
    pad.device = info.id;
    pad.SetGuid(info.guid);
    // The mapping's name wins over the host's, which is why SetGuid has to run first.
    pad.description = pad.Mapping() ? pad.Mapping()->name : info.name;
    pad.SetConnected(true);
}

}  // namespace

GamepadDevice::GamepadDevice(int buttonCount, int axisCount)
    : buttons(buttonCount), previousButtons(buttonCount), axes(axisCount), previousAxes(axisCount) {}

// Index 0x1001 reads axis 1 in its positive direction, 0x3001 in its negative one. With a dead
// zone of 0.2 and the axis at -0.7, 0x3001 gives 0.7 and 0x1001 gives 0. Values past the dead zone
// are not rescaled here, unlike in AxisValue.
float GamepadDevice::Value(int32_t index, bool previous) const {
    if (index < 0) return 0.0f;
    if (index & kPadAxisAsButton) {
        const int32_t a = index & ~(kPadAxisAsButton | kPadAxisIgnored | kPadAxisNegative);
        const std::vector<float>& from = previous ? previousAxes : axes;
        if (a >= static_cast<int32_t>(from.size())) return 0.0f;
        const float v = from[a];
        if (index & kPadAxisNegative) return v < -deadZone ? std::fabs(v) : 0.0f;
        return v > deadZone ? v : 0.0f;
    }
    const std::vector<float>& from = previous ? previousButtons : buttons;
    return index < static_cast<int32_t>(from.size()) ? from[index] : 0.0f;
}

namespace {
// The callers pass ButtonCount and AxisCount, which are 0 for a disconnected pad, so every index
// is invalid there and the queries give false or 0.
bool ButtonIndexValid(int32_t index, int buttonCount, int axisCount) {
    if (index < 0) return false;
    if (index & kPadAxisAsButton) {
        return (index & ~(kPadAxisAsButton | kPadAxisIgnored | kPadAxisNegative)) < axisCount;
    }
    return index < buttonCount;
}
}  // namespace

bool GamepadDevice::ButtonDown(int32_t index) const {
    return ButtonIndexValid(index, ButtonCount(), AxisCount()) && Value(index, false) >= threshold;
}

bool GamepadDevice::ButtonPressed(int32_t index) const {
    return ButtonIndexValid(index, ButtonCount(), AxisCount()) && Value(index, false) >= threshold &&
           Value(index, true) < threshold;
}

bool GamepadDevice::ButtonReleased(int32_t index) const {
    return ButtonIndexValid(index, ButtonCount(), AxisCount()) && Value(index, false) < threshold &&
           Value(index, true) >= threshold;
}

float GamepadDevice::ButtonValue(int32_t index) const {
    return ButtonIndexValid(index, ButtonCount(), AxisCount()) ? Value(index, false) : 0.0f;
}

float GamepadDevice::AxisValue(int32_t index) const {
    if (index < 0) return 0.0f;
    // In this method the bit works the other way round: it reads a button's value as if it were an
    // axis.
    if (index & kPadAxisAsButton) {
        const int32_t b = index & ~kPadAxisAsButton;
        return b < static_cast<int32_t>(buttons.size()) ? buttons[b] : 0.0f;
    }
    const bool negate = (index & kPadAxisNegate) != 0;
    const int32_t a = index & ~kPadAxisNegate;
    if (a >= static_cast<int32_t>(axes.size())) return 0.0f;
    float v = axes[a];
    const float d = deadZone;
    // Rescales what lies beyond the dead zone so the output starts at 0 instead of jumping. With d
    // = 0.2, -0.6 becomes (0.6 - 0.2) / 0.8 = 0.5, then -0.5 with the sign. A zone of 1 or more is
    // handled apart, as the division would be by zero at 1.
    if (d > 0.0f) {
        const float sign = v < 0.0f ? -1.0f : 1.0f;
        if (std::fabs(v) < d)
            v = 0.0f;
        else if (d >= 1.0f)
            v = sign;
        else
            v = (std::fabs(v) - d) / (1.0f - d) * sign;
    }
    return negate ? -v : v;
}

int32_t GamepadDevice::HatValue(int32_t index) const {
    return index >= 0 && index < static_cast<int32_t>(hats.size()) ? hats[index] : 0;
}

// Only stores the strengths; Gamepad_Poll sends them on, and only for controllers.
void GamepadDevice::SetVibration(float left, float right) {
    vibrationLeft = std::clamp(left, 0.0f, 1.0f);
    vibrationRight = std::clamp(right, 0.0f, 1.0f);
}

void GamepadDevice::SetConnected(bool on) {
    // Lets the poll call this every frame without posting the event again.
    if (on == connected) return;
    connected = on;
    const DsMapPair pairs[] = {
        {"event_type", 0, on ? "gamepad discovered" : "gamepad lost"},
        {"pad_index", static_cast<double>(slot), nullptr},
    };
    Async_PostEvent(DsMap_CreateWithPairs(2, pairs), kAsyncSystem);
    // Clearing the previous values too means a returning pad is compared against zeros, not
    // against what was held before it was lost.
    if (!on) {
        std::fill(buttons.begin(), buttons.end(), 0.0f);
        std::fill(previousButtons.begin(), previousButtons.end(), 0.0f);
        std::fill(axes.begin(), axes.end(), 0.0f);
        std::fill(previousAxes.begin(), previousAxes.end(), 0.0f);
        std::fill(hats.begin(), hats.end(), 0);
        std::fill(previousHats.begin(), previousHats.end(), 0);
    }
}

void GamepadDevice::SetGuid(const std::string& text) {
    guid = text;
    // A mapping set through SetMappingString takes precedence. The pointer found here belongs to
    // the database, which must outlive its use.
    if (!ownMapping) mapping = GamepadMapping_FindByGuid(text);
}

void GamepadDevice::SetMappingString(const std::string& line) {
    std::unique_ptr<GamepadMapping> parsed = GamepadMapping_Parse(line);
    // A line that cannot be parsed leaves the current mapping in force.
    if (!parsed) return;
    ownMapping = std::move(parsed);
    mapping = ownMapping.get();
}

// Drops a database mapping as well; the pad is read raw until SetGuid or SetMappingString supplies
// another.
void GamepadDevice::ClearMapping() {
    ownMapping.reset();
    mapping = nullptr;
}

std::string GamepadDevice::GetMappingString() const { return mapping ? mapping->ToString() : "no mapping"; }

void GamepadDevice::Store(const std::vector<float>& newButtons, const std::vector<float>& newAxes,
                          const std::vector<int32_t>* newHats) {
    // The previous values are resized to the new count, so both sets share the same valid indexes
    // and an input that has just appeared counts as 0 before.
    previousButtons = buttons;
    previousButtons.resize(newButtons.size());
    buttons = newButtons;
    previousAxes = axes;
    previousAxes.resize(newAxes.size());
    axes = newAxes;
    if (newHats) {
        previousHats = hats;
        previousHats.resize(newHats->size());
        hats = *newHats;
    }
}

void Gamepad_Init(bool joysticks) {
    Gamepad_Shutdown();
    const int count = kControllerSlots + (joysticks ? kJoystickSlots : 0);
    DebugConsole->Output("Attempting to set gamepadcount to %d\n", count);
    for (int s = 0; s < count; ++s) {
        // Joystick records start empty because their counts come from the first reading stored.
        g_slots.push_back(s < kControllerSlots ? std::make_unique<GamepadDevice>(kHostPadButtons, kHostPadAxes)
                                               : std::make_unique<GamepadDevice>(0, 0));
        g_slots.back()->slot = s;
    }
    if (joysticks) {
        // Pushed in descending order so that the back of the list is 0 and the first joystick
        // lands in slot 4. This has to precede the rescan, which takes records from the list.
        for (int k = kJoystickSlots - 1; k >= 0; --k) g_freePool.push_back(k);
    }
    Gamepad_Rescan();
}

int Gamepad_SlotCount() { return static_cast<int>(g_slots.size()); }

GamepadDevice* Gamepad_Slot(int32_t slot) {
    return slot >= 0 && slot < Gamepad_SlotCount() ? g_slots[slot].get() : nullptr;
}

bool Gamepad_IsSupported() { return HostPads_Available(); }

void Gamepad_Poll() {
    HostPads_Update();
    HostPadReading reading;
    for (auto& owned : g_slots) {
        GamepadDevice& pad = *owned;
        if (pad.device < 0) continue;
        const bool controller = pad.slot < kControllerSlots;
        // A skipped controller is neither read nor sent its vibration.
        if (controller && (!ControllersRead() || !WindowActive())) continue;
        // A failed read counts as a loss. The record is freed, so a later rescan can take the
        // device in afresh.
        if (!HostPads_Read(pad.device, reading)) {
            if (!controller) ReleaseConsole->Output("Lost device -> %s - %08x\n", pad.description.c_str(), 0x8007001Eu);
            FreeRecord(pad);
            continue;
        }
        if (controller) {
            pad.Store(reading.buttons, reading.axes, nullptr);
            HostPads_Rumble(pad.device, pad.vibrationLeft, pad.vibrationRight);
        } else if (const GamepadMapping* mapping = pad.Mapping()) {
            // Hats feed the mapped outputs, so they are not stored separately.
            std::vector<float> buttons, axes;
            GamepadMapping_Apply(*mapping, reading.buttons, reading.axes, reading.hats, buttons, axes);
            pad.Store(buttons, axes, nullptr);
        } else {
            pad.Store(reading.buttons, reading.axes, &reading.hats);
        }
        pad.SetConnected(true);
    }
}

void Gamepad_Rescan() {
    if (g_slots.empty() || !HostPads_Available()) return;
    const std::vector<HostPadInfo> attached = HostPads_Attached();
    auto isAttached = [&](int64_t id) {
        return std::any_of(attached.begin(), attached.end(), [id](const HostPadInfo& d) { return d.id == id; });
    };
    // Departed devices are released first, so their records can serve arrivals in the same pass.
    for (auto& pad : g_slots) {
        if (pad->device >= 0 && !isAttached(pad->device)) FreeRecord(*pad);
    }
    for (const HostPadInfo& info : attached) {
        const bool shown =
            std::any_of(g_slots.begin(), g_slots.end(), [&](const auto& pad) { return pad->device == info.id; });
        if (!shown) TakeIn(info);
    }
}

void Gamepad_AnnounceConnected() {
    for (auto& pad : g_slots) {
        if (!pad->connected) continue;
        // Cleared directly, since SetConnected(false) would post a loss and zero the values.
        pad->connected = false;
        pad->SetConnected(true);
    }
}

void Gamepad_Shutdown() {
    g_slots.clear();
    g_freePool.clear();
}

// Codes below 32768 are plain indexes already. 32769 becomes button 12 on a controller but 0 on a
// joystick slot. A code past the sixteen gives 0 on a controller and comes back unchanged on a
// joystick.
int32_t Gamepad_TranslateButton(int32_t slot, int32_t code) {
    if (code < 32768) return code;
    if (slot >= kControllerSlots) return code >= kGpFace1 && code < kGpFace1 + 16 ? code - kGpFace1 : code;
    // gp_face1 .. gp_padr in the standard pad layout.
    static constexpr int32_t kLayout[16] = {12, 13, 14, 15, 8, 9, 10, 11, 5, 4, 6, 7, 0, 1, 2, 3};
    return code >= kGpFace1 && code < kGpFace1 + 16 ? kLayout[code - kGpFace1] : 0;
}

int32_t Gamepad_TranslateAxis(int32_t slot, int32_t code) {
    if (code < 32768) return code;
    if (slot >= kControllerSlots) return code >= kGpAxisLH && code < kGpAxisLH + 4 ? code - kGpAxisLH : code;
    // Axes 1 and 3 carry the negate bit, which AxisValue strips and applies: code 32786 on a
    // controller reads axis 1, and 0.5 comes out as -0.5.
    static constexpr int32_t kLayout[4] = {0, kPadAxisNegate | 1, 2, kPadAxisNegate | 3};
    return code >= kGpAxisLH && code < kGpAxisLH + 4 ? kLayout[code - kGpAxisLH] : 0;
}

void Gamepad_RegistrationStep() {
    GamepadMapping_LoadStartUpDatabase();
    HostPads_Init();
}

void Gamepad_Reset() {
    // The pads may point at database mappings, so they go before the database is cleared.
    Gamepad_Shutdown();
    GamepadMapping_ClearDatabase();
    g_GamepadServices = GamepadServices{};
}
