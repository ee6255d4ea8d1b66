// animator.cpp: the keyframe clock that places every object at the current time.
#include "model/animator.h"

#include "model/hierarchy.h"
#include "model/object_class.h"
#include "model/world.h"

#include <cstdio>
#include <vector>

namespace {

constexpr float kFirstTime = 1.0f;

// NaN fails every comparison: it must end up at the first time too.
float raise_to_first_time(float t)
{
    return t >= kFirstTime ? t : kFirstTime;
}

} // namespace

Animator animator;

void Animator::set_current_time(float t)
{
    if (t > max_time)
        t = max_time;
    current_time = raise_to_first_time(t);
    build_transformations_to_time(current_time);
}

void Animator::advance_animation(float dt)
{
    current_time += dt;
    // Past the end the clock starts again at the first time, not modulo.
    if (current_time > max_time)
        current_time = kFirstTime;
    // A negative step stops at the first time, as setting the time does.
    current_time = raise_to_first_time(current_time);
    build_transformations_to_time(current_time);
}

void Animator::build_transformations_to_time(float t)
{
    printf("Animator::build_transformations_to_time %f\n", t);
    if (!world)
        return;
    // Each object before its children, depth first, without recursion.
    for (VorlObject *object : object_tree_preorder(world))
        object->transform_to_time(t);
}

float animator_get_current_time()
{
    return animator.get_current_time();
}

float animator_get_max_time()
{
    return animator.get_max_time();
}

void animator_set_max_time(float t)
{
    animator.set_max_time(t);
}

void animator_set_current_time(float t)
{
    animator.set_current_time(t);
}

void animator_advance_animation(float dt)
{
    animator.advance_animation(dt);
}
