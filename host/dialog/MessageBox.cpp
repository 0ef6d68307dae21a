#include "host/dialog/MessageBox.h"

#include <SDL.h>

int HostDialog_MessageBox(const char* caption, const char* text) {
    // SDL shows the box without its video subsystem; on a machine without a display the call
    // fails and the answer is the one a user who does not answer gives.
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, caption ? caption : "", text ? text : "", nullptr);
    return 1;
}
