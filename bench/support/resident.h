// resident.h: a process's resident memory and its peak, as the kernel counts them.
#pragma once

// A field of /proc/self/status in bytes ("VmHWM", "VmRSS"); 0 when missing.
long long status_bytes(const char *field);

// Sets the peak resident memory (VmHWM) back to what the process holds now.
// Results: that amount (VmRSS).
long long reset_peak();
