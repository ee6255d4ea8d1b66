// plugin_numbers.cpp: the numbers of model files as the host's readers read
// them, for plug-ins that read model files of their own.
#include "model/file_text.h"
#include "model/plugin_api.h"

int vorl_scan_real(const char *text, double *value, const char **end)
{
    double read = 0;
    switch (number_scan_double(text, &read, end)) {
    case NumberScan::Read:
        *value = read;
        return 1;
    case NumberScan::NotFinite:
        return -1;
    case NumberScan::None:
        break;
    }
    return 0;
}
