#pragma once
// The maker's built-ins: the GUI layer and device input, the OS queries, URLs and the player launch,
// achievements, cloud and analytics over an empty platform layer, and the names this platform keeps
// only so that scripts written for others run unchanged. The maker's group registers them after
// "Velunor.." (Functions.cpp) in this order.

#include "Files/Code/Code_Function.h"

// display_get_gui_width … display_get_dpi_y: the GUI size, device positions through the GUI transform,
// raw device positions and the display's pixels per inch.
extern const BuiltinTable Velunor_DisplayBuiltins;
// Tilt and keypad: nothing on this platform moves them.
extern const BuiltinTable Velunor_DeviceBuiltins;
// os_get_info … vln_player_restarted.
extern const BuiltinTable Velunor_OsBuiltins;
// The achievement, cloud and analytics built-ins, then os_is_paused.
extern const BuiltinTable Velunor_AchievementBuiltins;
// The social, ads, rating, clickable and tile names with their own answers.
extern const BuiltinTable Velunor_UnsupportedBuiltins;
// extension_stubfunc_real, extension_stubfunc_string.
extern const BuiltinTable Velunor_ExtensionStubBuiltins;
// gpio_*: registered by the interaction group; they do nothing here.
extern const BuiltinTable Velunor_GpioBuiltins;

// Display_TransformPoint: a window point through the GUI transform.
void Display_TransformPoint(float x, float y, float* guiX, float* guiY);
// Raw window positions of devices 0 to 9; 0 for any other device.
int32_t IO_GetDeviceRawX(int32_t device);
int32_t IO_GetDeviceRawY(int32_t device);

// url_open's work: a URL, or a file name resolved in the save area then beside the game. 0 when the
// opener started, 1 when it could not; 0 after a refused name.
double Velunor_OpenURL(const char* text);
