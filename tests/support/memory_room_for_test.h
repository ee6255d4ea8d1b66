// memory_room_for_test.h: the memory a test's steps find, fixed for its
// lifetime, so that what is refused never depends on the machine.
#pragma once

#include "model/memory_room.h"

class MemoryRoomForTest
{
  public:
    explicit MemoryRoomForTest(double bytes) { set_memory_room_for_tests(bytes); }
    ~MemoryRoomForTest() { set_memory_room_for_tests(-1); }
    MemoryRoomForTest(const MemoryRoomForTest &) = delete;
    MemoryRoomForTest &operator=(const MemoryRoomForTest &) = delete;
};

#include "model/count_bounds.h"

#include <string>

// The dialog of a step named what refused for want of memory, given what it
// needs, in the room in force.
inline std::string memory_refusal(const char *what, double needed, const char *advice)
{
    return std::string(what) + ": this would need about " + bytes_text(needed).text +
           " of memory, and " + bytes_text(memory_for_steps()).text + " is free for it. " + advice;
}
