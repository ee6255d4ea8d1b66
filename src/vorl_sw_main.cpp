// vorl_sw_main.cpp: the entry point of vorl-sw, the program drawn by Mesa's
// software rasteriser (for displays without usable hardware OpenGL).
#include "app/app.h"

#include <cstdlib>

int main(int argc, char **argv)
{
    // Before Tk or GL start: the driver is chosen when the first context is made.
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    vorl_main(argc, argv);
}
