// format_table.h: the built-in table of importers and exporters
// (format_table.cpp), registered with the shell's file registry.
#pragma once

extern "C" {
// The built-in importers / exporters in their fixed order (start-up).
void vorl_register_internal_file_importers();
void vorl_register_internal_file_exporters();
}
