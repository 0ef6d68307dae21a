// The event names that error reports print.
#include "Files/Base/EventNames.h"

#include <gtest/gtest.h>

#include <string>

#include "Files/Base/ErrorReport.h"
#include "tests/support/RunnerTest.h"

namespace {

struct NameCase {
    int type;
    int number;
    const char* name;
};

// Many rows sit at the edge of a range or in a gap. Key 111 is the last before the function keys
// and 124 the first after them; 25 and 26 lie on both sides of the end of the user defined events;
// 64 falls between two listed asynchronous events.
const NameCase kNames[] = {
    {5, 65, "Keyboard Event for A-key Key"},
    {9, 112, "Key Press Event for F1 Key"},
    {5, 100, "Keyboard Event for Keypad-4 Key"},
    {10, 48, "Key Release Event for 0-key Key"},
    {5, 13, "Keyboard Event for <Enter> Key"},
    {5, 111, "Keyboard Event for Keypad / Key"},
    {5, 124, "Keyboard Event for <unknown> Key"},
    {7, 62, "Async Event: HTTP"},
    {7, 64, "Async Event: <unknown>"},
    {7, 75, "Async Event: System Event"},
    {7, 12, "Other Event: User Defined 2"},
    {7, 25, "Other Event: User Defined 15"},
    {7, 26, "Other Event: <unknown>"},
    {7, 47, "Other Event: Outside View 7"},
    {7, 50, "Other Event: Boundary View 0"},
    {7, 58, "Other Event: Animation Update"},
    {7, -1, "Other Event: <unknown>"},
    {6, 20, "Mouse Event for <unknown>"},
    {6, 61, "Mouse Event for Mouse Wheel Down"},
    {6, 53, "Mouse Event for Glob Left Pressed"},
    {3, 1, " Step Event1"},
    {2, 11, "Alarm Event for alarm 11"},
    {0, 0, "Create Event"},
    {8, 64, "Draw Event"},
    {14, 0, "PreCreate Event"},
    {11, 0, "<Unknown Event>"},
    {15, 0, "<Unknown Event>"},
    {-3, 0, "<Unknown Event>"},
};

TEST(EventNames, EveryKindAndNumberHasItsName) {
    for (const NameCase& c : kNames) {
        // Made a std::string so that the characters are compared; two plain char pointers would be
        // compared by address.
        EXPECT_EQ(std::string(Event_GetName(c.type, c.number)), c.name) << c.type << ", " << c.number;
    }
}

class EventNameReport : public RunnerTest {};

// A script error raised in a key-press event names that event in its report.
TEST_F(EventNameReport, AnErrorInAKeyPressEventNamesTheKey) {
    // Keeps the error form from being shown during the test.
    g_Headless = true;
    g_ErrorLocation.eventType = 9;
    // Key code 112 is F1, by 112 - 111.
    g_ErrorLocation.eventNumber = 112;
    Error_Report("wrong", false);
    // Matching on into the next line pins where the event name ends, without depending on the
    // object's name.
    EXPECT_NE(g_LastError.find("of Key Press Event for F1 Key\nfor object"), std::string::npos) << g_LastError;
}

}  // namespace
