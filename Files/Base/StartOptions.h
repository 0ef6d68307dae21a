#pragma once
// The facts of the command line that areas below the runner act on when they are installed. The
// runner fills the record from its command line and hands it to every area's install.

struct StartOptions {
    bool noDirectInput = false;    // joysticks raise no events
    bool networkDebug = false;     // the socket layer traces its traffic
    int httpTimeLimitSeconds = 0;  // the time a whole HTTP request may take; 0: the default
};
