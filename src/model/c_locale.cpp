// Reading and writing numbers in the C locale, whatever the user's is.
#include "model/file_text.h"

CNumericLocale::CNumericLocale()
{
    static locale_t c_locale = newlocale(LC_ALL_MASK, "C", (locale_t)0);
    previous_ = c_locale ? uselocale(c_locale) : (locale_t)0;
}

CNumericLocale::~CNumericLocale()
{
    if (previous_)
        uselocale(previous_);
}
