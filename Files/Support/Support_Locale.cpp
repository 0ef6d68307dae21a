/*
 * Creates the user's locale on first use and then returns the same handle.
 */
#include "Files/Support/Support_Locale.h"

#include "host/os/Locale.h"

locale_t Locale_User() {
    static const locale_t user = HostOs_MakeUserLocale();  // thread-safe one-time initialisation
    return user;
}
