#pragma once
// The steam_ built-ins, registered together by "InitSteamFunctions" after Steam has been started:
// statistics, achievements and leaderboards; cloud files and Workshop publishing; overlay, user,
// screenshots and languages; Workshop items. Each gives its "not available" result while Steam
// is not initialised.

#include "Files/Code/Code_Function.h"

extern const BuiltinTable SteamStats_Builtins;
extern const BuiltinTable SteamCloud_Builtins;
extern const BuiltinTable SteamUser_Builtins;
extern const BuiltinTable SteamUGC_Builtins;
