// exact_printf.h: fprintf for the text model writers, their reals written so that they read back.
#pragma once

#include <cstdio>

// fprintf for the text model writers: each "%g" and "%f" (with or without
// a precision, but with no flags or width) is written as number_text_float_g
// or number_text_float_f writes it; every other conversion as fprintf does.
// Results: the number of bytes written, or -1 when a write failed.
int exact_fprintf(FILE *file, const char *format, ...) __attribute__((format(printf, 2, 3)));
