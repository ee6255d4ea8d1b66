// plugin_api.h: the plug-in interface as the host sees it (the whole records).
#pragma once

#define VORL_HOST 1
#include "vorl_plugin.h"
