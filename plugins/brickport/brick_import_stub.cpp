// brick_import_stub.cpp: stands in for the import until the reader lands.
#include "brickport.h"

namespace brickport {

VorlObject *brickport_import(const char *path)
{
    return nullptr;
}

} // namespace brickport
