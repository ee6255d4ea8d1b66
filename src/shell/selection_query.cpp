// selection_query.cpp: selection queries, vertex and surface marks, and region selection.
#include "shell/shell.h"

void object_vertices_mark(VorlObject *object, int value)
{
    for (listitem *link = object->vertexlist; link; link = link->next)
        static_cast<Vertex *>(link->data)->marked = value & 1;
    for (listitem *link = object->childrenlist; link; link = link->next)
        object_vertices_mark(static_cast<VorlObject *>(link->data), value);
}
