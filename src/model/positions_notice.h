// positions_notice.h: telling the views that an edit moved an object's vertices and changed nothing else.
#pragma once

#include "model/plugin_api.h"

// Since its change count was changes_before, only the positions of the
// object's own vertices changed: the views may keep its buffers and take
// the new positions alone. Nothing is told before the views install their
// hook (headless runs, the tests of the lower layers).
void notify_positions_moved(VorlObject *object, unsigned long long changes_before);
void install_positions_moved_hook(void (*hook)(VorlObject *object,
                                               unsigned long long changes_before));
