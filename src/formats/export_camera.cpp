// export_camera.cpp: the camera values the scene exporters write.
#include "formats/export_camera.h"

#include "model/camera.h"
#include "model/notify.h"
#include "model/prefs_values.h"

#include <stdio.h>

// Starts from the ExportCamera defaults and copies every field from the default camera when there
// is one.
ExportCamera export_camera()
{
    ExportCamera values;
    // The preference's field of view is set before the camera check, so the no-camera return gives
    // it instead of the struct's 50; a camera's fov replaces it below.
    values.fov = (float)prefs.fov;
    const VorlCamera *camera = vorl_views_get_default_camera();
    if (!camera) {
        // This is printed without a line end.
        printf("no camera found (probably no 3d view available) - camera location is default");
        return values;
    }
    values.origin = camera->origin;
    values.location = camera->location;
    values.direction = camera->direction;
    values.rotation = camera->rotation;
    values.offset = camera->offset;
    values.scale = camera->scale;
    values.fov = camera->fov;
    values.walk = camera->is_walk_vehicle() != 0;
    return values;
}
