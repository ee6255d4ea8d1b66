// memory_room.cpp: the machine's and the process limits' room for new records.
#include "model/memory_room.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace
{

double room_set_by_test = -1;

// MemAvailable of /proc/meminfo in bytes; -1 when it cannot be read.
double machine_available_bytes()
{
    FILE *info = fopen("/proc/meminfo", "r");
    if (!info)
        return -1;
    char line[128];
    double bytes = -1;
    while (fgets(line, sizeof line, info)) {
        unsigned long long kib = 0;
        if (sscanf(line, "MemAvailable: %llu kB", &kib) == 1) {
            bytes = double(kib) * 1024;
            break;
        }
    }
    fclose(info);
    return bytes;
}

struct ProcessUse {
    double address_space = 0; // every mapping
    double data = 0;          // heap and private writable mappings
};

// From /proc/self/statm: its first field is the size of every mapping, its
// sixth the data and stack, both in pages, as RLIMIT_AS and RLIMIT_DATA
// count them.
ProcessUse process_use()
{
    ProcessUse use;
    FILE *statm = fopen("/proc/self/statm", "r");
    if (!statm)
        return use;
    unsigned long long size = 0, resident = 0, shared = 0, text = 0, library = 0, data = 0;
    if (fscanf(statm, "%llu %llu %llu %llu %llu %llu", &size, &resident, &shared, &text, &library,
               &data) == 6) {
        const double page = double(sysconf(_SC_PAGESIZE));
        use.address_space = double(size) * page;
        use.data = double(data) * page;
    }
    fclose(statm);
    return use;
}

// What the limit leaves over used; -1 for no limit.
double left_under(int resource, double used)
{
    struct rlimit limit;
    if (getrlimit(resource, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return -1;
    return std::max(0.0, double(limit.rlim_cur) - used);
}

} // namespace

double memory_room_bytes()
{
    if (room_set_by_test >= 0)
        return room_set_by_test;
    const ProcessUse use = process_use();
    double room = machine_available_bytes();
    for (double left :
         {left_under(RLIMIT_AS, use.address_space), left_under(RLIMIT_DATA, use.data)})
        if (left >= 0 && (room < 0 || left < room))
            room = left;
    // Nothing could be read: no bound from memory, as before any reading.
    return room < 0 ? 1e300 : room;
}

void set_memory_room_for_tests(double bytes)
{
    room_set_by_test = bytes;
}

ByteText bytes_text(double bytes)
{
    static const char *const kUnits[] = {"bytes", "KB", "MB", "GB", "TB", "PB"};
    int unit = 0;
    double value = bytes;
    while (value >= 1024 && unit < 5) {
        value /= 1024;
        unit++;
    }
    ByteText out;
    if (unit == 0)
        snprintf(out.text, sizeof out.text, "%.0f bytes", value);
    else
        snprintf(out.text, sizeof out.text, value < 10 ? "%.1f %s" : "%.0f %s", value,
                 kUnits[unit]);
    return out;
}
