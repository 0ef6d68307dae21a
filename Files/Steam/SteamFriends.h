#pragma once
// The small Steam services: the overlay, the user's identity, other users' persona names, the
// languages and screenshots (the game answers Steam's screenshot key itself and hands the finished
// image file to Steam's library).

#include <cstdint>

void Steam_Screenshots_Init();
void Steam_Screenshots_Shutdown();
void Steam_Friends_Init();
void Steam_Friends_Shutdown();

// Opens the overlay on dialog 0..5 ("Friends" … "Achievements"); false outside that range or
// without a friends interface.
bool Steam_ActivateOverlay(int32_t dialogIndex);
bool Steam_OverlayActive();
// True once after the screenshot key was pressed (any number of times) since the last call.
bool Steam_TakeScreenshotRequest();
// The screenshot handle; -1 when the file is in neither the save area nor the bundle.
double Steam_SendScreenshot(const char* file, int32_t width, int32_t height);
// The request id of a persona-name request; the event follows at once when the name is known.
int32_t Steam_RequestPersonaName(uint64_t steamId);

void SteamFriends_Reset();
