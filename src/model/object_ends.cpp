// object_ends.cpp: appending to an object's lists behind ends kept between appends.
#include "model/list.h"
#include "model/object.h"
#include "model/object_class.h"
#include "model/vertex.h"

namespace {

// The last link of list, walking from the remembered one when there is one.
listitem *caught_up(listitem *list, listitem *remembered)
{
    return list_end(remembered ? remembered : list);
}

} // namespace

listitem *ObjectEnds::vertex_end()
{
    return vertex_end_ = caught_up(object_->vertexlist, vertex_end_);
}

listitem *ObjectEnds::surface_end()
{
    return surface_end_ = caught_up(object_->surfacelist, surface_end_);
}

listitem *ObjectEnds::add_vertex(Vertex *vertex)
{
    listitem *link = vorl_object_add_vertex_fast(object_, vertex, vertex_end());
    if (link)
        vertex_end_ = link;
    return link;
}

listitem *ObjectEnds::add_surface(Surface *surface)
{
    listitem *link = object_add_surface_fast(object_, surface, surface_end());
    if (link)
        surface_end_ = link;
    return link;
}

void ObjectEnds::append_vertex_list(listitem *vertices)
{
    list_append_list_fast(&object_->vertexlist, vertex_end(), vertices);
    object_changed(object_);
}
