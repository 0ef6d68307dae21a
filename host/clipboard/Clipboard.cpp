/*
 * Passes plain text to and from SDL's clipboard, checking first that the video subsystem is up.
 */
#include "host/clipboard/Clipboard.h"

#include <SDL.h>

bool HostClipboard_SetText(const char* text) {
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return false;
    return SDL_SetClipboardText(text ? text : "") == 0;
}

std::string HostClipboard_GetText() {
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return {};
    char* text = SDL_GetClipboardText();
    std::string copy = text ? text : "";
    // SDL hands over ownership of the text, so it is freed once copied.
    SDL_free(text);
    return copy;
}

bool HostClipboard_HasText() { return SDL_WasInit(SDL_INIT_VIDEO) && SDL_HasClipboardText() == SDL_TRUE; }
