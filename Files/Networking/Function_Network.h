#pragma once
// The network built-ins of "Networking..": sockets, servers, connects, sends and options.
#include "Files/Code/Code_Function.h"

extern const BuiltinTable Network_Builtins;
