// vorl_main.cpp: the entry point of the program vorl (kept out of the core archive).
#include "app/app.h"

int main(int argc, char **argv)
{
    vorl_main(argc, argv);
}
