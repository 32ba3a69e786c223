#include "params/c_number.h"

#include <locale.h>
#include <cstdlib>

namespace velto {

double strtodC(const char* text, char** end) {
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t{});
    return strtod_l(text, end, cLocale);
}

}  // namespace velto
