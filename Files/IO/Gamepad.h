#pragma once
// Gamepad slots. Slots 0..3 hold game controllers in the standard pad layout (16 buttons, 4 axes);
// slots 4..11 show a pool of eight records for other joysticks, read raw or through a hardware
// mapping (GamepadMapping.h). Slots 4..11 are absent with -nodirectinput. Pads are read once a
// frame; devices arriving and leaving are found on the window's device-change message, and each
// change of a pad's connection posts the asynchronous system event {"event_type": "gamepad
// discovered" or "gamepad lost", "pad_index": slot}.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Files/IO/GamepadMapping.h"

constexpr int kControllerSlots = 4;
constexpr int kJoystickSlots = 8;
constexpr int kMaxGamepadSlots = kControllerSlots + kJoystickSlots;

// Gamepad constants of scripts.
constexpr int32_t kGpFace1 = 32769;
constexpr int32_t kGpAxisLH = 32785;

// Bits of an index that reads one direction of an axis as a button, or negates an axis.
constexpr int32_t kPadAxisAsButton = 0x1000;
constexpr int32_t kPadAxisNegative = 0x2000;
constexpr int32_t kPadAxisIgnored = 0x4000;
constexpr int32_t kPadAxisNegate = 0x8000;

class GamepadDevice {
public:
    GamepadDevice(int buttons, int axes);

    int ButtonCount() const { return connected ? static_cast<int>(buttons.size()) : 0; }
    int AxisCount() const { return connected ? static_cast<int>(axes.size()) : 0; }
    int HatCount() const { return connected ? static_cast<int>(hats.size()) : 0; }
    bool ButtonDown(int32_t index) const;
    bool ButtonPressed(int32_t index) const;
    bool ButtonReleased(int32_t index) const;
    float ButtonValue(int32_t index) const;
    float AxisValue(int32_t index) const;
    int32_t HatValue(int32_t index) const;

    void SetVibration(float left, float right);
    // Posts the connection event when the flag changes; a lost pad's values all become 0.
    void SetConnected(bool on);
    // The GUID text, and the database's mapping for it when there is one.
    void SetGuid(const std::string& text);
    const std::string& GetGuid() const { return guid; }
    // Parses the line into the pad's own mapping (replacing a previous own one).
    void SetMappingString(const std::string& line);
    void ClearMapping();
    std::string GetMappingString() const;
    const GamepadMapping* Mapping() const { return mapping; }
    // Stores one poll's values (the current ones become the previous ones) in new counts.
    void Store(const std::vector<float>& newButtons, const std::vector<float>& newAxes,
               const std::vector<int32_t>* newHats);

    int slot = -1;
    bool connected = false;
    float threshold = 0.5f;
    float deadZone = 0.0f;
    float vibrationLeft = 0.0f, vibrationRight = 0.0f;
    std::string description;
    int64_t device = -1;  // the host device shown in this record, -1 none

private:
    // The value of index as a button: a button, or one direction of an axis.
    float Value(int32_t index, bool previous) const;

    std::vector<float> buttons, previousButtons;
    std::vector<float> axes, previousAxes;
    std::vector<int32_t> hats, previousHats;
    const GamepadMapping* mapping = nullptr;
    std::unique_ptr<GamepadMapping> ownMapping;
    std::string guid;
};

// Creates the slots (4, or 12 without -nodirectinput) and takes in the attached devices.
void Gamepad_Init(bool joysticks);
int Gamepad_SlotCount();
// The pad of a slot, null outside 0..count - 1.
GamepadDevice* Gamepad_Slot(int32_t slot);
// True when the game-controller layer runs.
bool Gamepad_IsSupported();
// Once a frame: reads every pad. Controllers are read only while the game window is active and the
// game's gamepad option is on; they keep their last values otherwise.
void Gamepad_Poll();
// The device-change message: pads for devices that arrived, lost pads for devices that left.
void Gamepad_Rescan();
// Posts gamepad discovered for every connected pad (a restarted game hears them again).
void Gamepad_AnnounceConnected();
void Gamepad_Shutdown();
// A script's gamepad constant as an index of the slot.
int32_t Gamepad_TranslateButton(int32_t slot, int32_t code);
int32_t Gamepad_TranslateAxis(int32_t slot, int32_t code);

// Start-up installs what the pads need from the rest of the runner.
struct GamepadServices {
    bool (*windowActive)() = nullptr;  // null: always active
    bool gamepadOption = true;         // the game header's gamepad option bit
};
extern GamepadServices g_GamepadServices;

// Registers nothing; the built-ins' group runs it after registering them: the mapping database
// and the game-controller layer.
void Gamepad_RegistrationStep();
// Start-up: the frame's pad poll and the window's device-change message.
void Gamepad_InstallHooks();
void Gamepad_Reset();
