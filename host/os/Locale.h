#pragma once
// The locale the environment names (LANG, LC_ALL, ...), made for the C library's per-call locale
// functions (towlower_l, strftime_l): it never changes the process-wide locale.

#include <locale.h>

// The environment's locale when its character set is UTF-8. A named locale of another character
// set keeps its formats but takes its character classes from C.UTF-8; when the environment's
// locale cannot be loaded, C.UTF-8 itself (or plain C when even that is missing). A new locale
// object on each call: the caller keeps it.
locale_t HostOs_MakeUserLocale();
