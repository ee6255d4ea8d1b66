// memory_room.h: the memory this process can still get, for the steps that
// decide before they make anything whether what they make fits.
#pragma once

// Bytes the process can still be given: the least of the machine's
// available memory (MemAvailable), and of what its address-space and data
// limits leave over what it uses now. Not reduced by any margin. The
// readings are made on each call (a few small files of /proc).
double memory_room_bytes();

// Tests set what memory_room_bytes answers, so that they never depend on
// the machine's memory; a negative value goes back to reading the machine.
void set_memory_room_for_tests(double bytes);

// A byte count as people read it: "512 bytes", "3.4 KB", "950 MB", "5.4 GB"
// (powers of 1024, one decimal below ten units).
struct ByteText {
    char text[32];
};
ByteText bytes_text(double bytes);
