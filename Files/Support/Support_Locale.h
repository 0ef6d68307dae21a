#pragma once
// The user's default locale, for the built-ins that format or case-map text the way the player's
// system does (dates as text, string_lower and string_upper). It is used through the C library's
// per-call locale functions (towlower_l, strftime_l), so it never changes the process-wide locale
// and is safe on any thread.

#include <locale.h>

// The locale named by the environment (LANG, LC_ALL, ...). When that is the plain "C" or "POSIX"
// locale, or cannot be loaded, the UTF-8 variant of C, so that case mapping still covers the
// letters beyond ASCII. Made once; never freed.
locale_t Locale_User();
