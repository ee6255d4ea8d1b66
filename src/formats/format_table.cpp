// format_table.cpp: the built-in importers, exporters and texture loaders, in their
// registration order (which is search order: they come before any plug-in's).
#include "formats/collada_document.h"
#include "formats/formats.h"
#include "formats/vrml1_build.h"
#include "formats/format_table.h"

#include "model/native_file.h"
#include "model/object_class.h"
#include "model/texture.h"
#include "shell/program.h"

namespace {

// This adapts vorl_import_vorl to the importer shape the registry takes, a function of a char *
// path.
VorlObject *import_vorl(char *path)
{
    return vorl_import_vorl(path);
}

} // namespace

// One loader may claim several extensions, given space-separated in one text, as ".rgb .rgba"
// shows.
void vorl_register_builtin_texture_loaders()
{
    vorl_register_texture_loader(".gif", "GIF image files", GIFImageLoad);
    vorl_register_texture_loader(".rgb .rgba", "SGI rgb image files", RGBImageLoad);
    vorl_register_texture_loader(".bmp", "BMP bitmap files (24 bit)", load_bmp_texture);
}

void vorl_register_internal_file_importers()
{
    // The 3DS row passes a literal info text where the other rows pass their reader's info
    // variable.
    vorl_register_file_importer("3DS", ".3ds", "3D Studio", do_lib3ds_load,
                                "internal, v1.3, reads 3D Studio files through lib3ds");
    vorl_register_file_importer("VORL", ".vorl", "Vorl", import_vorl,
                                "internal, VorlFile version 11.1");
    vorl_register_file_importer("COLLADA", ".dae", "Collada", vorl_import_collada,
                                vorl_import_collada_info);
    // The DXF reader refuses drawings whose inserts would copy more than kMaxDxfInsertedBytes.
    vorl_register_file_importer("DXF", ".dxf", "Autocad DXF", vorl_import_dxf,
                                vorl_import_dxf_info);
    // MD2 is read only on little-endian systems; on a big-endian one neither the importer nor the
    // exporter below is registered, so ".md2" files are not offered.
    if (!BigEndianSystem)
        vorl_register_file_importer("QUAKEMD2", ".md2", "Quake MD2", vorl_import_md2,
                                    vorl_import_md2_info);
    vorl_register_file_importer("QUAKEBSP", ".bsp", "Quake3 BSP", vorl_import_quake3bsp,
                                vorl_import_quake3bsp_info);
    vorl_register_file_importer("RWX", ".rwx", "Renderware", vorl_import_rwx,
                                vorl_import_rwx_info);
    vorl_register_file_importer("TRI", ".tri", "Alias/Triangle", vorl_import_aliastri,
                                vorl_import_aliastri_info);
    // The VEC reader claims two extensions, ".vec" and ".r2v", under one name.
    vorl_register_file_importer("VEC", ".vec .r2v", "Vector", vorl_import_vector,
                                vorl_import_vector_info);
    vorl_register_file_importer("VRML1", ".wrl", "VRML 1.0", vorl_import_vrml,
                                vorl_import_vrml_info);
    // One reader for both: it tells objects and scenes apart by their first
    // bytes.
    vorl_register_file_importer("LWOB", ".lwo", "LightWave object", vorl_import_lightwave,
                                vorl_import_lightwave_info);
    // LWOB and LWSC register the same reader and info text under different names and extensions.
    vorl_register_file_importer("LWSC", ".lws", "LightWave scene", vorl_import_lightwave,
                                vorl_import_lightwave_info);
}

// The exporters share extensions: four registrations write ".wrl", and each is told apart only by
// its name.
void vorl_register_internal_file_exporters()
{
    // The native format is written by save_vorl, not through this registry.
    vorl_register_file_exporter("3DS", ".3ds", "3D Studio", lib3ds_export_world,
                                "internal, v1.31, writes 3D Studio files through lib3ds");
    vorl_register_file_exporter("DIVE", ".vr", "Dive", write_dive, vorl_export_dive_info);
    vorl_register_file_exporter("DVS", ".dvs", "DVS", write_dvs, vorl_export_dvs_info);
    // Inventor uses the VRML 1 info text, because write_inventor and write_vrml1 differ only in
    // their first line.
    vorl_register_file_exporter("INVENTOR", ".wrl", "Inventor", write_inventor,
                                vorl_export_vrml1_info);
    // The KML exporter registers itself, because it also attaches kml_settings as its settings
    // function.
    register_kml_export();
    vorl_register_file_exporter("MASSIVE", ".massive", "Massive", write_massive,
                                vorl_export_massive_info);
    vorl_register_file_exporter("POV", ".pov", "Povray", write_POV, vorl_export_pov_info);
    if (!BigEndianSystem)
        vorl_register_file_exporter("QUAKEMD2", ".md2", "Quake MD2", write_md2,
                                    vorl_export_md2_info);
    vorl_register_file_exporter("RENDERMAN", ".rib", "Renderman", write_renderman,
                                vorl_export_renderman_info);
    // STL is written as ASCII text only, triangulating larger polygons.
    vorl_register_file_exporter("STLASC", ".stl", "STL ascii", write_stl, vorl_export_stl_info);
    vorl_register_file_exporter("TRI", ".tri", "Triangle", write_tri, vorl_export_tri_info);
    vorl_register_file_exporter("VRML1", ".wrl", "VRML 1", write_vrml1, vorl_export_vrml1_info);
    vorl_register_file_exporter("VRML2", ".wrl", "VRML 2", write_vrml2, vorl_export_vrml2_info);
    // The proto form shares the VRML 2 info text with the plain VRML 2 exporter above.
    vorl_register_file_exporter("VRML2PROTO", ".wrl", "VRML 2 Proto", write_vrml2_proto,
                                vorl_export_vrml2_info);
}
