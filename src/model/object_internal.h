// object_internal.h: what the object's source files share: their
// diagnostic line.
#pragma once

#include "model/object_class.h"

namespace object_internal {

// Prints one diagnostic line; the documented texts carry no line end.
void say(const char *text);

} // namespace object_internal
