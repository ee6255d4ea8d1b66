// export_camera.h: the perspective view's camera as the scene exporters
// write it.
#pragma once

#include "model/plugin_api.h"

// The camera values a scene file is written with: the default camera's, or
// these defaults (and the pref's field of view) when there is no 3D view.
struct ExportCamera {
    point3_t origin = {0, 0, 0};
    point3_t location = {0, 0, 10};
    point3_t direction = {0, 0, -1};
    point3_t rotation = {0, 0, 0};
    point3_t offset = {0, 0, 0};
    float scale = 1.0f;
    float fov = 50.0f;
    bool walk = false;
};

// Side effects: prints that the defaults are used when there is no camera.
ExportCamera export_camera();
