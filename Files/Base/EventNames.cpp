/*
 * Turns an event's kind and number into the text that error reports print. Event_GetName picks a
 * fixed text or a format by kind and asks the key, mouse, other or asynchronous function for the
 * detail. Those compute the names of regular number ranges and find the rest by linear search in
 * constant tables. Each function that formats text has a static buffer of its own, which lets
 * Event_GetName print a helper's result into its buffer without overlap.
 */
#include "Files/Base/EventNames.h"

#include <cstdio>

#include "Files/Base/ErrorHooks.h"

namespace {

// Divides the numbers of event type 7: 58 is still an other event, 60 the first asynchronous one.
constexpr int kFirstAsyncEvent = 60;
constexpr const char* kUnknown = "<unknown>";

// The number is stored with the name because the tables have gaps, so a position in a table isn't
// the event number.
struct NumberedName {
    int number;
    const char* name;
};

// The first match wins, so order matters only for duplicates. The result is never null as long as
// every entry has a name, and callers pass it straight to %s.
const char* Lookup(const NumberedName* table, int count, int number) {
    for (int i = 0; i < count; ++i) {
        if (table[i].number == number) return table[i].name;
    }
    return kUnknown;
}

// Holds only the keys that Key_GetName doesn't compute. An entry for a letter, digit, keypad digit
// or F1 to F12 would never be reached, because those ranges are tested first.
constexpr NumberedName kKeys[] = {
    {0, "<no key>"},   {1, "<any key>"},    {8, "<Backspace>"}, {9, "<Tab>"},      {13, "<Enter>"},
    {16, "<Shift>"},   {17, "<Ctrl>"},      {18, "<Alt>"},      {27, "<Escape>"},  {32, "<Space>"},
    {33, "<Page Up>"}, {34, "<Page Down>"}, {35, "<End>"},      {36, "<Home>"},    {37, "<Left>"},
    {38, "<Up>"},      {39, "<Right>"},     {40, "<Down>"},     {45, "<Insert>"},  {46, "<Delete>"},
    {106, "Keypad *"}, {107, "Keypad +"},   {109, "Keypad -"},  {110, "Keypad ."}, {111, "Keypad /"},
};

constexpr NumberedName kMouseEvents[] = {
    {0, "Left Button"},           {1, "Right Button"},         {2, "Middle Button"},        {3, "No Button"},
    {4, "Left Pressed"},          {5, "Right Pressed"},        {6, "Middle Pressed"},       {7, "Left Released"},
    {8, "Right Released"},        {9, "Middle Released"},      {10, "Mouse Enter"},         {11, "Mouse Leave"},
    {16, "Joystick 1 Left"},      {17, "Joystick 1 Right"},    {18, "Joystick 1 Up"},       {19, "Joystick 1 Down"},
    {21, "Joystick 1 Button 1"},  {22, "Joystick 1 Button 2"}, {23, "Joystick 1 Button 3"}, {24, "Joystick 1 Button 4"},
    {25, "Joystick 1 Button 5"},  {26, "Joystick 1 Button 6"}, {27, "Joystick 1 Button 7"}, {28, "Joystick 1 Button 8"},
    {31, "Joystick 2 Left"},      {32, "Joystick 2 Right"},    {33, "Joystick 2 Up"},       {34, "Joystick 2 Down"},
    {36, "Joystick 2 Button 1"},  {37, "Joystick 2 Button 2"}, {38, "Joystick 2 Button 3"}, {39, "Joystick 2 Button 4"},
    {40, "Joystick 2 Button 5"},  {41, "Joystick 2 Button 6"}, {42, "Joystick 2 Button 7"}, {43, "Joystick 2 Button 8"},
    {50, "Glob Left Button"},     {51, "Glob Right Button"},   {52, "Glob Middle Button"},  {53, "Glob Left Pressed"},
    {54, "Glob Right Pressed"},   {55, "Glob Middle Pressed"}, {56, "Glob Left Released"},  {57, "Glob Right Released"},
    {58, "Glob Middle Released"}, {60, "Mouse Wheel Up"},      {61, "Mouse Wheel Down"},
};

// The gaps at 10 to 25, 40 to 47 and 50 to 57 are filled by OtherEvent_GetName. Entries from 60 up
// would not be reached through Event_GetName.
constexpr NumberedName kOtherEvents[] = {
    {0, "Outside Room"}, {1, "Intersect Boundary"}, {2, "Game Start"},    {3, "Game End"},
    {4, "Room Start"},   {5, "Room End"},           {6, "No More Lives"}, {7, "Animation End"},
    {8, "End Of Path"},  {9, "No More Health"},     {30, "Close Button"}, {58, "Animation Update"},
};

constexpr NumberedName kAsyncEvents[] = {
    {60, "Image Loaded"},    {61, "Sound Loaded"},   {62, "HTTP"},         {63, "Dialog"}, {67, "Cloud"},
    {68, "Networking"},      {69, "Steam"},          {70, "Social"},       {71, "Push"},   {72, "Save-Load"},
    {73, "Audio Recording"}, {74, "Audio Playback"}, {75, "System Event"},
};

// Takes the entry count from the array type, so a table can grow without a separate count to keep
// in step.
template <int N>
const char* Lookup(const NumberedName (&table)[N], int number) {
    return Lookup(table, N, number);
}

}  // namespace

const char* Key_GetName(int keyCode) {
    static char text[64];
    // Digit and letter key codes equal their character codes, so the code is printed as the
    // character itself: 65 gives "A-key".
    if ((keyCode >= '0' && keyCode <= '9') || (keyCode >= 'A' && keyCode <= 'Z')) {
        std::snprintf(text, sizeof text, "%c-key", keyCode);
    } else if (keyCode >= 96 && keyCode <= 105) {
        std::snprintf(text, sizeof text, "Keypad-%d", keyCode - 96);
    } else if (keyCode >= 112 && keyCode <= 123) {
        // 112 - 111 gives F1 and 123 - 111 gives F12; 124 falls through to the table and is
        // unknown.
        std::snprintf(text, sizeof text, "F%d", keyCode - 111);
    } else {
        return Lookup(kKeys, keyCode);
    }
    return text;
}

const char* MouseEvent_GetName(int eventNumber) { return Lookup(kMouseEvents, eventNumber); }

const char* OtherEvent_GetName(int eventNumber) {
    static char text[64];
    if (eventNumber >= 10 && eventNumber <= 25) {
        // Numbered from 0: event 12 is "User Defined 2" and 25, the last, is "User Defined 15".
        std::snprintf(text, sizeof text, "User Defined %d", eventNumber - 10);
    } else if (eventNumber >= 40 && eventNumber <= 47) {
        std::snprintf(text, sizeof text, "Outside View %d", eventNumber - 40);
    } else if (eventNumber >= 50 && eventNumber <= 57) {
        // The range stops at 57, so 58 reaches the table and reads "Animation Update".
        std::snprintf(text, sizeof text, "Boundary View %d", eventNumber - 50);
    } else {
        return Lookup(kOtherEvents, eventNumber);
    }
    return text;
}

const char* AsyncEvent_GetName(int eventNumber) { return Lookup(kAsyncEvents, eventNumber); }

const char* Event_GetName(int eventType, int eventNumber) {
    static char text[512];
    switch (eventType) {
        case 0: return "Create Event";
        case 1: return "Destroy Event";
        case 2: std::snprintf(text, sizeof text, "Alarm Event for alarm %d", eventNumber); break;
        case 3: std::snprintf(text, sizeof text, " Step Event%d", eventNumber); break;
        case 4: {
            // The number is an object index here. The hook may be unset or return null, and an
            // empty string then takes the name's place, since %s must not get a null pointer.
            const char* object = g_ErrorHooks.objectName ? g_ErrorHooks.objectName(eventNumber) : nullptr;
            std::snprintf(text, sizeof text, " Step Event%s", object ? object : "");
            break;
        }
        case 5: std::snprintf(text, sizeof text, "Keyboard Event for %s Key", Key_GetName(eventNumber)); break;
        case 6: std::snprintf(text, sizeof text, "Mouse Event for %s", MouseEvent_GetName(eventNumber)); break;
        case 7:
            // Negative numbers take this branch too and come out as unknown other events.
            if (eventNumber < kFirstAsyncEvent) {
                std::snprintf(text, sizeof text, "Other Event: %s", OtherEvent_GetName(eventNumber));
            } else {
                std::snprintf(text, sizeof text, "Async Event: %s", AsyncEvent_GetName(eventNumber));
            }
            break;
        // The number is ignored for this kind, as for create, destroy and pre-create: type 8 with
        // number 64 is still "Draw Event".
        case 8: return "Draw Event";
        case 9: std::snprintf(text, sizeof text, "Key Press Event for %s Key", Key_GetName(eventNumber)); break;
        case 10: std::snprintf(text, sizeof text, "Key Release Event for %s Key", Key_GetName(eventNumber)); break;
        case 14: return "PreCreate Event";
        default: return "<Unknown Event>";
    }
    return text;
}
