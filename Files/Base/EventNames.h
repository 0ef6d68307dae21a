#pragma once
// The runner's names for events, as script error reports print them: the event's kind and the
// alarm, key, mouse event, other event or asynchronous event it ran for ("Key Press Event for F1
// Key", "Async Event: HTTP"). Every call overwrites the text that the previous call of the same
// function returned; a kind or number outside the tables reads "<Unknown Event>" or "<unknown>".

// An event of that kind (0 create ... 14 pre-create) and number.
const char* Event_GetName(int eventType, int eventNumber);
// A key code: "A-key", "Keypad-4", "F1", "<Enter>" ...
const char* Key_GetName(int keyCode);
const char* MouseEvent_GetName(int eventNumber);
// Other events below 60 ("User Defined 2").
const char* OtherEvent_GetName(int eventNumber);
// Asynchronous events, 60 and above ("HTTP").
const char* AsyncEvent_GetName(int eventNumber);
