#include "host/os/CNumber.h"

#include <locale.h>
#include <stdlib.h>

namespace {
// Made once and kept for the life of the process.
locale_t CLocale() {
    static locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return locale;
}
}  // namespace

double HostOs_ParseDecimal(const char* text, char** end) {
    locale_t locale = CLocale();
    if (!locale) return strtod(text, end);
    return strtod_l(text, end, locale);
}
