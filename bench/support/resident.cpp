// resident.cpp: a process's resident memory and its peak, as the kernel counts them.
#include "support/resident.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

long long status_bytes(const char *field)
{
    FILE *file = fopen("/proc/self/status", "r");
    if (!file)
        return 0;
    char line[256];
    long long kib = 0;
    const size_t length = strlen(field);
    // Lines read "Name: value kB"; a match needs the colon right after the name, so a longer field
    // name starting with the same letters does not match, and the last matching line wins.
    while (fgets(line, sizeof line, file))
        if (!strncmp(line, field, length) && line[length] == ':')
            kib = atoll(line + length + 1);
    fclose(file);
    // The value is in kibibytes; atoll stops at the unit.
    return kib * 1024;
}

long long reset_peak()
{
    int fd = open("/proc/self/clear_refs", O_WRONLY);
    if (fd >= 0) {
        // Writing 5 to clear_refs resets the peak; a failure is only reported, and VmRSS is
        // returned either way.
        if (write(fd, "5", 1) != 1)
            perror("clear_refs");
        close(fd);
    }
    return status_bytes("VmRSS");
}
