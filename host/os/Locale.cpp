/*
 * Builds a locale in steps, from the environment's own to C.UTF-8 to plain C, and ends with null
 * only if the last also fails.
 */
#include "host/os/Locale.h"

#include <langinfo.h>

#include <cstring>

locale_t HostOs_MakeUserLocale() {
    locale_t user = newlocale(LC_ALL_MASK, "", static_cast<locale_t>(0));
    if (user) {
        const char* codeset = nl_langinfo_l(CODESET, user);
        if (codeset && (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0)) return user;
        // Keep a named non-UTF-8 locale's formats, but take the character classes from C.UTF-8.
        locale_t merged = newlocale(LC_CTYPE_MASK, "C.UTF-8", user);
        // A successful newlocale takes over user, which must not be used or freed afterwards; a
        // failed one leaves it valid to return.
        if (merged) return merged;
        return user;
    }
    locale_t fallback = newlocale(LC_ALL_MASK, "C.UTF-8", static_cast<locale_t>(0));
    return fallback ? fallback : newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
}
