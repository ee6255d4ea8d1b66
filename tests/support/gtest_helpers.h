// gtest_helpers.h: small helpers for the GoogleTest files (header only: the support library
// itself does not use GoogleTest).
#pragma once

#include "model/object.h"
#include "model/object_class.h"
#include "model/vertex.h"

#include <gtest/gtest.h>

#include <vector>

// The items of the list in order, as T pointers.
template <class T> std::vector<T *> list_items(listitem *list)
{
    std::vector<T *> result;
    for (; list; list = list->next)
        result.push_back(static_cast<T *>(list->data));
    return result;
}

// The vertices at the surface's corners, in order.
inline std::vector<Vertex *> corner_vertices(Surface *surface)
{
    std::vector<Vertex *> vertices;
    for (listitem *link = surface->corners; link; link = link->next)
        vertices.push_back(static_cast<svertex_t *>(link->data)->vertex);
    return vertices;
}

// Runs the validator quietly. Results: the number of problems it found.
inline int validation_problems(VorlObject *object)
{
    testing::internal::CaptureStdout();
    int found = object_validate(object, 0);
    testing::internal::GetCapturedStdout();
    return found;
}
