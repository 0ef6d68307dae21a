#pragma once
// The HTTP built-ins of the "File.." group: http_post_string, http_get, http_get_file,
// http_request and the two cross-origin names that do nothing here.
#include "Files/Code/Code_Function.h"

extern const BuiltinTable Http_Builtins;
