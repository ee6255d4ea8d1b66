// program_info.cpp: the program's version and platform, its installation directory and
// current file, and small diagnostics.
#include "model/alloc.h"
#include "model/plugin_api.h"
#include "shell/program.h"

#include <sys/time.h>

#include <cmath>
#include <cstdio>

namespace {

char version_text[] = "Vorl 6.8.14 ";
char platform_text[] = "Linux";

} // namespace

int use_dynamic_tcl = 1;
char *VORL_HOME = nullptr;
char *filename = nullptr;
int BigEndianSystem = 0;
double version_number = 6.0;
double version_revision = 8.14;
char *vorl_platform = platform_text;
char *vorl_version_string = version_text;
const char *build_date = __DATE__;
const char *build_time = __TIME__;

double vorl_get_version_number()
{
    return version_number;
}

double vorl_get_version_revision()
{
    return version_revision;
}

const char *vorl_get_platform()
{
    // Returns the array itself rather than vorl_platform, so pointing vorl_platform elsewhere does
    // not change what this reports.
    return platform_text;
}

const char *get_version_string()
{
    return version_text;
}

void report_mem(void)
{
    printf("total allocated %lld \ttotal allocations %d\n", get_total_mem(), get_total_blocks());
}

void print_time()
{
    timeval now;
    gettimeofday(&now, nullptr);
    // Seconds and microseconds print as two integers with no zero padding, so 12 s and 4500 µs
    // show as "12.4500".
    printf("%d.%d : ", (int)now.tv_sec, (int)now.tv_usec);
}

void printp(point3_t *point)
{
    printf("point %f %f %f\n", point->x, point->y, point->z);
}

void calc_size(point3_t *a, point3_t *b, point3_t *out)
{
    // The extent on each axis of the box with corners a and b, taken as an absolute value so the
    // order does not matter: a=(1,5,0), b=(3,2,0) gives (2,3,0).
    out->x = fabsf(a->x - b->x);
    out->y = fabsf(a->y - b->y);
    out->z = fabsf(a->z - b->z);
}

void calc_centre(point3_t *a, point3_t *b, point3_t *out)
{
    // Midpoint of a and b on each axis: (1,5,0) and (3,2,0) give (2,3.5,0).
    out->x = (a->x + b->x) / 2;
    out->y = (a->y + b->y) / 2;
    out->z = (a->z + b->z) / 2;
}

void got_signal(int signal_number)
{
    printf("got signal\n");
}
