#pragma once
// The digest and Base64 built-ins, one argument each, in this order:
// base64_encode, base64_decode, md5_string_unicode, md5_string_utf8, md5_file,
// sha1_string_unicode, sha1_string_utf8, sha1_file. A table of the platform group.

#include "Files/Code/Code_Function.h"

extern const BuiltinTable Digest_Builtins;
